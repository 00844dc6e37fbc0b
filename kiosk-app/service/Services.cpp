/*
 * Sends the kiosk's HTTP requests and turns their results into replies or typed errors.
 * asyncRequest and offlineSyncRequest both build the address with resolve and hand it to send,
 * which adds the headers, waits within the time and size limits and throws ApiError for anything
 * but a 2xx status. asyncRequest then does the part the user sees: reason text, toast and
 * sign-out. offlineSyncRequest instead records the result on the queued job and shows nothing. The
 * stored access token links requests: send reads it, and a backend 403 in asyncRequest removes it.
 */
#include "Services.h"

#include "service/BoundedReply.h"

#include "db/AppDatabase.h"
#include "db/SyncJobDB.h"
#include "utils/Constants.h"
#include "utils/DateTimeUtil.h"
#include "utils/Redaction.h"
#include "utils/SecretStore.h"
#include "utils/json/JsonReader.h"
#include "utils/ui/Navigator.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

Q_LOGGING_CATEGORY(lcService, "vornex.service")

namespace {
// Fills in the default port before comparing, so an https address without a port equals the same
// host with ":443". The same host under http and https stays different, because the schemes are
// compared too.
bool sameOrigin(const QUrl &a, const QUrl &b) {
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == QLatin1String("http") ? 80 : 443) ==
               b.port(b.scheme() == QLatin1String("http") ? 80 : 443);
}
} // namespace

// Two separate refusals: an empty or broken body fails the parse, while valid JSON such as "[]"
// passes it and fails the object check.
QJsonObject ApiResponse::object() const {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw JsonReadError(QStringLiteral("reply"), QStringLiteral("not JSON: ") + error.errorString());
    if (!doc.isObject())
        throw JsonReadError(QStringLiteral("reply"), QStringLiteral("expected object"));
    return doc.object();
}

// The secret store is held by reference and must outlive this object. An empty clock is replaced
// by the system time, so m_clock can be called without a check.
Services::Services(SecretStore &secrets, UiServices *ui, std::chrono::milliseconds transferTimeout,
                   qint64 maxReplyBytes, Clock clock, QObject *parent)
    : QObject(parent)
    , m_secrets(secrets)
    , m_ui(ui)
    , m_transferTimeout(transferTimeout)
    , m_maxReplyBytes(maxReplyBytes)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); })) {}

// A slash inside a segment cannot split it: {"orders", "a/b"} gives "/orders/a%2Fb". An empty list
// gives an empty string, an empty segment a bare "/".
QString Services::path(std::initializer_list<QString> segments) {
    QString out;
    for (const QString &segment : segments)
        out += u'/' + QString::fromLatin1(QUrl::toPercentEncoding(segment));
    return out;
}

QUrl Services::resolve(const QString &path, const QList<QPair<QString, QString>> &params) const {
    // Strict parsing leaves a malformed address invalid instead of repairing it into some other
    // one.
    QUrl url(path.startsWith(QLatin1String("http")) ? path : Constants::apiUri() + path, QUrl::StrictMode);
    if (!params.isEmpty()) {
        // Starts from the query already in the path, so "/a?x=1" with the parameter y=2 becomes
        // "/a?x=1&y=2".
        QUrlQuery query(url);
        // Encoded here so that '+', '&' and '=' inside a value reach the backend as themselves.
        for (const auto &[key, value] : params)
            query.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(key)),
                               QString::fromLatin1(QUrl::toPercentEncoding(value)));
        url.setQuery(query);
    }
    return url;
}

// Decides both whether send attaches the token and whether a 403 in asyncRequest ends the session.
bool Services::isBackendOrigin(const QUrl &url) const {
    return sameOrigin(url, QUrl(Constants::apiUri()));
}

