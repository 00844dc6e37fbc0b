/*
 * Plays the cloud side of a PIN pad purchase: HTTP calls start and query it, and timers push its
 * progress out as notifications. Each request is recorded, passed to route, and answered at once,
 * later or not at all, as the returned FakeReply says. purchase stores a session, play schedules
 * its messages, and finish settles the result once. The messages go through notify, which reads
 * the session's address, so a session must be stored before play runs. Queued one-shot answers
 * come before the normal checks of the token, purchase, key and status handlers.
 */
#include "FakeLinklyCloud.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUuid>

namespace {
FakeReply error(int status, const char *why) {
    return FakeReply::json(QJsonObject{{QStringLiteral("error"), QLatin1String(why)}}, status);
}

// A missing key, a value of another type and an empty string all count as no text.
bool isText(const QJsonObject &o, const char *key) {
    return o.value(QLatin1String(key)).isString() && !o.value(QLatin1String(key)).toString().isEmpty();
}

// The service's own key order is not checked; its keys and types are.
QString notificationUri(const QJsonObject &body) {
    // A missing level yields an empty object or string, so the result is simply empty; purchase
    // refuses that as malformed.
    return body.value(QLatin1String("notification")).toObject().value(QLatin1String("Uri")).toString();
}
} // namespace

FakeLinklyCloud::FakeLinklyCloud(QObject *parent)
    : QAbstractHttpServer(parent) {
    m_clock.start();
}

FakeLinklyCloud::~FakeLinklyCloud() = default;

bool FakeLinklyCloud::start(quint16 port) {
    m_port = listen(QHostAddress::LocalHost, port);
    return m_port != 0;
}

QString FakeLinklyCloud::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QList<RecordedRequest> FakeLinklyCloud::requestsTo(const QString &path) const {
    QList<RecordedRequest> out;
    // Compares the decoded path without its query, so pass it unescaped.
    for (const RecordedRequest &r : m_requests)
        if (r.path == path)
            out << r;
    return out;
}

QStringList FakeLinklyCloud::requestLines() const {
    QStringList out;
    for (const RecordedRequest &r : m_requests)
        out << QString::fromLatin1(r.method) + u' ' + r.path;
    return out;
}

bool FakeLinklyCloud::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) {
    RecordedRequest rec;
    rec.method =
        QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method())))
            .toUpper();
    rec.path = request.url().path(QUrl::FullyDecoded);
    rec.encodedPath = request.url().path(QUrl::FullyEncoded);
    rec.query = request.query();
    for (const auto &[name, value] : request.headers())
        rec.headers.insert(name.toLower(), value);
    rec.body = request.body();
    m_requests << rec;
    // Runs parallel to m_requests: entry i is the arrival time of request i, so both lists must
    // grow and be cleared together.
    m_times << m_clock.elapsed();

    const FakeReply reply = route(rec);
    // A responder can be moved but not copied. The shared pointer lets the answer lambda be copied
    // into a timer and keep the responder alive after this function returns.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    const auto answer = [responder, reply] {
        responder->write(reply.body, reply.contentType, QHttpServerResponder::StatusCode(reply.status));
    };
    // Storing the responder keeps it from being destroyed on return, so the request stays open
    // without an answer.
    if (reply.never)
        m_unanswered << responder;
    else if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, this, answer);
    else
        answer();
    // True even when the answer is delayed or withheld, because the request has been taken over.
    return true;
}

FakeReply FakeLinklyCloud::route(const RecordedRequest &r) {
    if (r.method == "POST" && r.path == QLatin1String("/auth/v1/pairing/cloudpos"))
        return pairing(r);
    if (r.method == "POST" && r.path == QLatin1String("/auth/v1/tokens/cloudpos"))
        return token(r);
    // The leading slash gives an empty first part, so "/rest/v1/sessions/abc/sendkey" splits into
    // six parts with the id at index 4. The path shape is checked first (404), then the async flag
    // (400), then the token (401).
    const QStringList parts = r.path.split(u'/');
    // "", "rest", "v1", "sessions", <id>, "transaction" | "sendkey"
    if (parts.size() != 6 || parts[1] != QLatin1String("rest") || parts[3] != QLatin1String("sessions"))
        return error(404, "no such call");
    if (r.queryValue(QStringLiteral("async")) != QLatin1String("true"))
        return error(400, "async=true expected");
    if (!authorised(r))
        return error(401, "bearer token missing or unknown");
    const QString &session = parts[4];
    if (parts[5] == QLatin1String("transaction") && r.method == "POST")
        return purchase(session, r);
    if (parts[5] == QLatin1String("transaction") && r.method == "GET")
        return status(session);
    if (parts[5] == QLatin1String("sendkey") && r.method == "POST")
        return key(session, r);
    return error(404, "no such call");
}

