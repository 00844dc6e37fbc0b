/*
 * Takes a wallet payment from the cart to an open QR dialog. pay() posts a transaction body, takes
 * the code or link from the reply, records the transaction and then shows the dialog. PYNG and
 * HUEPAY have a second route through their own services when the backend yields no code; the other
 * methods depend on the backend alone. The cart can disappear during a wait, so pay() checks it
 * after waiting and before it uses its members again.
 */
#include "QrCodePayment.h"

#include "CartContext.h"
#include "CartState.h"
#include "CartSupport.h"
#include "CartTransactions.h"
#include "OrderingAppState.h"
#include "service/wallet/HuepayDirectService.h"
#include "service/wallet/PyngDirectService.h"
#include "utils/Constants.h"
#include "utils/json/EnumText.h"
#include "utils/ui/UiServices.h"

#include <QPointer>

#include <stdexcept>

namespace {
// Used when the installation config names no scope of its own.
const QString kPyngScope = QStringLiteral("urn:pyng:checkout:qr:write urn:pyng:checkout:transaction:read");
} // namespace

// Gives nothing in production, or when the username, password or site id is missing. The scope
// alone is optional.
std::optional<PyngStoreConfig> QrCodePayment::_devSandboxPyngConfig() {
    if (Constants::whereAmI() == QLatin1String("prod"))
        return std::nullopt;
    const auto username = Constants::value(QStringLiteral("PYNG_SANDBOX_USERNAME"));
    const auto password = Constants::value(QStringLiteral("PYNG_SANDBOX_PASSWORD"));
    const auto siteId = Constants::value(QStringLiteral("PYNG_SANDBOX_SITE_ID"));
    if (!username || !password || !siteId)
        return std::nullopt;
    PyngStoreConfig config;
    config.username = username;
    config.password = password;
    config.siteId = siteId;
    config.scope = Constants::value(QStringLiteral("PYNG_SANDBOX_SCOPE")).value_or(kPyngScope);
    return config;
}

// Posts a CASH body to obtain a transaction id for a Pyng payment made directly. A failure is only
// logged and the given id is returned, so the payment can go on. The strings are taken by value
// because a reference could dangle once the coroutine is suspended.
QCoro::Task<QString> QrCodePayment::_ensurePyngFallbackTransactionRecord(QString orderUuid,
                                                                         QString transactionId) {
    try {
        OrderedJson body = m_transactions.body(orderUuid, QStringLiteral("CASH"), m_cart.cartTotal());
        if (m_context.offline())
            body.insert(QStringLiteral("generatedTransactionId"), transactionId);
        const QJsonObject reply = co_await m_transactions.post(body, true);
        const QString id = cart::memberText(reply, QStringLiteral("transactionId"));
        co_return id.isEmpty() ? transactionId : id;
    } catch (const std::exception &e) {
        qCWarning(lcCart).noquote() << "Pyng fallback transaction record failed:" << cart::errorText(e);
    }
    co_return transactionId;
}

