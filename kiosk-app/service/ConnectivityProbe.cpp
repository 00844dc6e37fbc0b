/*
 * Sends one GET per check and turns its outcome into Online or Offline. The constructor settles
 * the address once, from the argument or else the configuration, and m_running then keeps checks
 * from overlapping. A transport failure, a time-out, an oversized body and a status other than 204
 * all end as Offline.
 */
#include "ConnectivityProbe.h"

#include "BoundedReply.h"
#include "utils/Constants.h"

#include <QLoggingCategory>
#include <QNetworkRequest>
#include <QPointer>

Q_LOGGING_CATEGORY(lcProbe, "vornex.probe")

ConnectivityProbe::ConnectivityProbe(QString baseUrl, std::chrono::milliseconds timeout, QObject *parent)
    : QObject(parent)
    , m_baseUrl(std::move(baseUrl))
    , m_timeout(timeout) {
    if (m_baseUrl.isEmpty() && Constants::isSet())
        m_baseUrl = Constants::value(kConfigKey).value_or(QString());
    while (m_baseUrl.endsWith(QLatin1Char('/')))
        m_baseUrl.chop(1);
    if (m_baseUrl.isEmpty())
        qCInfo(lcProbe) << "no connectivity-check address configured; the probe is off";
}

QCoro::Task<ConnectivityProbe::Result> ConnectivityProbe::check() {
    if (m_baseUrl.isEmpty() || m_running)
        co_return Result::Busy;
    m_running = true;
    QPointer<ConnectivityProbe> self(this);
    QNetworkRequest request(QUrl(m_baseUrl + QStringLiteral("/generate_204")));
    // A redirect must show up as its own 3xx status instead of being followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    ReplyPtr reply(m_network.get(request));
    // Stays TimedOut when the wait throws, so an exception leads to Offline.
    ReplyEnd end = ReplyEnd::TimedOut;
    try {
        end = co_await awaitBounded(reply.get(), m_timeout, 64 * 1024);
    } catch (const std::exception &e) {
        qCWarning(lcProbe) << "probe failed:" << e.what();
    }
    // The probe may be destroyed during the wait, so this test comes before members are used
    // again.
    if (!self)
        co_return Result::Busy;
    m_running = false;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (end == ReplyEnd::Finished && reply->error() == QNetworkReply::NoError && status == 204)
        co_return Result::Online;
    qCDebug(lcProbe) << "offline: status" << status << "error" << reply->error();
    co_return Result::Offline;
}
