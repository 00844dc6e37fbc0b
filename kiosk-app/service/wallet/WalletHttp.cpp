/*
 * Sends one wallet request and returns its HTTP status and body, with limits on time and size. get
 * and post both go through send, which throws when no usable answer arrives; HTTP error statuses
 * are returned for the caller to judge. join and segment build the addresses.
 */
#include "WalletHttp.h"

#include "service/BoundedReply.h"

#include <QNetworkReply>
#include <QNetworkRequest>

QCoro::Task<WalletHttpReply> WalletHttp::get(QUrl url, Headers headers) {
    WalletHttpReply reply = co_await send("GET", std::move(url), std::move(headers), {});
    co_return reply;
}

QCoro::Task<WalletHttpReply> WalletHttp::post(QUrl url, Headers headers, QByteArray body) {
    WalletHttpReply reply = co_await send("POST", std::move(url), std::move(headers), std::move(body));
    co_return reply;
}

QCoro::Task<WalletHttpReply> WalletHttp::send(QByteArray verb, QUrl url, Headers headers, QByteArray body) {
    if (!url.isValid() || url.scheme().isEmpty())
        throw WalletHttpError("invalid gateway address");
    QNetworkRequest request(url);
    // Redirects come back as plain 3xx answers, so credentials are not passed on to another
    // address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    ReplyPtr reply(verb == "GET" ? m_network.get(request) : m_network.sendCustomRequest(request, verb, body));
    const ReplyEnd end = co_await awaitBounded(reply.get(), m_timeout, kMaxReplyBytes);
    if (end == ReplyEnd::TimedOut)
        throw WalletHttpError("request timed out");
    if (end == ReplyEnd::TooLarge)
        throw WalletHttpError("reply too large");
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means no HTTP answer, such as a refused connection. A 404 has one and is returned
    // normally.
    if (!status.isValid())
        throw WalletHttpError(reply->errorString().toStdString());
    WalletHttpReply out;
    out.status = status.toInt();
    out.body = reply->readAll();
    if (out.body.size() > kMaxReplyBytes)
        throw WalletHttpError("reply too large");
    co_return out;
}

QUrl WalletHttp::join(const QString &base, const QString &encodedPath) {
    QString text = base;
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    // Strict parsing makes a malformed address invalid, which send rejects.
    return QUrl(text + encodedPath, QUrl::StrictMode);
}

QString WalletHttp::segment(const QString &id) {
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}