bool FakeLinklyCloud::authorised(const RecordedRequest &r) const {
    const QByteArray header = r.header("authorization");
    // Skips the seven characters of "Bearer ". Issued tokens stay in m_tokens, so they are still
    // accepted after expirySeconds has passed or the secret has been revoked.
    return header.startsWith("Bearer ") && m_tokens.contains(QString::fromUtf8(header.mid(7)));
}

FakeReply FakeLinklyCloud::pairing(const RecordedRequest &r) {
    const QJsonObject body = r.json();
    if (body.value(QLatin1String("username")).toString() != username ||
        body.value(QLatin1String("password")).toString() != password ||
        body.value(QLatin1String("paircode")).toString() != pairCode)
        return error(401, "pairing refused");
    return FakeReply::json({{QStringLiteral("secret"), secret}});
}

FakeReply FakeLinklyCloud::token(const RecordedRequest &r) {
    // A queued answer is returned as it is: no token is registered and tokensIssued() does not
    // change.
    if (!m_tokenAnswers.isEmpty())
        return m_tokenAnswers.takeFirst();
    const QJsonObject body = r.json();
    // Checked before the POS description, so a revoked secret gives 401 even when the description
    // is incomplete too.
    if (m_secretRevoked || body.value(QLatin1String("secret")).toString() != secret)
        return error(401, "secret unknown");
    if (!isText(body, "posName") || !isText(body, "posVersion") || !isText(body, "posId") ||
        body.value(QLatin1String("posVendorId")).toString().size() != 36)
        return error(400, "POS description incomplete");
    const QString token = QStringLiteral("token-%1").arg(++m_tokensIssued);
    m_tokens << token;
    return FakeReply::json(
        {{QStringLiteral("token"), token}, {QStringLiteral("expirySeconds"), expirySeconds}});
}

FakeReply FakeLinklyCloud::purchase(const QString &sessionId, const RecordedRequest &r) {
    // A queued answer bypasses the field checks below. After a queued 400 no session exists, so a
    // retry with the same id starts the purchase; after a queued 503 the session exists, so a
    // retry is accepted without a second charge.
    if (!m_purchaseAnswers.isEmpty()) {
        FakeReply reply = m_purchaseAnswers.takeFirst();
        // A reply that is lost or late still started the purchase at the pad.
        if (reply.never || reply.delayMs > 0 || reply.status == 408 || reply.status >= 500) {
            const QJsonObject body = r.json();
            const QJsonObject request = body.value(QLatin1String("request")).toObject();
            // Keeps it to one charge per session even when several lost replies are queued for the
            // same id.
            if (!m_sessions.contains(sessionId)) {
                m_sessions.insert(sessionId,
                                  {request.value(QLatin1String("AmtPurchase")).toInteger(),
                                   request.value(QLatin1String("TxnRef")).toString(), notificationUri(body)});
                ++m_charges;
                play(sessionId);
            }
        }
        return reply;
    }
    const QJsonObject body = r.json();
    const QJsonObject request = body.value(QLatin1String("request")).toObject();
    const QJsonValue amount = request.value(QLatin1String("AmtPurchase"));
    // JSON numbers are doubles, and toInteger gives 0 for a value with a fraction. So 12.5 fails
    // the comparison with 0, 1050 passes, and 0 passes the comparison but fails the test for a
    // positive amount.
    if (request.value(QLatin1String("TxnType")).toString() != QLatin1String("P") || !amount.isDouble() ||
        amount.toDouble() != double(amount.toInteger()) || amount.toInteger() <= 0 ||
        request.value(QLatin1String("TxnRef")).toString().size() != 16 ||
        request.value(QLatin1String("CurrencyCode")).toString() != QLatin1String("AUD") ||
        notificationUri(body).isEmpty())
        return error(400, "malformed purchase");
    // Looked up after validation, so a malformed repeat still gets 400. A repeat while the
    // purchase is running sends nothing extra, since the timers already under way will deliver the
    // result.
    if (auto it = m_sessions.find(sessionId); it != m_sessions.end()) {
        // The session already has its purchase: no second charge; a finished one answers again.
        if (it->finished)
            notify(sessionId, QStringLiteral("transaction"), transactionResponse(sessionId), stepMs);
        return FakeReply::text(202, "{}");
    }
    m_sessions.insert(sessionId, {amount.toInteger(), request.value(QLatin1String("TxnRef")).toString(),
                                  notificationUri(body)});
    ++m_charges;
    play(sessionId);
    return FakeReply::text(202, "{}");
}

