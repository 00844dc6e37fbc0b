/*
 * Talks to the two Linkly Cloud services over HTTP. Each public call builds its JSON body with a
 * static helper and passes it to send, which does the transfer and returns status and body
 * unparsed. Pairing and token requests go to the authentication address without the bearer;
 * purchases, key presses and status queries go to the transaction address with it. Calls about one
 * transaction are tied together by the session id in their path. The caller reads the token from
 * the reply and stores it with setBearer before using the transaction service.
 */
#include "LinklyCloudClient.h"

#include "service/BoundedReply.h"
#include "utils/json/OrderedJson.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {
OrderedJson notification(const QString &uri) {
    OrderedJson n = OrderedJson::object();
    n.insert(QStringLiteral("Uri"), uri);
    return n;
}
} // namespace

// The network manager is held by reference and must outlive the client and its running calls.
LinklyCloudClient::LinklyCloudClient(QNetworkAccessManager &network, LinklyCloudAddresses addresses,
                                     std::chrono::milliseconds timeout)
    : m_network(network)
    , m_addresses(std::move(addresses))
    , m_timeout(timeout) {}

QByteArray LinklyCloudClient::pairingBody(const QString &username, const QString &password,
                                          const QString &pairCode) {
    OrderedJson body = OrderedJson::object();
    body.insert(QStringLiteral("username"), username);
    body.insert(QStringLiteral("password"), password);
    body.insert(QStringLiteral("paircode"), pairCode);
    return body.toJson();
}

QByteArray LinklyCloudClient::tokenBody(const QString &secret, const QString &posId,
                                        const QString &posVendorId) {
    OrderedJson body = OrderedJson::object();
    body.insert(QStringLiteral("secret"), secret);
    body.insert(QStringLiteral("posName"), QStringLiteral("Vornex"));
    body.insert(QStringLiteral("posVersion"), QStringLiteral("1.0.0"));
    body.insert(QStringLiteral("posId"), posId);
    body.insert(QStringLiteral("posVendorId"), posVendorId);
    return body.toJson();
}

// The amount is written as the integer it is given, with no scaling or range check, so the caller
// must already have it in the unit the service expects.
QByteArray LinklyCloudClient::purchaseBody(qint64 amount, const QString &txnRef,
                                           const QString &notificationUri) {
    OrderedJson request = OrderedJson::object();
    request.insert(QStringLiteral("Merchant"), QStringLiteral("00"));
    request.insert(QStringLiteral("Application"), QStringLiteral("00"));
    request.insert(QStringLiteral("TxnType"), QStringLiteral("P"));
    request.insert(QStringLiteral("AmtPurchase"), amount);
    request.insert(QStringLiteral("TxnRef"), txnRef);
    request.insert(QStringLiteral("CurrencyCode"), QStringLiteral("AUD"));
    request.insert(QStringLiteral("ReceiptAutoPrint"), QStringLiteral("0"));
    request.insert(QStringLiteral("CutReceipt"), QStringLiteral("0"));
    OrderedJson body = OrderedJson::object();
    body.insert(QStringLiteral("request"), request);
    body.insert(QStringLiteral("notification"), notification(notificationUri));
    return body.toJson();
}

QByteArray LinklyCloudClient::sendKeyBody(const QString &key, const QString &notificationUri) {
    OrderedJson request = OrderedJson::object();
    request.insert(QStringLiteral("key"), key);
    OrderedJson body = OrderedJson::object();
    body.insert(QStringLiteral("request"), request);
    body.insert(QStringLiteral("notification"), notification(notificationUri));
    return body.toJson();
}

// Only the notification part, with no "request" object, because the session id in the path already
// names the transaction.
QByteArray LinklyCloudClient::statusBody(const QString &notificationUri) {
    OrderedJson body = OrderedJson::object();
    body.insert(QStringLiteral("notification"), notification(notificationUri));
    return body.toJson();
}

// Only the id is encoded. The tail goes in as it is because its "?" must start the query: id "a/b"
// with "/sendkey?async=true" gives "/v1/sessions/a%2Fb/sendkey?async=true".
QString LinklyCloudClient::sessionPath(const QString &sessionId, const char *tail) {
    return QStringLiteral("/v1/sessions/") + QString::fromLatin1(QUrl::toPercentEncoding(sessionId)) +
           QLatin1String(tail);
}

