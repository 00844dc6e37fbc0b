/*
 * Runs a card payment through one fixed sequence, with the differences between terminals held in
 * provider classes. TerminalPayment::pay picks a provider, waits for it to be ready, works out the
 * charge, posts the transaction where needed, stores the row, starts the terminal and shows its
 * dialog. A provider carries state between these calls: ready() stores the terminal's state
 * object, which start() then uses, so the order matters. The charge is passed along and may be
 * changed by the backend's reply before it is stored and sent to the terminal.
 */
#include "TerminalPayment.h"

#include "AnzState.h"
#include "CartContext.h"
#include "CartState.h"
#include "CartSupport.h"
#include "CartTransactions.h"
#include "LinklyCloudState.h"
#include "OrderingAppState.h"
#include "SpiState.h"
#include "WindcaveState.h"
#include "l10n/LocalizedTexts.h"
#include "models/Transaction.h"
#include "models/WindcaveMeta.h"
#include "utils/json/EnumText.h"
#include "utils/json/JsonReader.h"
#include "utils/ui/UiServices.h"

#include <QPointer>

#include <memory>
#include <stdexcept>

// The members common to the terminal dialogs. The amount is the final one, after any fee from the
// backend's reply; providers that need more call this and add to the map.
QVariantMap TerminalProvider::dialogArguments(const QString &transactionId,
                                              const TerminalCharge &charge) const {
    QVariantMap arguments;
    arguments.insert(QStringLiteral("amount"), charge.amount);
    arguments.insert(QStringLiteral("transactionId"), transactionId);
    return arguments;
}

namespace {

// Arguments for the page shown when a terminal cannot be used.
QVariantMap unavailable(const QString &message) {
    QVariantMap arguments;
    arguments.insert(QStringLiteral("message"), message);
    return arguments;
}

// The card terminal on the local network ("payspi").
class SpiTerminal : public TerminalProvider {
public:
    // The method is read once, at construction, which pay does before its first wait. A later
    // change of the cart's selection does not alter the row of this payment.
    SpiTerminal(CartState &cart, CartContext &context)
        : m_context(context)
        , m_method(cart.paymentMethod().value_or(PaymentMethod::ASSEMBLYPAYMENT)) {}

    QCoro::Task<bool> ready() override {
        // The peer lookup is a callable that may be unset, which is treated like a terminal that
        // is not there. The log line below then shows status -1.
        m_spi = m_context.peers.spi ? m_context.peers.spi() : nullptr;
        const bool ready = m_spi && m_spi->ready();
        qCDebug(lcCart) << "Card terminal status" << (m_spi ? int(m_spi->status()) : -1) << "ready" << ready;
        if (!ready) {
            m_context.ui.showToast(LocalizedTexts::instance()->byKey(QStringLiteral("eftposUnpairedMessage")),
                                   ToastPosition::Bottom, 2000);
            m_context.ui.hideLoading();
        }
        co_return ready;
    }
    // The surcharge is added to what the customer pays. A percentage is held in hundredths of a
    // percent and the division drops the remainder: a total of 1050 with value 150 gives 157500 /
    // 10000 = 15, so the terminal asks for 1065. Another type is taken as a flat amount. Without a
    // surcharge row the column gets no value, rather than 0.
    TerminalCharge charge(qint64 total) override {
        std::optional<qint64> surcharge;
        if (const std::optional<AssemblyPaySurcharge> row = m_context.appState().assemblyPaySurcharge()) {
            surcharge = row->type == CardSurchargeType::PERCENTAGE ? total * row->value / 10000 : row->value;
        }
        return {total + surcharge.value_or(0), Value<qint64>::ofNullable(surcharge), {}};
    }
    QString backendMethod() const override { return enumName(m_method); }
    PaymentMethod rowMethod() const override { return m_method; }
    void describe(OrderedJson &body) const override {
        body.insert(QStringLiteral("cardType"), QStringLiteral("CREDIT"));
    }
    QCoro::Task<> start(QString transactionId, qint64 amount) override {
        m_spi->setElement(&m_context.ui);
        co_await m_spi->initiatePurchaseTx(transactionId, amount);
    }
    QString dialog() const override { return cart::kEftposDialog; }

private:
    CartContext &m_context;
    PaymentMethod m_method;
    QPointer<SpiState> m_spi;
};

// The ANZ terminal; its surcharge estimate is stored as the trade fee, not charged.
class AnzTerminal : public TerminalProvider {
public:
    explicit AnzTerminal(CartContext &context)
        : m_context(context) {}

