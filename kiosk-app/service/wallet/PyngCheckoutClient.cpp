/*
 * Creates Pyng payment intents, reads their status and can ask the sandbox simulator to settle
 * one. Each operation checks the config, picks a base address, gets an authorization header from
 * authenticate and sends its request to that same base. authenticate reports trouble by throwing,
 * and the three public operations turn this into a failed response, an error status or false. The
 * intent id returned by createPaymentIntent is the key that the other two operations need.
 */
#include "PyngCheckoutClient.h"

#include "models/JsonForms.h"
#include "utils/Constants.h"
#include "utils/json/OrderedJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcPyng, "vornex.wallet.pyng")

namespace {

// The answer quoted in an error text, which may end up in a toast.
constexpr qsizetype kMaxErrorBody = 300;

QString textOrEmpty(const QJsonValue &value) {
    return value.isNull() || value.isUndefined() ? QString() : jsonforms::textForm(value);
}

// Encodes reserved characters such as "&", "=" and "+", which would otherwise split or alter a
// form or query value.
QByteArray formValue(const QString &text) {
    return QUrl::toPercentEncoding(text);
}

[[noreturn]] void fail(const QString &message) {
    throw std::runtime_error(message.toStdString());
}

} // namespace

PyngAddresses PyngAddresses::fromConstants() {
    if (!Constants::isSet())
        return {};
    // Only the exact text "dev" selects the sandbox; any other environment uses the production
    // address.
    return {Constants::value(kProductionKey).value_or(QString()),
            Constants::value(kSandboxKey).value_or(QString()), Constants::whereAmI() == QLatin1String("dev")};
}

PyngCheckoutClient::PyngCheckoutClient(QNetworkAccessManager &network, PyngAddresses addresses,
                                       std::chrono::milliseconds timeout)
    : m_http(network, timeout)
    , m_addresses(std::move(addresses)) {}

// Tells whether the status can still change, with success included: "Settled" is final here but is
// not a final failure in the response type. The comparison is case-sensitive, as the status is
// kept the way Pyng sent it.
bool PyngCheckoutClient::isFinalStatus(const QString &status) {
    return status == QLatin1String("Settled") || status == QLatin1String("Declined") ||
           status == QLatin1String("Expired");
}

// The id is encoded here because WalletHttp::join expects a path that is already encoded. A site
// id "a/b" gives "/checkout/a%2Fb", still a single path segment.
QString PyngCheckoutClient::sitePath(const PyngStoreConfig &config) const {
    return QStringLiteral("/checkout/") + WalletHttp::segment(config.siteId.value_or(QString()));
}