QCoro::Task<LinklyCloudReply> LinklyCloudClient::pair(QString username, QString password, QString pairCode) {
    LinklyCloudReply reply =
        co_await send("POST", m_addresses.authBase, QStringLiteral("/v1/pairing/cloudpos"),
                      pairingBody(username, password, pairCode), false);
    co_return reply;
}

// Does not keep the token it obtains; the bearer changes only through setBearer. The vendor id
// comes from the configured addresses.
QCoro::Task<LinklyCloudReply> LinklyCloudClient::requestToken(QString secret, QString posId) {
    LinklyCloudReply reply =
        co_await send("POST", m_addresses.authBase, QStringLiteral("/v1/tokens/cloudpos"),
                      tokenBody(secret, posId, m_addresses.posVendorId), false);
    co_return reply;
}

// The session id chosen here must be used again in sendKey and transactionStatus, since their
// paths address the transaction by it.
QCoro::Task<LinklyCloudReply> LinklyCloudClient::purchase(QString sessionId, qint64 amount, QString txnRef,
                                                          QString notificationUri) {
    LinklyCloudReply reply =
        co_await send("POST", m_addresses.restBase, sessionPath(sessionId, "/transaction?async=true"),
                      purchaseBody(amount, txnRef, notificationUri), true);
    co_return reply;
}

// Presses a key for the session's transaction; the body repeats the notification address because
// each request carries its own.
QCoro::Task<LinklyCloudReply> LinklyCloudClient::sendKey(QString sessionId, QString key,
                                                         QString notificationUri) {
    LinklyCloudReply reply =
        co_await send("POST", m_addresses.restBase, sessionPath(sessionId, "/sendkey?async=true"),
                      sendKeyBody(key, notificationUri), true);
    co_return reply;
}

QCoro::Task<LinklyCloudReply> LinklyCloudClient::transactionStatus(QString sessionId,
                                                                   QString notificationUri) {
    // The service wants the notification address even on this GET, as a JSON body.
    LinklyCloudReply reply =
        co_await send("GET", m_addresses.restBase, sessionPath(sessionId, "/transaction?async=true"),
                      statusBody(notificationUri), true);
    co_return reply;
}

// Checks the address, sends, then sorts the result: an HTTP answer is returned whatever its
// status, so callers must test ok(), and anything else throws. The `sent` flag of the error
// matters most for a purchase: when it is true the payment may have gone through, and the caller
// has to find out before trying again.
QCoro::Task<LinklyCloudReply> LinklyCloudClient::send(QByteArray verb, QString base, QString path,
                                                      QByteArray body, bool withBearer) {
    // The paths start with a slash, so one left on the base would give "//v1/...". `base` is this
    // call's own copy and can be shortened freely.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl url(base + path, QUrl::StrictMode);
    // With an empty base the path alone would still parse as a valid relative address, hence the
    // separate checks for base and scheme. Nothing has been sent yet, so `sent` is false.
    if (base.isEmpty() || !url.isValid() || url.scheme().isEmpty())
        throw LinklyCloudError("no Linkly Cloud address configured", false);
    QNetworkRequest request(url);
    // A redirect is not followed, so the body with its password or secret is not passed on to
    // another address. The 3xx comes back as an ordinary reply whose ok() is false.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (withBearer && !m_bearer.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + m_bearer.toUtf8());
    // One call serves both verbs, because sendCustomRequest can attach a body to a GET as well.
    ReplyPtr reply(m_network.sendCustomRequest(request, verb, body));
    const ReplyEnd end = co_await awaitBounded(reply.get(), m_timeout, kMaxReplyBytes);
    // The request may have been handled although no answer came in time, so it counts as sent.
    if (end == ReplyEnd::TimedOut)
        throw LinklyCloudError("request timed out", true);
    if (end == ReplyEnd::TooLarge)
        throw LinklyCloudError("reply too large", true);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        // Refused or unknown hosts never saw the request; anything else may have.
        const QNetworkReply::NetworkError error = reply->error();
        // Errors not listed count as sent: a connection closed by the remote host gives true, a
        // refused one false.
        const bool sent =
            error != QNetworkReply::ConnectionRefusedError && error != QNetworkReply::HostNotFoundError;
        throw LinklyCloudError(reply->errorString().toStdString(), sent);
    }
    LinklyCloudReply out;
    out.status = status.toInt();
    out.body = reply->readAll();
    // Checks the cap on the bytes actually read: 1048576 bytes pass, one more throws.
    if (out.body.size() > kMaxReplyBytes)
        throw LinklyCloudError("reply too large", true);
    co_return out;
}