    // Only the logged-in state counts as ready. Otherwise the overlay is taken down first, so that
    // it does not cover the page, and the answer false comes after the page has been awaited.
    QCoro::Task<bool> ready() override {
        m_anz = m_context.peers.anz ? m_context.peers.anz() : nullptr;
        if (m_anz && m_anz->connectionStatus() == AnzState::ANZConnectionStatus::loggedIn)
            co_return true;
        m_context.ui.hideLoading();
        co_await cart::showPaymentDialog(
            m_context.ui, cart::kUnavailablePage,
            unavailable(
                QStringLiteral("ANZ terminal is not ready. Please contact the counter for assistance")));
        co_return false;
    }
    // The amount stays at the total and the estimate goes into the trade fee: a total of 2000 with
    // a percentage value of 150 gives amount 2000 and trade fee 30. An unknown type or no
    // surcharge row gives a trade fee of 0.
    TerminalCharge charge(qint64 total) override {
        qint64 estimate = 0;
        if (const std::optional<AnzPosSurcharge> row = m_context.appState().anzPosSurcharge()) {
            if (row->type == QLatin1String("PERCENTAGE"))
                estimate = total * row->value / 10000;
            else if (row->type == QLatin1String("UNIT"))
                estimate = row->value;
        }
        m_estimate = estimate;
        return {total, {}, estimate};
    }
    QString backendMethod() const override { return QStringLiteral("ANZPOS"); }
    PaymentMethod rowMethod() const override { return PaymentMethod::CARD; }
    void describe(OrderedJson &body) const override {
        body.insert(QStringLiteral("cardType"), QStringLiteral("CREDIT"));
    }
    QCoro::Task<> start(QString, qint64 amount) override { co_await m_anz->startTransaction(double(amount)); }
    QString dialog() const override { return cart::kAnzDialog; }
    QVariantMap dialogArguments(const QString &transactionId, const TerminalCharge &charge) const override {
        QVariantMap arguments = TerminalProvider::dialogArguments(transactionId, charge);
        // The charge's own surcharge is empty for this terminal, so the dialog gets the estimate
        // remembered by charge().
        arguments.insert(QStringLiteral("surcharge"), m_estimate);
        return arguments;
    }

private:
    CartContext &m_context;
    QPointer<AnzState> m_anz;
    qint64 m_estimate = 0;
};

// The Windcave terminal: the backend starts and follows its transactions, and its trade fee
// comes back with the reply.
class WindcaveTerminal : public TerminalProvider {
public:
    WindcaveTerminal(CartState &cart, CartContext &context)
        : m_context(context)
        , m_method(cart.paymentMethod().value_or(PaymentMethod::WINDCAVE)) {}

