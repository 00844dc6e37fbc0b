/*
 * Decides a payment gateway's reply to a recorded request: a token, a new payment, or the state of
 * a payment. The authorise call comes before the header check because its caller has no token yet;
 * the other calls need the bearer token, access code and client id. A bad signature or bad
 * credentials are reported as codes inside answer()'s envelope, while missing authorisation and
 * unknown paths use HTTP statuses. Payment state is not stored, so each status call takes whatever
 * nextOutcome() gives.
 */
#include "FakeHuepayGateway.h"

#include <QCryptographicHash>
#include <QRegularExpression>

FakeReply FakeHuepayGateway::answer(const QString &code, const QString &msg, const QJsonObject &data) {
    QJsonObject body{{QStringLiteral("code"), code}, {QStringLiteral("msg"), msg}};
    if (!data.isEmpty())
        body.insert(QStringLiteral("data"), data);
    return FakeReply::json(body);
}

FakeReply FakeHuepayGateway::route(const RecordedRequest &request) {
    if (request.method == "GET" && request.path == QLatin1String("/authorize")) {
        if (request.header("X-AccessCode") != accessCode.toUtf8() ||
            request.header("X-SecretKey") != secretKey.toUtf8())
            return answer(QStringLiteral("40100000"), QStringLiteral("bad credentials"));
        return answer(QStringLiteral("00000000"), QStringLiteral("ok"), {{QStringLiteral("token"), token}});
    }
    const bool authorised = request.header("Authorization") == "Bearer " + token.toUtf8() &&
                            request.header("X-AccessCode") == accessCode.toUtf8() &&
                            request.header("X-ClientId") == merchantId.toUtf8();
    if (!authorised)
        return FakeReply::json({{QStringLiteral("code"), QStringLiteral("401")},
                                {QStringLiteral("msg"), QStringLiteral("unauthorised")}},
                               401);

    if (request.method == "POST" && request.path == QLatin1String("/api/acquire/payment/create")) {
        // The digest covers the body bytes exactly as received, followed by the secret, so JSON
        // that is re-serialised after signing no longer matches. toHex gives lower-case digits and
        // the comparison is case-sensitive.
        const QByteArray expected =
            QCryptographicHash::hash(request.body + secretKey.toUtf8(), QCryptographicHash::Md5).toHex();
        if (request.header("X-Signature") != expected)
            return answer(QStringLiteral("SIGN_ERR"), QStringLiteral("signature mismatch"));
        // The number comes from the list size before the append, so ids run hp-1, hp-2 and so on.
        const QString id = QStringLiteral("hp-%1").arg(m_payments.size() + 1);
        m_payments << id;
        // The id is already in payments() here, so a directly connected slot can read it.
        emit paymentCreated();
        return answer(QStringLiteral("00000000"), QStringLiteral("ok"),
                      {{QStringLiteral("transactionId"), id},
                       {QStringLiteral("nextAction"), QJsonObject{{QStringLiteral("url"), payUrlOf(id)}}}});
    }
    // Matched against the encoded path so that an id containing an escaped slash stays one
    // segment: "a%2Fb" is captured whole and echoed back as "a/b". The id is not looked up in
    // m_payments.
    static const QRegularExpression status(QStringLiteral("^/api/acquire/payment/([^/]+)/get$"));
    if (const auto m = status.match(request.encodedPath); request.method == "GET" && m.hasMatch()) {
        QString text;
        switch (nextOutcome()) {
        case WalletOutcome::Pending:
            text = QStringLiteral("PENDING");
            break;
        case WalletOutcome::Paid:
            text = QStringLiteral("SUCCEEDED");
            break;
        case WalletOutcome::Declined:
            text = QStringLiteral("DECLINED");
            break;
        case WalletOutcome::Expired:
            text = QStringLiteral("EXPIRED");
            break;
        // A late answer reports success, and the whole reply is held back for lateMs.
        case WalletOutcome::Late:
            return FakeReply::late(answer(QStringLiteral("00000000"), QStringLiteral("ok"),
                                          {{QStringLiteral("transactionId"),
                                            QUrl::fromPercentEncoding(m.captured(1).toLatin1())},
                                           {QStringLiteral("status"), QStringLiteral("SUCCEEDED")}}),
                                   lateMs);
        case WalletOutcome::Never:
            return FakeReply::silence();
        }
        return answer(QStringLiteral("00000000"), QStringLiteral("ok"),
                      {{QStringLiteral("transactionId"), QUrl::fromPercentEncoding(m.captured(1).toLatin1())},
                       {QStringLiteral("status"), text}});
    }
    return FakeReply::text(404, "{}");
}
