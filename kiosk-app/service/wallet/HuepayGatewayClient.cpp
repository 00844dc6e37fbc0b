/*
 * Creates a HuePay payment and asks for its status, each in two steps: authorize trades the
 * store's access code and secret for a token, then the real call carries it as a bearer header.
 * createPayment also signs its JSON body; the status query is a GET without body or signature.
 * Answers are judged in layers: HTTP status, then the gateway's own code, then the needed fields.
 * Failures in authorize and the HTTP layer travel as exceptions, which the two public calls turn
 * into response objects.
 */
#include "HuepayGatewayClient.h"

#include "models/JsonForms.h"
#include "utils/Constants.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcHuepay, "vornex.wallet.huepay")

namespace {

constexpr qint64 kExpirySeconds = 82800;

// Null and missing values both become empty text, so callers need only an isEmpty test to detect
// an absent field.
QString textOrEmpty(const QJsonValue &value) {
    return value.isNull() || value.isUndefined() ? QString() : jsonforms::textForm(value);
}

// The answer as an object; an empty object when it is not one.
QJsonObject parseObject(const QByteArray &body) {
    // Malformed JSON gives a null document, so it ends as an empty object too; its code then reads
    // as empty and isSuccessCode rejects it.
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    return doc.isObject() ? doc.object() : QJsonObject();
}

bool isSuccessCode(const QJsonObject &answer) {
    const QString code = textOrEmpty(answer.value(QStringLiteral("code")));
    return code == QLatin1String("00000000") || code == QLatin1String("0000");
}

QString messageOf(const QJsonObject &answer) {
    QString message = textOrEmpty(answer.value(QStringLiteral("msg")));
    if (message.isEmpty())
        message = textOrEmpty(answer.value(QStringLiteral("message")));
    return message;
}

// The text leaves as UTF-8 and the catch blocks read it back as UTF-8, so gateway messages in
// other scripts survive the trip.
[[noreturn]] void fail(const QString &message) {
    throw std::runtime_error(message.toStdString());
}

} // namespace

HuepayAddresses HuepayAddresses::fromConstants() {
    if (!Constants::isSet())
        return {};
    // An empty gateway is not rejected here. It shows at the first call: joined with "/authorize"
    // it has no scheme, WalletHttp throws, and createPayment answers with a failure.
    return {Constants::value(kGatewayKey).value_or(QString()),
            Constants::value(kNotificationKey).value_or(QString())};
}

// The network manager is used by reference and must outlive this client. The clock is passed in so
// that the expiry time can be computed from a chosen moment.
HuepayGatewayClient::HuepayGatewayClient(QNetworkAccessManager &network, HuepayAddresses addresses,
                                         std::chrono::milliseconds timeout, Clock now)
    : m_http(network, timeout)
    , m_addresses(std::move(addresses))
    , m_now(std::move(now)) {}