    // A configured station id is the whole test here; the terminal itself is not contacted. A
    // missing state object reads as an empty id and so ends in the same toast.
    QCoro::Task<bool> ready() override {
        m_windcave = m_context.peers.windcave ? m_context.peers.windcave() : nullptr;
        m_stationId = m_windcave ? m_windcave->stationId().value_or(QString()) : QString();
        if (!m_stationId.isEmpty())
            co_return true;
        m_context.ui.showToast(QStringLiteral("Please Configure Station Id in EFTPOS Setting"),
                               ToastPosition::Bottom, 2000);
        m_context.ui.hideLoading();
        co_return false;
    }
    QString backendMethod() const override { return QStringLiteral("WINDCAVE"); }
    PaymentMethod rowMethod() const override { return m_method; }
    // Makes pay post the transaction even when offline, which start() relies on, since the
    // transaction it hands over is filled in by answered().
    bool followedByBackend() const override { return true; }
    void describe(OrderedJson &body) const override {
        body.insert(QStringLiteral("cardType"), QStringLiteral("DEBIT"));
        body.insert(QStringLiteral("stationId"), m_stationId);
    }
    // Adds the backend's fee to the charge before pay stores the row: a total of 2000 with a fee
    // of 35 becomes amount 2035 and surcharge 35. Without a fee the amount is unchanged and the
    // surcharge has no value.
    void answered(const QJsonObject &reply, const QString &transactionId, TerminalCharge &charge) override {
        // pay would fall back on its own id, but this terminal needs the backend's. Throwing here
        // happens before the row is inserted and before the terminal starts.
        if (cart::memberText(reply, QStringLiteral("transactionId")).isEmpty())
            throw JsonReadError(QStringLiteral("transactionId"),
                                QStringLiteral("missing from the Windcave reply"));
        m_transaction = Transaction::fromJson(JsonReader(reply, QStringLiteral("transaction")));
        charge.amount += m_transaction.tradeFee.value_or(0);
        charge.surcharge = Value<qint64>::ofNullable(m_transaction.tradeFee);
        // Status and uuid are set locally over whatever the reply held, so the transaction carries
        // the same id as the stored row.
        m_transaction.status = TransactionStatus::INITIATED;
        m_transaction.uuid = transactionId;
        if (reply.value(QStringLiteral("windcaveMeta")).isObject())
            m_meta = WindcaveMeta::fromJson(
                JsonReader(reply.value(QStringLiteral("windcaveMeta")), QStringLiteral("windcaveMeta")));
    }
    // The amount goes unused: the state receives the transaction read from the reply instead. The
    // metadata is passed on only if the reply had it.
    QCoro::Task<> start(QString transactionId, qint64) override {
        m_windcave->startTransaction(transactionId, &m_context.ui);
        m_windcave->setWindcaveTransaction(m_transaction);
        if (m_meta)
            m_windcave->setWindcaveMeta(*m_meta);
        co_return;
    }
    QString dialog() const override { return cart::kWindcaveDialog; }
    QVariantMap dialogArguments(const QString &transactionId, const TerminalCharge &charge) const override {
        QVariantMap arguments = TerminalProvider::dialogArguments(transactionId, charge);
        arguments.insert(QStringLiteral("flag"), false);
        return arguments;
    }

private:
    CartContext &m_context;
    PaymentMethod m_method;
    QPointer<WindcaveState> m_windcave;
    QString m_stationId;
    Transaction m_transaction;
    std::optional<WindcaveMeta> m_meta;
};

// Linkly Cloud: the terminal is reached through the cloud session, which must be paired.
class LinklyCloudTerminal : public TerminalProvider {
public:
    LinklyCloudTerminal(CartState &cart, CartContext &context)
        : m_cart(&cart)
        , m_context(context) {}

