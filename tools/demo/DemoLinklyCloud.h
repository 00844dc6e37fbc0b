#pragma once

#include "FakeLinklyCloud.h"

#include <QString>

#include <string>

class FakeBackend;
class FakeDocumentStoreRest;

// The demo restaurant's Linkly Cloud: the shared fake services, whose answers reach the demo
// backend's callback address, which files each as a "LinklyPayment" notification of the store in
// the demo document store, as the real backend does.
class DemoLinklyCloud {
public:
    DemoLinklyCloud(FakeBackend &backend, FakeDocumentStoreRest &documents);

    bool start(quint16 port = 0);
    [[nodiscard]] FakeLinklyCloud &cloud() { return m_cloud; }
    [[nodiscard]] QString baseUrl() const { return m_cloud.baseUrl(); }
    // The vendor id the demo kiosk presents.
    static inline const QString kPosVendorId = QStringLiteral("4b1d6a0e-3c2f-4e8a-9f7b-5d6c7e8f9a0b");

    // "approve", "decline", "late" or "never"; false for anything else.
    static bool outcomeFromName(const std::string &name, LinklyOutcome &outcome);

private:
    FakeLinklyCloud m_cloud;
    FakeDocumentStoreRest &m_documents;
    qint64 m_lastId = 0;
};
