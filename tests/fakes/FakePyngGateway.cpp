/*
 * Answers a wallet checkout's HTTP requests from memory by matching method and path in one routing
 * function. A client first trades Basic credentials for a token and then presents it as a bearer
 * on the other routes. Creating an intent stores an id that the status and simulator routes look
 * up. Settling an intent through the simulator overrides the scripted outcome for that id from
 * then on.
 */
#include "FakePyngGateway.h"

#include "components/QrCode.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>

// The buffer has to be open for writing before the image is saved into it. The result is bare
// base64, with no data URL prefix.
QString FakePyngGateway::qrImageBase64() {
    const QImage image = QrCode::render(QStringLiteral("https://pyng.test/pay/demo"), 240);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(buffer.data().toBase64());
}

FakeReply FakePyngGateway::route(const RecordedRequest &request) {
    const QString site = QStringLiteral("/checkout/") + siteId;
    if (request.method == "POST" && request.path == QLatin1String("/checkout/oauth2/token")) {
        const QByteArray basic = "Basic " + (username + u':' + password).toUtf8().toBase64();
        if (request.header("Authorization") != basic)
            return FakeReply::text(401, R"({"error":"invalid_client"})");
        return FakeReply::json({{QStringLiteral("access_token"), token},
                                {QStringLiteral("token_type"), QStringLiteral("Bearer")},
                                {QStringLiteral("expires_in"), 3600}});
    }
    // This stands ahead of all the routes below, so a request without the token gets 401 even for
    // an unknown path, not 404.
    if (request.header("Authorization") != "Bearer " + token.toUtf8())
        return FakeReply::json(
            {{QStringLiteral("errors"),
              QJsonArray{QJsonObject{{QStringLiteral("message"), QStringLiteral("unauthorised")}}}}},
            401);
    if (request.method == "POST" && request.path == site + QStringLiteral("/payment-intent")) {
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        // A malformed body or a missing or non-numeric amount reads as 0 through Qt's JSON
        // defaults, so it is refused together with zero and negative amounts.
        if (body.value(QStringLiteral("amount")).toInteger() <= 0)
            return FakeReply::json(
                {{QStringLiteral("errors"),
                  QJsonArray{QJsonObject{{QStringLiteral("message"), QStringLiteral("amount invalid")}}}}},
                400);
        // The number is the list size plus one: pi_1 for the first intent, pi_2 for the second.
        // The list only grows, so ids do not repeat.
        const QString id = QStringLiteral("pi_%1").arg(m_intents.size() + 1);
        m_intents << id;
        emit paymentCreated();
        return FakeReply::json(
            {{QStringLiteral("data"), QJsonObject{{QStringLiteral("paymentIntentId"), id},
                                                  {QStringLiteral("qrCode"), qrImageBase64()}}}},
            201);
    }
    if (request.method == "GET" && request.path == site + QStringLiteral("/transaction-status")) {
        const QString id = request.queryValue(QStringLiteral("paymentIntentId"));
        if (!m_intents.contains(id))
            return FakeReply::json(
                {{QStringLiteral("errors"),
                  QJsonArray{QJsonObject{{QStringLiteral("message"), QStringLiteral("no such intent")}}}}},
                404);
        const auto status = [id](const QString &text) {
            return FakeReply::json(
                {{QStringLiteral("data"), QJsonObject{{QStringLiteral("paymentIntentId"), id},
                                                      {QStringLiteral("transactionStatus"), text}}}});
        };
        // Checked before nextOutcome(), so an intent settled through the simulator does not ask
        // the script for an outcome.
        if (m_settled.contains(id))
            return status(QStringLiteral("Settled"));
        switch (nextOutcome()) {
        case WalletOutcome::Pending:
            return status(QStringLiteral("Pending"));
        case WalletOutcome::Paid:
            return status(QStringLiteral("Settled"));
        case WalletOutcome::Declined:
            return status(QStringLiteral("Declined"));
        case WalletOutcome::Expired:
            return status(QStringLiteral("Expired"));
        case WalletOutcome::Late:
            // The same body as a paid answer; only the lateMs wrapping differs.
            return FakeReply::late(status(QStringLiteral("Settled")), lateMs);
        case WalletOutcome::Never:
            return FakeReply::silence();
        }
    }
    if (request.method == "POST" && request.path == QStringLiteral("/checkout/sandbox-simulator/") + siteId +
                                                        QStringLiteral("/transaction-status")) {
        const QString id = QJsonDocument::fromJson(request.body)
                               .object()
                               .value(QStringLiteral("paymentIntentId"))
                               .toString();
        if (!m_intents.contains(id))
            return FakeReply::text(404, "{}");
        // Settling the same intent twice adds a duplicate entry, which is harmless because the
        // list is only searched with contains().
        m_settled << id;
        return FakeReply::text(204, {});
    }
    return FakeReply::text(404, "{}");
}