// Runs the pad's script on timers. With stepMs 10 the first display goes out at about 10 ms, the
// second at 20, the receipt at 30 and the result at 40; a late outcome with lateMs 300 moves the
// result to about 340.
void FakeLinklyCloud::play(const QString &sessionId) {
    notify(sessionId, QStringLiteral("display"),
           {{QStringLiteral("DisplayText"), QJsonArray{QStringLiteral("PRESENT CARD"), QStringLiteral("")}},
            {QStringLiteral("CancelKeyFlag"), true},
            {QStringLiteral("AcceptYesKeyFlag"), false},
            {QStringLiteral("DeclineNoKeyFlag"), false},
            {QStringLiteral("AuthoriseKeyFlag"), false},
            {QStringLiteral("OKKeyFlag"), false}},
           stepMs);
    // The session stays unfinished until finish() is called from outside or key "0" cancels it.
    if (outcome == LinklyOutcome::Never)
        return;
    // Decided when the purchase starts, so a later change of outcome does not turn an approval
    // into a decline. The extra wait for a late answer is read when the timer below fires.
    const bool approved = outcome != LinklyOutcome::Declined;
    QTimer::singleShot(2 * stepMs, this, [this, sessionId, approved] {
        // Looked up afresh because finish() may have ended the purchase in the meantime; the
        // remaining messages are then dropped.
        const auto it = m_sessions.constFind(sessionId);
        if (it == m_sessions.constEnd() || it->finished)
            return;
        notify(sessionId, QStringLiteral("display"),
               {{QStringLiteral("DisplayText"),
                 QJsonArray{QStringLiteral("PROCESSING"), QStringLiteral("PLEASE WAIT")}}},
               0);
        // The amount is in cents: 1205 splits into 12 and 5, and padding to two digits prints
        // $12.05.
        notify(sessionId, QStringLiteral("receipt"),
               {{QStringLiteral("ReceiptText"),
                 QJsonArray{QStringLiteral("CUSTOMER COPY"),
                            QStringLiteral("PURCHASE    AUD    $%1.%2")
                                .arg(it->amount / 100)
                                .arg(it->amount % 100, 2, 10, QLatin1Char('0')),
                            approved ? receiptLine : QStringLiteral("DECLINED 05")}}},
               stepMs);
        // Counted from the second display. The receipt takes one step from there, so the result
        // follows it.
        const int wait = 2 * stepMs + (outcome == LinklyOutcome::Late ? lateMs : 0);
        QTimer::singleShot(wait, this, [this, sessionId, approved] { finish(sessionId, approved); });
    });
}

void FakeLinklyCloud::finish(const QString &sessionId, bool approved) {
    const auto it = m_sessions.find(sessionId);
    // The first call settles the result. The script's timer, a cancel and a direct call may all
    // arrive here, and the later ones do nothing.
    if (it == m_sessions.end() || it->finished)
        return;
    // Both flags must be set before transactionResponse reads the session. The zero delay still
    // goes through the event loop, so the notification is not sent until control returns there.
    it->finished = true;
    it->approved = approved;
    notify(sessionId, QStringLiteral("transaction"), transactionResponse(sessionId), 0);
}

QJsonObject FakeLinklyCloud::transactionResponse(const QString &sessionId) const {
    // Works on a copy. An unfinished session has approved still false and would read as declined,
    // so callers ask for this after the session has finished.
    const Session s = m_sessions.value(sessionId);
    return {{QStringLiteral("Success"), s.approved},
            {QStringLiteral("ResponseCode"), s.approved ? QStringLiteral("00") : QStringLiteral("05")},
            {QStringLiteral("ResponseText"),
             s.approved ? QStringLiteral("APPROVED") : QStringLiteral("DECLINED")},
            {QStringLiteral("TxnRef"), s.txnRef},
            {QStringLiteral("AmtPurchase"), s.amount}};
}