// Looks for text to show in an error body. A non-null "reason" wins over "error" even when it is
// not text: {"reason": null, "error": "Closed"} gives "Closed", but {"reason": 5, "error":
// "Closed"} gives "Network Error".
QString Services::reasonOf(const QByteArray &body) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qCDebug(lcService) << "error reply is not a JSON object";
        return QStringLiteral("Network Error");
    }
    const QJsonObject o = doc.object();
    const QJsonValue chosen =
        o.contains(QLatin1String("reason")) && !o.value(QLatin1String("reason")).isNull()
            ? o.value(QLatin1String("reason"))
            : o.value(QLatin1String("error"));
    if (!chosen.isString()) {
        qCDebug(lcService) << "error reply has no text reason";
        return QStringLiteral("Network Error");
    }
    return chosen.toString();
}

// The address and body are taken by value because the coroutine still uses its parameters after it
// has been suspended. A status outside 200..299 throws with the status and body attached; the
// other failures carry neither.
QCoro::Task<ApiResponse> Services::send(HttpMethod method, QUrl url, std::optional<QByteArray> body) {
    if (!url.isValid())
        throw ApiError(ApiError::Kind::NoResponse, QStringLiteral("invalid address"));
    QNetworkRequest request(url);
    request.setRawHeader("device", "VORNEX");
    const std::optional<QString> token = m_secrets.get(kAccessToken);
    if (token && isBackendOrigin(url)) {
        request.setRawHeader("Authorization", token->toUtf8());
        // A redirect must not carry the token to another origin.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::SameOriginRedirectPolicy);
    }
    // A payload given with another method is dropped, and a POST or PUT without one goes out with
    // an empty body.
    const bool withBody = method == HttpMethod::Post || method == HttpMethod::Put;
    if (withBody)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));

    ReplyPtr reply(m_network.sendCustomRequest(request, httpMethodName(method),
                                               withBody ? body.value_or(QByteArray()) : QByteArray()));
    QNetworkReply *raw = reply.get();
    const ReplyEnd end = co_await awaitBounded(raw, m_transferTimeout, m_maxReplyBytes);
    // How the wait ended is checked before the status: a reply cut off by time or size may already
    // have its headers, and would otherwise pass as a success with part of its body.
    if (end == ReplyEnd::TimedOut) {
        qCDebug(lcService) << "request timed out:" << url.path();
        throw ApiError(ApiError::Kind::Timeout, QStringLiteral("request timed out"));
    }
    if (end == ReplyEnd::TooLarge) {
        qCDebug(lcService) << "reply larger than" << m_maxReplyBytes << "bytes:" << url.path();
        throw ApiError(ApiError::Kind::NoResponse, QStringLiteral("reply too large"));
    }
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt's error text quotes the whole address, query and token included.
    const QString why = Redaction::text(raw->errorString());
    // No status attribute means that no HTTP answer arrived, for example on a refused connection.
    if (!status.isValid()) {
        qCDebug(lcService) << "request failed:" << why;
        throw ApiError(ApiError::Kind::NoResponse, why);
    }
    const int code = status.toInt();
    QByteArray replyBody = raw->readAll();
    // The status alone decides here, not Qt's error code: 204 is a success, while a 304 is thrown
    // as a failure. The body travels with the error so that reasonOf can read the backend's
    // message from it.
    if (code < 200 || code > 299) {
        qCDebug(lcService) << "request failed with status" << code << why;
        throw ApiError(ApiError::Kind::HttpStatus, why, code, std::move(replyBody));
    }
    co_return ApiResponse{code, std::move(replyBody)};
}