    QCoro::Task<bool> ready() override {
        m_linkly = m_context.peers.linklyCloud ? m_context.peers.linklyCloud() : nullptr;
        // A missing state object is treated as a programming error and throws, where the other
        // providers tell the customer and answer false.
        if (!m_linkly)
            throw std::logic_error("the cart has no Linkly Cloud state");
        // Local guarded pointers are used across the waits below. The local named cart does not
        // hide the namespace in cart::showPaymentDialog, because a name before :: is looked up
        // only among namespaces and types.
        QPointer<LinklyCloudState> linkly = m_linkly;
        QPointer<CartState> cart = m_cart;
        co_await linkly->initializeAsync();
        if (!cart)
            co_return false;
        if (!linkly->isPaired()) {
            m_context.ui.hideLoading();
            co_await cart::showPaymentDialog(
                m_context.ui, cart::kUnavailablePage,
                unavailable(
                    QStringLiteral("LinklyCloud is not paired. Please contact the counter for assistance")));
            co_return false;
        }
        co_await linkly->preparePurchaseTxn();
        // The cart may have gone during the preparation; false then makes pay stop before it
        // touches the cart.
        co_return bool(cart);
    }
    QString backendMethod() const override { return QStringLiteral("LINKLYCLOUD"); }
    PaymentMethod rowMethod() const override { return PaymentMethod::LINKLYCLOUD; }
    void describe(OrderedJson &body) const override {
        body.insert(QStringLiteral("cardType"), QStringLiteral("CREDIT"));
        body.insert(QStringLiteral("sessionId"), m_linkly->sessionId());
    }
    QCoro::Task<> start(QString transactionId, qint64 amount) override {
        // Only the transaction id is known at this stage, so the other members are passed empty.
        // This and the UI are set before the purchase begins.
        m_linkly->setLinklyCloudMeta(std::nullopt, transactionId, std::nullopt, std::nullopt);
        m_linkly->setElement(&m_context.ui);
        co_await m_linkly->purchase(amount, &m_context.ui);
    }
    QString dialog() const override { return cart::kLinklyDialog; }

private:
    QPointer<CartState> m_cart;
    CartContext &m_context;
    QPointer<LinklyCloudState> m_linkly;
};

// The switch has no default, so a compiler can warn when a new kind is not handled. The throw
// covers a value outside the enumeration.
std::unique_ptr<TerminalProvider> providerFor(TerminalKind kind, CartState &cart, CartContext &context) {
    switch (kind) {
    case TerminalKind::Spi:
        return std::make_unique<SpiTerminal>(cart, context);
    case TerminalKind::Anz:
        return std::make_unique<AnzTerminal>(context);
    case TerminalKind::Windcave:
        return std::make_unique<WindcaveTerminal>(cart, context);
    case TerminalKind::LinklyCloud:
        return std::make_unique<LinklyCloudTerminal>(cart, context);
    }
    throw std::logic_error("unknown card terminal");
}

} // namespace

// The provider lives in this coroutine's frame, so it lasts until the dialog has closed. After
// each wait the cart is checked before it is used again, since it may have been destroyed
// meanwhile.
QCoro::Task<> TerminalPayment::pay(TerminalKind kind) {
    QPointer<CartState> self(&m_cart);
    // Read before the first wait, so the payment stays tied to the order held when it began.
    const QString orderUuid = m_cart.heldOrderUuid();
    const std::unique_ptr<TerminalProvider> provider = providerFor(kind, m_cart, m_context);
    const bool ready = co_await provider->ready();
    if (!self || !ready)
        co_return;
    // This id is used when nothing is posted or when the reply names none; otherwise the backend's
    // id replaces it below.
    QString transactionId = cart::newUuid();
    const qint64 total = m_cart.cartTotal();
    TerminalCharge charge = provider->charge(total);
    // Offline, only a terminal followed by the backend posts its transaction. The body carries the
    // plain cart total, not the amount with surcharge.
    if (provider->followedByBackend() || !m_context.offline()) {
        OrderedJson body = m_transactions.body(orderUuid, provider->backendMethod(), total);
        provider->describe(body);
        const QJsonObject reply = co_await m_transactions.post(body);
        if (!self)
            co_return;
        if (const QString id = cart::memberText(reply, QStringLiteral("transactionId")); !id.isEmpty())
            transactionId = id;
        // Must come before the insert, because the provider may raise the amount and set the
        // surcharge that the row stores.
        provider->answered(reply, transactionId, charge);
    }
    // The row is written before the terminal starts, so a payment under way already has its
    // record. The last argument is true only for an offline payment that the backend does not
    // follow itself, the case that needs a sync job.
    m_transactions.insert(orderUuid, transactionId, charge.amount, charge.surcharge, charge.tradeFee,
                          provider->rowMethod(), !provider->followedByBackend() && m_context.offline());
    co_await provider->start(transactionId, charge.amount);
    if (!self)
        co_return;
    // The overlay stays up until the terminal has been started, then makes way for the dialog.
    m_context.ui.hideLoading();
    co_await cart::showPaymentDialog(m_context.ui, provider->dialog(),
                                     provider->dialogArguments(transactionId, charge));
}