FakeReply FakeLinklyCloud::key(const QString &sessionId, const RecordedRequest &r) {
    if (!m_keyAnswers.isEmpty())
        return m_keyAnswers.takeFirst();
    const QString pressed =
        r.json().value(QLatin1String("request")).toObject().value(QLatin1String("key")).toString();
    const auto it = m_sessions.constFind(sessionId);
    if (it == m_sessions.constEnd())
        return error(404, "no such session");
    // The length test is needed because strings compare character by character: "12" lies between
    // "0" and "3" and would otherwise pass.
    if (pressed.size() != 1 || pressed < QLatin1String("0") || pressed > QLatin1String("3"))
        return error(400, "unknown key");
    // Keys "1" to "3", and "0" on a finished purchase, are accepted without effect. A cancel takes
    // two steps and can lose the race: with stepMs 10, a key at 25 ms would finish at 45, after
    // the script has approved at 40.
    if (pressed == QLatin1String("0") && !it->finished) {
        notify(sessionId, QStringLiteral("display"),
               {{QStringLiteral("DisplayText"), QJsonArray{QStringLiteral("CANCELLED")}}}, stepMs);
        QTimer::singleShot(2 * stepMs, this, [this, sessionId] { finish(sessionId, false); });
    }
    return FakeReply::text(202, "{}");
}

FakeReply FakeLinklyCloud::status(const QString &sessionId) {
    if (!m_statusAnswers.isEmpty())
        return m_statusAnswers.takeFirst();
    const auto it = m_sessions.constFind(sessionId);
    if (it == m_sessions.constEnd())
        return error(404, "no such session");
    // 202 with an empty object means still in progress, which lets a client poll until the result
    // is there.
    if (!it->finished)
        return FakeReply::text(202, "{}");
    const QJsonObject r = transactionResponse(sessionId);
    // Here the flag is spelled "success", while the transaction notification uses "Success".
    return FakeReply::json(
        {{QStringLiteral("response"),
          QJsonObject{{QStringLiteral("TxnRef"), it->txnRef},
                      {QStringLiteral("TxnType"), QStringLiteral("P")},
                      {QStringLiteral("AmtPurchase"), it->amount},
                      {QStringLiteral("ResponseCode"), r.value(QLatin1String("ResponseCode"))},
                      {QStringLiteral("success"), it->approved}}}});
}

void FakeLinklyCloud::notify(const QString &sessionId, const QString &type, const QJsonObject &response,
                             int afterMs) {
    // Body and address are built at the time of the call, so later changes to the session do not
    // alter a message already scheduled.
    const QJsonObject payment{{QStringLiteral("SessionId"), sessionId},
                              {QStringLiteral("ResponseType"), type},
                              {QStringLiteral("Response"), response}};
    const QByteArray body = QJsonDocument(payment).toJson(QJsonDocument::Compact);
    QString uri = m_sessions.value(sessionId).notifyUri;
    // The id is escaped because it becomes part of a URL: "a b" turns into "a%20b". An address
    // without placeholders is used unchanged.
    uri.replace(QStringLiteral("{{sessionid}}"), QString::fromLatin1(QUrl::toPercentEncoding(sessionId)));
    uri.replace(QStringLiteral("{{type}}"), type);
    QTimer::singleShot(afterMs, this, [this, body, uri] {
        // Logged when the timer fires and before the target is chosen, so a body dropped by the
        // host check below is still in notifications().
        m_notifications << body;
        // Read at sending time, so a callback set after the purchase began still receives the
        // messages that remain.
        if (deliver) {
            deliver(body);
            return;
        }
        const QUrl url(uri);
        // The test is on the host text, so a name such as localhost does not match and gets
        // nothing.
        if (!url.isValid() || !url.host().startsWith(QLatin1String("127.")))
            return; // answers go to local peers only
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        QNetworkReply *reply = m_network.post(request, body);
        // The reply object deletes itself when done. Its result is not examined, so a failed
        // delivery is not repeated.
        connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    });
}
