#pragma once

#include "FakeWalletPeer.h"

// The Pyng checkout: client-credentials tokens by Basic authentication, payment intents with a
// base64 QR image, status answers by the scripted outcome, and the sandbox simulator.
class FakePyngGateway : public FakeWalletPeer {
    Q_OBJECT
public:
    using FakeWalletPeer::FakeWalletPeer;

    QString username = QStringLiteral("pyng-user");
    QString password = QStringLiteral("pyng-pass");
    QString siteId = QStringLiteral("site-1");
    QString token = QStringLiteral("pyng-token-1");
    // Ids given to intents, in order.
    [[nodiscard]] const QStringList &intents() const { return m_intents; }
    // A PNG of a QR code, base64.
    static QString qrImageBase64();

protected:
    FakeReply route(const RecordedRequest &request) override;

private:
    QStringList m_intents;
    QStringList m_settled;
};
