/*
 * Holds the cart's lines, customer input and held order, and passes the order's flow on to helper
 * objects. A change to the lines goes through m_items and m_model together and then emits changed,
 * which makes QML read the totals again. The helpers work on this object's own members as friends,
 * so they share its order, totals and sent-line ids. Those ids let a held order grow: unsentLines
 * picks what is new, and markLinesSent records what has gone out.
 */
#include "CartState.h"

#include "AppRoot.h"
#include "CartOrderCreation.h"
#include "CartPayments.h"
#include "CartSupport.h"
#include "OrderCancellation.h"
#include "OrderCompletion.h"
#include "OrderingAppState.h"
#include "utils/ui/Navigator.h"
#include "utils/ui/UiServices.h"

#include <algorithm>
#include <stdexcept>

// The helpers get references to m_context and m_transactions. Members are built in the order the
// header declares them, so these two must stay declared above the helpers.
CartState::CartState(UiServices &ui, CartPeers peers, CartTimings timings, QObject *parent)
    : QObject(parent)
    , m_context(ui, std::move(peers), std::move(timings))
    , m_model(m_items)
    , m_transactions(m_context)
    , m_creation(std::make_unique<CartOrderCreation>(*this, m_context))
    , m_payments(std::make_unique<CartPayments>(*this, m_context, m_transactions))
    , m_completion(std::make_unique<OrderCompletion>(*this, m_context))
    , m_cancellation(std::make_unique<OrderCancellation>(*this, m_context)) {}

// Defined here because the unique_ptr members need the helpers' full types to delete them, and the
// header only forward-declares those.
CartState::~CartState() = default;

CartState *CartState::create(QQmlEngine *, QJSEngine *) {
    return AppRoot::qmlInstance(AppRoot::current()->cartState());
}

// Holds every dialog name declared in CartSupport.h, so a new payment dialog has to be added here
// as well.
QSet<QString> CartState::paymentDialogs() {
    return {cart::kEftposDialog, cart::kAnzDialog,    cart::kWindcaveDialog, cart::kLinklyDialog,
            cart::kQrDialog,     cart::kHuepayDialog, cart::kPyngDialog,     cart::kUnavailablePage};
}

// Throws rather than returning an empty id, so a payment cannot start without an order.
QString CartState::heldOrderUuid() const {
    if (!m_order)
        throw std::logic_error("the cart holds no order");
    return m_order->uuid;
}

// ---- lines and totals --------------------------------------------------------------------------

void CartState::setOrderType(OrderEnums::OrderType type) {
    // Every property except items shares this one signal, so each setter also makes bindings on
    // cartTotal recalculate. It is emitted even when the value stays the same.
    m_orderType = type;
    emit changed();
}

void CartState::updateNote(const QString &note) {
    // An empty text still counts as a set note: note() then holds an empty string, not nullopt.
    m_note = note;
    emit changed();
}

void CartState::updateFirstName(const QString &name) {
    m_firstname = name;
    emit changed();
}

void CartState::updateLastName(const QString &name) {
    m_lastname = name;
    emit changed();
}

void CartState::updatePaymentMethod(OrderEnums::PaymentMethod method) {
    m_paymentMethod = method;
    emit changed();
}

// Adds a new line each time, without merging: the same product added twice gives two lines, and
// cartTotalQuantity rises by two.
void CartState::addToCart(QList<OptionState> options, Product product, std::optional<QString> note,
                          const std::function<void()> &cartAnimationCallback) {
    CartItem item;
    item.product = std::move(product);
    item.options = std::move(options);
    item.note = std::move(note);
    // Screens address a line by its id, so every line has one from the start.
    item.createItemUuid();
    m_model.beginAppend();
    m_items.append(std::move(item));
    m_model.endAppend();
    // Runs before changed is emitted, so bindings on the totals have not been refreshed yet.
    if (cartAnimationCallback)
        cartAnimationCallback();
    emit changed();
}

void CartState::updateCartItem(int index, std::optional<QString> note, QList<OptionState> options,
                               Product product) {
    if (index < 0 || index >= m_items.size()) {
        qCWarning(lcCart) << "updateCartItem: no line at" << index;
        return;
    }
    CartItem item;
    item.product = std::move(product);
    item.options = std::move(options);
    item.note = std::move(note);
    // The replacement is a new CartItem with its own id, not the old line's, so ids kept from
    // before the edit no longer find it.
    item.createItemUuid();
    m_items[index] = std::move(item);
    m_model.rowChanged(index);
    emit changed();
}

void CartState::removeFromCart(int index) {
    if (index < 0 || index >= m_items.size()) {
        qCWarning(lcCart) << "removeFromCart: no line at" << index;
        return;
    }
    // The model is told before and after the removal, because attached views must learn of the row
    // change around the moment it happens.
    m_model.beginRemove(index);
    m_items.removeAt(index);
    m_model.endRemove();
    emit changed();
    if (m_items.isEmpty())
        m_context.ui.navigator().pop();
}