// Runs send and, when an HTTP error status comes back, rebuilds the error: the backend's reason
// replaces Qt's text, and a RequestFailureInfo stamped by m_clock is added. Status code and body
// are kept.
QCoro::Task<ApiResponse> Services::asyncRequest(HttpMethod method, QString path, RequestOptions options) {
    const QUrl url = resolve(path, options.params);
    std::optional<ApiError> failure;
    try {
        std::optional<QByteArray> body = options.payload;
        ApiResponse response = co_await send(method, url, std::move(body));
        co_return response;
    } catch (const ApiError &e) {
        // Passed on as send threw it, so it carries no RequestFailureInfo.
        if (!e.hasResponse())
            throw;
        failure = e;
    }
    // `failure` is set on every path that gets here, since the block above otherwise returns or
    // throws.
    const QString status = QString::number(failure->statusCode());
    const QString message = reasonOf(failure->body());
    RequestFailureInfo info{status, message, DateTimeUtil::dateTimeNowIso(m_clock())};
    // A 403 from another host, reached through a path that is a whole address, leaves the session
    // alone. The token is removed before the navigation, so a request started by the login page
    // does not send the old one, and it is removed even without a UI.
    if (failure->statusCode() == 403 && isBackendOrigin(url)) {
        m_secrets.remove(kAccessToken);
        if (m_ui)
            m_ui->navigator().pushNamedAndRemoveAll(QStringLiteral("/login"));
    }
    if (!options.suppressErrorToast && m_ui)
        m_ui->showToast(status + QStringLiteral(": ") + message, options.toastPosition, 3000);
    throw ApiError(ApiError::Kind::HttpStatus, message, failure->statusCode(), failure->body(), info);
}

QCoro::Task<QJsonObject> Services::requestObject(HttpMethod method, QString path, RequestOptions options) {
    // Only HTTP failures are toasted. A 2xx reply without a JSON object, such as an empty 204,
    // throws JsonReadError from here with no toast.
    const ApiResponse response = co_await asyncRequest(method, std::move(path), std::move(options));
    co_return response.object();
}

// Calls send directly rather than asyncRequest, so a failing background job shows no toast and a
// 403 does not sign the user out.
QCoro::Task<SyncOutcome> Services::offlineSyncRequest(HttpMethod method, QString path, AppDatabase &database,
                                                      SyncJobDB job, std::optional<QByteArray> payload) {
    // A payload that is given but empty is still used; only an absent one falls back to the stored
    // text.
    const QByteArray body = payload.value_or(job.payload.toUtf8());
    std::optional<ApiError> failure;
    try {
        ApiResponse response = co_await send(method, resolve(path), body);
        // Only an exact 200 deletes the job. A 201 or 204 returns Kept and leaves the failure
        // count as it was.
        if (response.statusCode == 200) {
            database.deleteSyncJob(job.uuid);
            co_return SyncOutcome{SyncOutcome::Kind::Synced, std::move(response)};
        }
        co_return SyncOutcome{SyncOutcome::Kind::Kept, std::move(response)};
    } catch (const ApiError &e) {
        failure = e;
    }
    // Returns before the counting below, so time-outs do not bring a job closer to being set
    // aside. A refused connection is a NoResponse failure and does count.
    if (failure->kind() == ApiError::Kind::Timeout)
        co_return SyncOutcome{SyncOutcome::Kind::TimedOut, std::nullopt};

    // A job without a count starts at 0, so its first failure stores 1; a stored 4 becomes 5 and
    // enters the block below. The count comes from the caller's copy of the job, which must
    // therefore be up to date.
    const qint64 attempts = job.syncedTimes.value_or(0) + 1;
    if (attempts >= 5) {
        // Reads the job's stored payload even when the caller sent another one. An order names
        // itself under "uuid", a transaction names its order under "order". Broken JSON or another
        // job type leaves orderUuid empty, and the flagging is skipped.
        const QJsonObject decoded = QJsonDocument::fromJson(job.payload.toUtf8()).object();
        QString orderUuid;
        if (job.type == SyncJobType::ORDER)
            orderUuid = decoded.value(QLatin1String("uuid")).toString();
        else if (job.type == SyncJobType::TRANSACTION)
            orderUuid = decoded.value(QLatin1String("order")).toString();
        if (!orderUuid.isEmpty()) {
            OrdersCompanion flag;
            flag.syncFailed = true;
            try {
                database.updateOrder(flag, orderUuid, false);
            } catch (const std::exception &e) {
                // The job is still set aside below, so it is not retried for ever.
                qCWarning(lcService) << "could not flag order" << orderUuid
                                     << "as failed to sync:" << e.what();
            }
        }
        database.updateSyncJobStatus(job.uuid);
    }
    // Stored before the throw, or the next attempt would start again from the old count.
    database.updateSyncJobSyncedTimes(job.uuid, attempts);
    throw *failure;
}