QCoro::Task<> QrCodePayment::pay() {
    // Becomes null when the cart is destroyed, which is how the code after each wait can tell.
    QPointer<CartState> self(&m_cart);
    const PaymentMethod method = m_cart.m_paymentMethod.value_or(PaymentMethod::PAYONDELIVERY);
    const QString orderUuid = m_cart.heldOrderUuid();
    const bool isOffline = m_context.offline();
    QString transactionId = cart::newUuid();
    // Read once before the first wait, so the posted body, a direct payment and the recorded
    // transaction carry the same amount even if the cart changes meanwhile.
    const qint64 total = m_cart.cartTotal();
    OrderedJson body = m_transactions.body(orderUuid, enumName(method), total);
    // Offline, this generated id is the one that stays: it is sent with the body, and an id in the
    // reply is ignored. Online, the reply's id replaces it when there is one.
    if (isOffline)
        body.insert(QStringLiteral("generatedTransactionId"), transactionId);
    const StoreDetail *store = m_context.appState().storeDetail();

    QString payload;
    QVariantMap dialogArguments;
    QString dialog = cart::kQrDialog;
    if (method == PaymentMethod::PYNG) {
        const bool production = Constants::whereAmI() == QLatin1String("prod");
        std::optional<PyngStoreConfig> config = store ? store->pyngStoreConfig : std::nullopt;
        // The sandbox credential is tried only outside production and only when the store's own
        // config is absent or not valid.
        if (!(config && config->isValid()) && !production)
            config = _devSandboxPyngConfig();
        // Checked before anything is posted, so a missing config leaves no transaction behind. The
        // direct route below needs it too.
        if (!config || !config->isValid())
            throw std::runtime_error("Pyng store configuration is unavailable");
        QString paymentIntentId;
        try {
            const QJsonObject reply = co_await m_transactions.post(body, !production);
            if (!isOffline) {
                if (const QString id = cart::memberText(reply, QStringLiteral("transactionId"));
                    !id.isEmpty())
                    transactionId = id;
            }
            payload = cart::memberText(reply, QStringLiteral("qrCodeBase64"));
            paymentIntentId = cart::memberText(reply, QStringLiteral("paymentIntentId"));
            // Code and intent id are both required. Throwing inside the try treats an incomplete
            // reply like a failed post: an error in production, the direct route elsewhere.
            if (payload.isEmpty())
                throw std::runtime_error("Backend Pyng response missing qrCodeBase64");
            if (paymentIntentId.isEmpty())
                throw std::runtime_error("Backend Pyng response missing paymentIntentId");
        } catch (const std::exception &e) {
            if (production)
                throw;
            qCWarning(lcCart).noquote()
                << "Backend Pyng payment failed, creating it directly:" << cart::errorText(e);
            // Without this, a reply holding a code but no intent id would leave payload filled and
            // skip the direct route.
            payload.clear();
            paymentIntentId.clear();
        }
        if (!self)
            co_return;
        // The direct route stands outside the handler because C++ does not allow co_await inside a
        // catch block.
        if (payload.isEmpty()) {
            if (!m_context.peers.pyng)
                throw std::logic_error("the cart has no Pyng service");
            transactionId = co_await _ensurePyngFallbackTransactionRecord(orderUuid, transactionId);
            if (!self)
                co_return;
            // The order's id serves as reference only if no transaction id is left.
            const QString reference = transactionId.isEmpty() ? orderUuid : transactionId;
            const PyngCreateIntentResponse direct =
                co_await m_context.peers.pyng->createPaymentIntent(total, *config, reference);
            if (!self)
                co_return;
            // Success alone is not enough, since the dialog is given both the code and the intent
            // id.
            if (!direct.success || direct.qrCode.isEmpty() || direct.paymentIntentId.isEmpty())
                throw std::runtime_error(direct.error.isEmpty() ? std::string("Pyng direct payment failed")
                                                                : direct.error.toStdString());
            payload = direct.qrCode;
            paymentIntentId = direct.paymentIntentId;
        }
        dialog = cart::kPyngDialog;
        dialogArguments = {{QStringLiteral("qrCode"), payload},
                           {QStringLiteral("pyngConfig"), QVariant::fromValue(*config)},
                           {QStringLiteral("paymentIntentId"), paymentIntentId}};
    } else if (method == PaymentMethod::HUEPAY) {
        body.insert(QStringLiteral("sessionId"), cart::newUuid());
        // Nested objects are built from the inside out: txnReqestMeta holds huepayTxnMeta, which
        // holds paymentMethod, which holds methodType.
        OrderedJson methodType = OrderedJson::object();
        methodType.insert(QStringLiteral("methodType"), QStringLiteral("UNIONQRCODE"));
        OrderedJson huepayMeta = OrderedJson::object();
        huepayMeta.insert(QStringLiteral("paymentMethod"), methodType);
        OrderedJson requestMeta = OrderedJson::object();
        requestMeta.insert(QStringLiteral("huepayTxnMeta"), huepayMeta);
        body.insert(QStringLiteral("txnReqestMeta"), requestMeta);
        try {
            const QJsonObject reply = co_await m_transactions.post(body);
            if (!isOffline) {
                if (const QString id = cart::memberText(reply, QStringLiteral("transactionId"));
                    !id.isEmpty())
                    transactionId = id;
            }
            // The link in nextAction is preferred and payUrl is the second choice. A missing
            // nextAction reads as an empty object, so it simply gives no link.
            payload = cart::textOf(
                reply.value(QStringLiteral("nextAction")).toObject().value(QStringLiteral("url")));
            if (payload.isEmpty())
                payload = cart::memberText(reply, QStringLiteral("payUrl"));
        } catch (const std::exception &e) {
            // Unlike Pyng, a failed post is not rethrown in production; the direct route is tried
            // there as well.
            qCWarning(lcCart).noquote() << "Backend HuePay payment failed:" << cart::errorText(e);
            payload.clear();
        }
        if (!self)
            co_return;
        // Both stay invalid when the backend supplied the link, and are filled only on the direct
        // route.
        QVariant huepayConfig;
        QVariant huepayTransactionId;
        if (payload.isEmpty()) {
            // A missing store gives no config and throws just below, so store->name is read only
            // when there is a store.
            const std::optional<HuepayStoreConfig> config = store ? store->huepayStoreConfig : std::nullopt;
            if (!config || !config->isValid())
                throw std::runtime_error(
                    "HuePay payUrl missing and store HuePay configuration is unavailable");
            if (!m_context.peers.huepay)
                throw std::logic_error("the cart has no HuePay service");
            const QString requestId = cart::newUuid();
            const HuepayDirectResponse direct = co_await m_context.peers.huepay->createPayment(
                total, *config, requestId, store->name, transactionId);
            if (!self)
                co_return;
            if (!direct.success || direct.payUrl.isEmpty())
                throw std::runtime_error(direct.error.isEmpty() ? std::string("HuePay direct payment failed")
                                                                : direct.error.toStdString());
            payload = direct.payUrl;
            huepayConfig = QVariant::fromValue(*config);
            huepayTransactionId = direct.transactionId;
        }
        dialog = cart::kHuepayDialog;
        dialogArguments = {{QStringLiteral("payUrl"), payload},
                           {QStringLiteral("huepayConfig"), huepayConfig},
                           {QStringLiteral("huepayTransactionId"), huepayTransactionId}};
    } else {
        // There is no second route here: a failed post goes straight to the caller.
        const QJsonObject reply = co_await m_transactions.post(body);
        if (!self)
            co_return;
        if (!isOffline) {
            if (const QString id = cart::memberText(reply, QStringLiteral("transactionId")); !id.isEmpty())
                transactionId = id;
        }
        // The reply member depends on the wallet: payUrl for CHINAPAY and OMIPAY, payload for
        // MPAY, and qrCode for the rest, such as SUPERPAY.
        QString key = QStringLiteral("qrCode");
        if (method == PaymentMethod::CHINAPAY || method == PaymentMethod::OMIPAY)
            key = QStringLiteral("payUrl");
        else if (method == PaymentMethod::MPAY)
            key = QStringLiteral("payload");
        payload = cart::memberText(reply, key);
        dialogArguments = {{QStringLiteral("payload"), payload}};
    }
    // Only the last branch can arrive here empty, as the other two have already thrown. Stopping
    // now keeps a transaction without a code from being recorded.
    if (payload.isEmpty())
        throw std::runtime_error(
            (QStringLiteral("QR code payload missing for ") + EnumText<PaymentMethod>::text(method))
                .toStdString());

    // Recorded before the dialog opens, so the transaction is already there while the customer
    // pays.
    m_transactions.insert(orderUuid, transactionId, total, {}, {}, method, isOffline);
    qCInfo(lcCart).noquote() << "Init QR code transaction " + transactionId + ": $" + cart::dollars(total);
    m_context.ui.hideLoading();
    // Added for every dialog, and only now, when the final id is settled.
    dialogArguments.insert(QStringLiteral("transactionId"), transactionId);
    co_await cart::showPaymentDialog(m_context.ui, dialog, dialogArguments);
}