void CartState::emptyCart() {
    m_model.beginReset();
    m_items = {};
    m_model.endReset();
    m_note.reset();
    m_order.reset();
    m_paymentMethod.reset();
    m_surcharge = 0;
    m_customDiscount = 0;
    // These ids describe the order dropped above. Kept on, they would say nothing true about the
    // next order.
    m_sentLines.clear();
    emit changed();
}

qint64 CartState::cartTotal() {
    qint64 sum = 0;
    // as_const keeps the loop from detaching, and so copying, a list that is shared.
    for (const CartItem &item : std::as_const(m_items))
        sum += item.linePrice();
    return calculateTotalAmount(sum);
}

// Also stores the surcharge and discount it works out, so surcharge() and customDiscount() reflect
// the latest call. Both factors are rounded before multiplying: a sum of 1250 gives 13, a
// defaultSurcharge of 150 gives 2 and a defaultDiscount of 100 gives 1, so the surcharge is 26,
// the discount 13 and the result 1263.
qint64 CartState::calculateTotalAmount(qint64 sum) {
    // Without app state there are no settings to read, so the amounts already stored are used as
    // they are.
    if (!m_context.peers.appState)
        return sum + m_surcharge - m_customDiscount;
    const Setting &setting = m_context.peers.appState->setting();
    const qint64 wholeDollars = cart::nearest(double(sum) / 100.0);
    m_surcharge = wholeDollars * cart::nearest(double(setting.defaultSurcharge) / 100.0);
    // No setting means no discount, and a discount never takes the lines below zero.
    const qint64 discount = wholeDollars * cart::nearest(double(setting.defaultDiscount.value_or(0)) / 100.0);
    m_customDiscount = std::clamp<qint64>(discount, 0, sum);
    return sum + m_surcharge - m_customDiscount;
}

// Writes one entry per unit, not per line: a line with quantity 3 gives three entries, and one
// with quantity 0 gives none.
OrderedJson CartState::_buildSocketItems() const {
    OrderedJson items = OrderedJson::array();
    for (const CartItem &item : m_items) {
        for (int unit = 0; unit < item.quantity; ++unit)
            items.append(item.toSocketItem());
    }
    return items;
}

// With lines A and B marked sent and C added later, only C is returned. A line without an id
// cannot be looked up, so it counts as unsent.
QList<CartItem> CartState::unsentLines() const {
    QList<CartItem> lines;
    for (const CartItem &item : m_items) {
        if (!item.itemUuid || !m_sentLines.contains(*item.itemUuid))
            lines.append(item);
    }
    return lines;
}

// Marks every line now in the cart, so the unsent lines must be fetched before this call. Marking
// a line twice changes nothing, since the ids form a set.
void CartState::markLinesSent() {
    for (const CartItem &item : std::as_const(m_items)) {
        if (item.itemUuid)
            m_sentLines.insert(*item.itemUuid);
    }
}

// ---- the order's flow, handed to the helpers ----------------------------------------------------

QCoro::Task<> CartState::createOrder() {
    return m_creation->createOrder();
}

QCoro::Task<> CartState::onCardPay() {
    return m_payments->terminal().pay(TerminalKind::Spi);
}

QCoro::Task<> CartState::onAnzPay() {
    return m_payments->terminal().pay(TerminalKind::Anz);
}

QCoro::Task<> CartState::onWindcavePay() {
    return m_payments->terminal().pay(TerminalKind::Windcave);
}

QCoro::Task<> CartState::onLinklyCloudPay() {
    return m_payments->terminal().pay(TerminalKind::LinklyCloud);
}

QCoro::Task<> CartState::onQrCodePay() {
    return m_payments->qrCode().pay();
}

QCoro::Task<> CartState::onPayLater() {
    return m_payments->payLater();
}

std::optional<PyngStoreConfig> CartState::_devSandboxPyngConfig() {
    return QrCodePayment::_devSandboxPyngConfig();
}

QCoro::Task<> CartState::handleSpiOrderPay(QString transactionId, PaymentMethod method,
                                           std::optional<QString> receipt) {
    return m_completion->handleSpiOrderPay(std::move(transactionId), method, std::move(receipt));
}

// Shares the completion path of handleSpiOrderPay, with the method fixed to ANZPOS.
QCoro::Task<> CartState::handleAnzPay(QString transactionId, std::optional<QString> receipt) {
    return m_completion->handleSpiOrderPay(std::move(transactionId), PaymentMethod::ANZPOS,
                                           std::move(receipt));
}

QCoro::Task<> CartState::handleQrcodePay(QString transactionId, bool forceOverrideAsPaid) {
    return m_completion->handleQrcodePay(std::move(transactionId), forceOverrideAsPaid);
}

QCoro::Task<> CartState::cancelOrder() {
    return m_cancellation->cancelOrder();
}
