/*
 * Connects the fake Linkly Cloud to the demo backend. The constructor adds the callback route, and
 * each callback posted there becomes a notification document under its store, with the posted body
 * kept as unparsed text. The route's handler captures this object, so it must stay alive and in
 * place while the backend can still call it.
 */
#include "DemoLinklyCloud.h"

#include "FakeBackend.h"
#include "FakeDocumentStoreRest.h"

#include <QDateTime>

#include <algorithm>

namespace {
QJsonObject text(const QString &value) {
    return {{QStringLiteral("stringValue"), value}};
}
} // namespace

DemoLinklyCloud::DemoLinklyCloud(FakeBackend &backend, FakeDocumentStoreRest &documents)
    : m_documents(documents) {
    backend.route("POST", QStringLiteral("/store/v1/*/sessionId/*/*/linkly/callback"),
                  [this](const RecordedRequest &r) {
                      // The path starts with a slash, so part 0 is empty and the store id is part
                      // 3.
                      const QString storeId = r.path.split(u'/').value(3);
                      // Notification ids are epoch milliseconds, one apart at least.
                      m_lastId = std::max(m_lastId + 1, QDateTime::currentMSecsSinceEpoch());
                      // Two callbacks in the same millisecond 1000 get ids 1000 and 1001, so the
                      // second does not reuse the first's path.
                      m_documents.put(QStringLiteral("stores/%1/notifications/%2").arg(storeId).arg(m_lastId),
                                      {{QStringLiteral("type"), text(QStringLiteral("LinklyPayment"))},
                                       {QStringLiteral("message"), text(QString())},
                                       {QStringLiteral("deviceId"), text(QStringLiteral("linkly-cloud"))},
                                       {QStringLiteral("body"), text(QString::fromUtf8(r.body))}});
                      return FakeReply::json({});
                  });
}

bool DemoLinklyCloud::start(quint16 port) {
    return m_cloud.start(port);
}

// On an unknown name the outcome passed in is left as it was.
bool DemoLinklyCloud::outcomeFromName(const std::string &name, LinklyOutcome &outcome) {
    if (name == "approve")
        outcome = LinklyOutcome::Approved;
    else if (name == "decline")
        outcome = LinklyOutcome::Declined;
    else if (name == "late")
        outcome = LinklyOutcome::Late;
    else if (name == "never")
        outcome = LinklyOutcome::Never;
    else
        return false;
    return true;
}