QString HuepayGatewayClient::expireTime(const QDateTime &now) {
    const QDateTime expiry = now.addSecs(kExpirySeconds);
    // The offset is that of the expiry, not of `now`, so the two may differ when a daylight saving
    // change lies between them. The sign is written separately because the division works on the
    // absolute value: -12600 seconds gives 210 minutes, then 3 and 30, written "-0330".
    const int offset = expiry.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return expiry.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + (offset < 0 ? u'-' : u'+') +
           QStringLiteral("%1%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

OrderedJson HuepayGatewayClient::buildPaymentRequest(qint64 amount, const QString &requestId,
                                                     const QString &productName,
                                                     const QString &transactionOrderId,
                                                     const QString &notificationUrl, const QDateTime &now) {
    OrderedJson method = OrderedJson::object();
    method.insert(QStringLiteral("methodType"), QStringLiteral("UNIONQRCODE"));
    OrderedJson product = OrderedJson::object();
    product.insert(QStringLiteral("name"), productName);
    OrderedJson products = OrderedJson::array();
    products.append(product);

    OrderedJson body = OrderedJson::object();
    body.insert(QStringLiteral("requestId"), requestId);
    body.insert(QStringLiteral("transactionOrderId"), transactionOrderId);
    // The amount is sent as decimal text without any scaling, so 1250 becomes "1250". The caller
    // must already pass it in the unit the gateway expects.
    body.insert(QStringLiteral("amount"), QString::number(amount));
    body.insert(QStringLiteral("currency"), QStringLiteral("AUD"));
    body.insert(QStringLiteral("customerBearFeeFlag"), QStringLiteral("N"));
    body.insert(QStringLiteral("notificationUrl"), notificationUrl);
    body.insert(QStringLiteral("expireTime"), expireTime(now));
    body.insert(QStringLiteral("paymentMethod"), method);
    body.insert(QStringLiteral("products"), products);
    return body;
}

// The secret is appended to the bytes, not to the JSON, so `body` must be the serialised text
// itself. One changed space or a different key order gives another signature.
QString HuepayGatewayClient::generateSignature(const QByteArray &body, const QString &secretKey) {
    return QString::fromLatin1(
        QCryptographicHash::hash(body + secretKey.toUtf8(), QCryptographicHash::Md5).toHex());
}

// The first non-empty key in list order wins, and `data` is consulted only when the top level has
// none of them. For example, an empty "status" beside "state": " paid " gives "PAID", whatever
// `data` says.
QString HuepayGatewayClient::extractPaymentStatusText(const QJsonObject &answer) {
    static const QStringList keys = {QStringLiteral("status"), QStringLiteral("transactionStatus"),
                                     QStringLiteral("paymentStatus"), QStringLiteral("result"),
                                     QStringLiteral("state")};
    const auto pick = [](const QJsonObject &object) {
        for (const QString &key : keys) {
            const QString text = textOrEmpty(object.value(key)).trimmed();
            if (!text.isEmpty())
                return text.toUpper();
        }
        return QString();
    };
    QString status = pick(answer);
    if (status.isEmpty() && answer.value(QStringLiteral("data")).isObject())
        status = pick(answer.value(QStringLiteral("data")).toObject());
    return status;
}

// Compares exactly, so it expects the trimmed, upper-case text from extractPaymentStatusText;
// "paid" would not match. Unknown and empty statuses count as not paid.
bool HuepayGatewayClient::isSuccessStatus(const QString &status) {
    static const QStringList paid = {QStringLiteral("SUCCEEDED"), QStringLiteral("SUCCEED"),
                                     QStringLiteral("SUCCESS"),   QStringLiteral("PAID"),
                                     QStringLiteral("APPROVED"),  QStringLiteral("COMPLETE_SUCCESS"),
                                     QStringLiteral("COMPLETED"), QStringLiteral("FINISHED")};
    return paid.contains(status);
}

// Throws on every failure and so must be awaited inside the caller's try block. The config
// reference stays valid across the suspension because the awaiting caller keeps its own copy in
// its coroutine frame.
QCoro::Task<QString> HuepayGatewayClient::authorize(const HuepayStoreConfig &config) {
    WalletHttp::Headers headers;
    headers.append({QByteArray("X-AccessCode"), config.accessCode.value_or(QString()).toUtf8()});
    headers.append({QByteArray("X-SecretKey"), config.secretKey.value_or(QString()).toUtf8()});
    const WalletHttpReply reply =
        co_await m_http.get(WalletHttp::join(m_addresses.gateway, QStringLiteral("/authorize")), headers);
    if (reply.status != 200)
        fail(QStringLiteral("Authorization failed: HTTP ") + QString::number(reply.status));
    const QJsonObject answer = parseObject(reply.body);
    // Stricter than isSuccessCode: the short form "0000" is not accepted for a token.
    if (textOrEmpty(answer.value(QStringLiteral("code"))) != QLatin1String("00000000")) {
        QString message = textOrEmpty(answer.value(QStringLiteral("msg")));
        if (message.isEmpty())
            message = QStringLiteral("Unknown error");
        fail(QStringLiteral("Authorization failed: ") + message);
    }
    // A `data` that is missing or not an object reads as an empty object, so that case also ends
    // in the empty token check.
    const QString token =
        textOrEmpty(answer.value(QStringLiteral("data")).toObject().value(QStringLiteral("token")));
    if (token.isEmpty())
        fail(QStringLiteral("No token in authorize response"));
    co_return token;
}

QCoro::Task<HuepayDirectResponse> HuepayGatewayClient::createPayment(qint64 amount, HuepayStoreConfig config,
                                                                     QString requestId, QString productName,
                                                                     QString transactionOrderId) {
    // Must stay ahead of the rest: the optional config members are dereferenced further down
    // without another test.
    if (!config.isValid())
        co_return HuepayDirectResponse::failed(QStringLiteral("HuePay configuration incomplete"));
    try {
        const QString token = co_await authorize(config);
        // Serialised once and kept, because the signature and the POST must use the same bytes.
        // Building it again would also read the clock again and could change expireTime.
        const QByteArray body = buildPaymentRequest(amount, requestId, productName, transactionOrderId,
                                                    m_addresses.notificationUrl, m_now())
                                    .toJson();
        const QByteArray signature = generateSignature(body, *config.secretKey).toLatin1();
        WalletHttp::Headers headers;
        headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
        headers.append({QByteArray("X-AccessCode"), config.accessCode->toUtf8()});
        headers.append({QByteArray("X-ClientId"), config.merchantId->toUtf8()});
        headers.append({QByteArray("Authorization"), QByteArray("Bearer ") + token.toUtf8()});
        headers.append({QByteArray("X-Signature"), signature});
        const WalletHttpReply reply = co_await m_http.post(
            WalletHttp::join(m_addresses.gateway, QStringLiteral("/api/acquire/payment/create")), headers,
            body);
        // Parsed before the HTTP status is tested, so that an error answer can still add its own
        // message, as in "HuePay API error: HTTP 400 - " followed by the text.
        const QJsonObject answer = parseObject(reply.body);
        if (reply.status != 200) {
            QString error = QStringLiteral("HuePay API error: HTTP ") + QString::number(reply.status);
            if (const QString message = messageOf(answer); !message.isEmpty())
                error += QStringLiteral(" - ") + message;
            co_return HuepayDirectResponse::failed(error);
        }
        if (!isSuccessCode(answer)) {
            QString message = messageOf(answer);
            if (message.isEmpty())
                message = QStringLiteral("Unknown error");
            co_return HuepayDirectResponse::failed(QStringLiteral("HuePay error: ") + message);
        }
        const QJsonValue data = answer.value(QStringLiteral("data"));
        if (!data.isObject())
            co_return HuepayDirectResponse::failed(QStringLiteral("HuePay response missing data"));
        const QJsonObject fields = data.toObject();
        // The address under nextAction is preferred and paymentUrl is the fallback. A missing
        // nextAction reads as an empty object and so leads to the fallback.
        QString payUrl =
            textOrEmpty(fields.value(QStringLiteral("nextAction")).toObject().value(QStringLiteral("url")));
        if (payUrl.isEmpty())
            payUrl = textOrEmpty(fields.value(QStringLiteral("paymentUrl")));
        if (payUrl.isEmpty())
            co_return HuepayDirectResponse::failed(QStringLiteral("HuePay response missing payUrl"));
        // An empty transaction id is still a success, unlike an empty payUrl. queryPaymentStatus
        // covers that case by asking with `fallbackId`.
        co_return HuepayDirectResponse::succeeded(textOrEmpty(fields.value(QStringLiteral("transactionId"))),
                                                  payUrl);
    } catch (const std::exception &e) {
        co_return HuepayDirectResponse::failed(QStringLiteral("HuePay request failed: ") +
                                               QString::fromUtf8(e.what()));
    }
}

QCoro::Task<HuepayPaymentStatusResponse> HuepayGatewayClient::queryPaymentStatus(HuepayStoreConfig config,
                                                                                 QString huepayTransactionId,
                                                                                 QString fallbackId) {
    // Without either id there is nothing to ask about, so no token is fetched.
    if (!config.isValid() || (huepayTransactionId.isEmpty() && fallbackId.isEmpty()))
        co_return HuepayPaymentStatusResponse::error();
    try {
        const QString token = co_await authorize(config);
        const QString id = huepayTransactionId.isEmpty() ? fallbackId : huepayTransactionId;
        WalletHttp::Headers headers;
        headers.append({QByteArray("X-AccessCode"), config.accessCode->toUtf8()});
        headers.append({QByteArray("X-ClientId"), config.merchantId->toUtf8()});
        headers.append({QByteArray("Authorization"), QByteArray("Bearer ") + token.toUtf8()});
        const WalletHttpReply reply = co_await m_http.get(
            WalletHttp::join(m_addresses.gateway, QStringLiteral("/api/acquire/payment/") +
                                                      WalletHttp::segment(id) + QStringLiteral("/get")),
            headers);
        const QJsonDocument doc = QJsonDocument::fromJson(reply.body);
        // The result has `ok` false, which also makes isFinalFailure false. A failed query
        // therefore never looks like a declined payment.
        if (reply.status != 200 || !doc.isObject() || !isSuccessCode(doc.object()))
            co_return HuepayPaymentStatusResponse::error();
        const QString status = extractPaymentStatusText(doc.object());
        // "PAID" gives ok and paid; "EXPIRED" gives ok, not paid and a final failure. An empty
        // status is ok but neither paid nor final, so the payment still counts as undecided.
        co_return HuepayPaymentStatusResponse{true, isSuccessStatus(status), status};
    } catch (const std::exception &e) {
        qCDebug(lcHuepay).noquote() << "status query failed:" << e.what();
        co_return HuepayPaymentStatusResponse::error();
    }
}