// Returns the complete header value, "Bearer " included, so callers pass it on unchanged. `base`
// must be the address the following request goes to, and an error is thrown when no token comes
// back.
QCoro::Task<QByteArray> PyngCheckoutClient::authenticate(const PyngStoreConfig &config, const QString &base) {
    // Basic authentication joins name and password with a colon before encoding: "user" and "pass"
    // become "user:pass", then "dXNlcjpwYXNz".
    const QByteArray credentials =
        (config.username.value_or(QString()) + u':' + config.password.value_or(QString()))
            .toUtf8()
            .toBase64();
    QByteArray form = QByteArrayLiteral("grant_type=client_credentials");
    // An empty scope is left out altogether instead of being sent as an empty parameter.
    if (const QString scope = config.scope.value_or(QString()); !scope.isEmpty())
        form += QByteArrayLiteral("&scope=") + formValue(scope);
    WalletHttp::Headers headers;
    headers.append({QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded")});
    headers.append({QByteArray("Authorization"), QByteArray("Basic ") + credentials});
    const WalletHttpReply reply =
        co_await m_http.post(WalletHttp::join(base, QStringLiteral("/checkout/oauth2/token")), headers, form);
    if (reply.status != 200)
        fail(QStringLiteral("Pyng authentication failed: HTTP ") + QString::number(reply.status) +
             QStringLiteral(" - ") + QString::fromUtf8(reply.body.left(kMaxErrorBody)));
    // An answer that is not a JSON object reads as an empty one, so it ends in the missing token
    // error below.
    const QJsonObject answer = QJsonDocument::fromJson(reply.body).object();
    const QString token = textOrEmpty(answer.value(QStringLiteral("access_token")));
    if (token.isEmpty())
        fail(QStringLiteral("Pyng authentication: no access_token in response"));
    co_return QByteArray("Bearer ") + token.toUtf8();
}

QCoro::Task<PyngCreateIntentResponse>
PyngCheckoutClient::createPaymentIntent(qint64 amount, PyngStoreConfig config, QString orderReference) {
    if (!config.isValid())
        co_return PyngCreateIntentResponse::failed(QStringLiteral("Pyng configuration incomplete"));
    try {
        const QString base = m_addresses.checkout();
        const QByteArray authorization = co_await authenticate(config, base);
        OrderedJson body = OrderedJson::object();
        // Goes out as a JSON number and unscaled, whereas the HuePay request sends its amount as
        // text.
        body.insert(QStringLiteral("amount"), amount);
        body.insert(QStringLiteral("qrCodeFormat"), QStringLiteral("base64"));
        if (!orderReference.isEmpty())
            body.insert(QStringLiteral("orderId"), orderReference);
        WalletHttp::Headers headers;
        headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
        headers.append({QByteArray("Authorization"), authorization});
        const WalletHttpReply reply =
            co_await m_http.post(WalletHttp::join(base, sitePath(config) + QStringLiteral("/payment-intent")),
                                 headers, body.toJson());
        const QJsonObject answer = QJsonDocument::fromJson(reply.body).object();
        // Creation is confirmed by 201 alone; even a 200 is treated as an error. Two entries in
        // `errors` with messages "A" and "B" give "Pyng API error: A, B", and without a usable
        // list the HTTP status is reported instead.
        if (reply.status != 201) {
            const QJsonArray errors = answer.value(QStringLiteral("errors")).toArray();
            if (errors.isEmpty())
                co_return PyngCreateIntentResponse::failed(QStringLiteral("Pyng API error: HTTP ") +
                                                           QString::number(reply.status));
            QStringList messages;
            for (const QJsonValue &error : errors)
                messages.append(textOrEmpty(error.toObject().value(QStringLiteral("message"))));
            co_return PyngCreateIntentResponse::failed(QStringLiteral("Pyng API error: ") +
                                                       messages.join(QStringLiteral(", ")));
        }
        const QJsonValue data = answer.value(QStringLiteral("data"));
        if (!data.isObject())
            co_return PyngCreateIntentResponse::failed(QStringLiteral("Pyng response missing data"));
        const QString qrCode = textOrEmpty(data.toObject().value(QStringLiteral("qrCode")));
        const QString intentId = textOrEmpty(data.toObject().value(QStringLiteral("paymentIntentId")));
        if (qrCode.isEmpty())
            co_return PyngCreateIntentResponse::failed(QStringLiteral("Pyng response missing qrCode"));
        // The id is as necessary as the QR code: pullTransactionStatus has no other key to ask by,
        // so a payment without it could not be followed.
        if (intentId.isEmpty())
            co_return PyngCreateIntentResponse::failed(
                QStringLiteral("Pyng response missing paymentIntentId"));
        co_return PyngCreateIntentResponse::succeeded(intentId, qrCode);
    } catch (const std::exception &e) {
        co_return PyngCreateIntentResponse::failed(QStringLiteral("Pyng request failed: ") +
                                                   QString::fromUtf8(e.what()));
    }
}

QCoro::Task<PyngTransactionStatusResponse>
PyngCheckoutClient::pullTransactionStatus(PyngStoreConfig config, QString paymentIntentId) {
    if (!config.isValid())
        co_return PyngTransactionStatusResponse::error();
    try {
        const QString base = m_addresses.checkout();
        const QByteArray authorization = co_await authenticate(config, base);
        QUrl url = WalletHttp::join(base, sitePath(config) + QStringLiteral("/transaction-status"));
        QUrlQuery query;
        // The value is encoded beforehand because QUrlQuery keeps a literal "+" as it is, which
        // many servers read as a space. An id "a+b" is sent as "a%2Bb".
        query.addQueryItem(QStringLiteral("paymentIntentId"),
                           QString::fromLatin1(formValue(paymentIntentId)));
        url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
        WalletHttp::Headers headers;
        headers.append({QByteArray("Authorization"), authorization});
        const WalletHttpReply reply = co_await m_http.get(url, headers);
        const QJsonDocument doc = QJsonDocument::fromJson(reply.body);
        const QJsonValue data = doc.object().value(QStringLiteral("data"));
        // All these cases give `ok` false, which callers can tell apart from a valid answer that
        // is merely unpaid.
        if (reply.status != 200 || !doc.isObject() || !data.isObject())
            co_return PyngTransactionStatusResponse::error();
        const QString status = textOrEmpty(data.toObject().value(QStringLiteral("transactionStatus")));
        // Only the exact text "Settled" counts as paid. "Pending" gives ok, not paid and no final
        // failure; "Declined" gives ok, not paid and a final failure.
        co_return PyngTransactionStatusResponse{true, status == QLatin1String("Settled"), status};
    } catch (const std::exception &e) {
        qCDebug(lcPyng).noquote() << "status query failed:" << e.what();
        co_return PyngTransactionStatusResponse::error();
    }
}

QCoro::Task<bool> PyngCheckoutClient::simulateTransactionStatus(PyngStoreConfig config,
                                                                QString paymentIntentId) {
    if (!config.isValid())
        co_return false;
    try {
        // Always the sandbox, even when checkout() would choose production, and the token is
        // fetched there as well.
        const QString base = m_addresses.sandbox;
        const QByteArray authorization = co_await authenticate(config, base);
        OrderedJson body = OrderedJson::object();
        body.insert(QStringLiteral("paymentIntentId"), paymentIntentId);
        body.insert(QStringLiteral("status"), QStringLiteral("Settled"));
        WalletHttp::Headers headers;
        headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
        headers.append({QByteArray("Authorization"), authorization});
        const WalletHttpReply reply =
            co_await m_http.post(WalletHttp::join(base, QStringLiteral("/checkout/sandbox-simulator/") +
                                                            WalletHttp::segment(*config.siteId) +
                                                            QStringLiteral("/transaction-status")),
                                 headers, body.toJson());
        // Only 204 counts as settled; the body of the answer is ignored.
        co_return reply.status == 204;
    } catch (const std::exception &e) {
        qCDebug(lcPyng).noquote() << "[PyngDirect] Simulate error:" << e.what();
        co_return false;
    }
}
