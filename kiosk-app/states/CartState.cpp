#include "CartState.h"

#include "AnzState.h"
#include "AppRoot.h"
#include "LinklyCloudState.h"
#include "OrderingAppState.h"
#include "SpiState.h"
#include "WindcaveState.h"
#include "db/AppDatabase.h"
#include "l10n/LocalizedTexts.h"
#include "service/Services.h"
#include "service/socket/SocketClientService.h"
#include "service/wallet/HuepayDirectService.h"
#include "service/wallet/PyngDirectService.h"
#include "states/RouteArguments.h"
#include "utils/Constants.h"
#include "utils/Task.h"
#include "utils/json/EnumText.h"
#include "utils/json/JsonReader.h"
#include "utils/ui/Dialogs.h"
#include "utils/ui/Navigator.h"
#include "utils/ui/UiServices.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QLoggingCategory>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcCart, "vornex.cart")

namespace {
const QString kEftposDialog = QStringLiteral("EftposPaymentConfirmDialog");
const QString kAnzDialog = QStringLiteral("AnzTransactionDialog");
const QString kWindcaveDialog = QStringLiteral("WindcavePaymentDialog");
const QString kLinklyDialog = QStringLiteral("LinklyCloudTXDialog");
const QString kQrDialog = QStringLiteral("QrCodePayDialog");
const QString kHuepayDialog = QStringLiteral("HuepayQrCodePayDialog");
const QString kPyngDialog = QStringLiteral("PyngQrCodePayDialog");
const QString kUnavailablePage = QStringLiteral("PaymentUnavailablePage");

const QString kPyngScope = QStringLiteral("urn:pyng:checkout:qr:write urn:pyng:checkout:transaction:read");

QString newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString dollars(qint64 cents) {
    return QString::number(double(cents) / 100.0);
}

// Whole number nearest to x, halves away from zero.
qint64 nearest(double x) {
    return std::llround(x);
}

QString textOf(const QJsonValue &value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

// A reply member as text, empty when it is absent or null.
QString memberText(const QJsonObject &object, const QString &key) {
    return textOf(object.value(key));
}

QString errorText(const std::exception &e) {
    if (const auto *api = dynamic_cast<const ApiError *>(&e))
        return api->message();
    return QString::fromUtf8(e.what());
}

// Resets a flag when the scope ends, also when a coroutine ends by throwing.
class FlagGuard {
public:
    explicit FlagGuard(bool &flag)
        : m_flag(flag) {
        m_flag = true;
    }
    ~FlagGuard() { m_flag = false; }
    FlagGuard(const FlagGuard &) = delete;
    FlagGuard &operator=(const FlagGuard &) = delete;

private:
    bool &m_flag;
};

RequestOptions jsonBody(const OrderedJson &body, bool suppressErrorToast = false) {
    RequestOptions options;
    options.payload = body.toJson();
    options.suppressErrorToast = suppressErrorToast;
    return options;
}
} // namespace

CartState::CartState(UiServices &ui, CartPeers peers, CartTimings timings, QObject *parent)
    : QObject(parent)
    , m_ui(ui)
    , m_peers(std::move(peers))
    , m_timings(std::move(timings))
    , m_model(m_items) {}

CartState::~CartState() = default;

CartState *CartState::create(QQmlEngine *, QJSEngine *) {
    return AppRoot::qmlInstance(AppRoot::current()->cartState());
}

QSet<QString> CartState::paymentDialogs() {
    return {kEftposDialog, kAnzDialog,    kWindcaveDialog, kLinklyDialog,
            kQrDialog,     kHuepayDialog, kPyngDialog,     kUnavailablePage};
}

// ---- peers -------------------------------------------------------------------------------------

OrderingAppState &CartState::appState() const {
    if (!m_peers.appState)
        throw std::logic_error("the cart has no application state");
    return *m_peers.appState;
}

AppDatabase &CartState::database() const {
    AppDatabase *db = m_peers.database ? m_peers.database() : nullptr;
    if (!db)
        throw std::logic_error("the cart has no database");
    return *db;
}

Services &CartState::services() const {
    if (!m_peers.services)
        throw std::logic_error("the cart has no backend client");
    return *m_peers.services;
}

QString CartState::storeId() const {
    const StoreDetail *store = appState().storeDetail();
    if (!store)
        throw std::logic_error("the store profile has not loaded");
    return store->id;
}

QString CartState::heldOrderUuid() const {
    if (!m_order)
        throw std::logic_error("the cart holds no order");
    return m_order->uuid;
}

bool CartState::offline() const {
    return appState().setting().offlineMode;
}

// ---- lines and totals --------------------------------------------------------------------------

void CartState::setOrderType(OrderEnums::OrderType type) {
    m_orderType = type;
    emit changed();
}

void CartState::updateNote(const QString &note) {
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

void CartState::addToCart(QList<OptionState> options, Product product, std::optional<QString> note,
                          const std::function<void()> &cartAnimationCallback) {
    CartItem item;
    item.product = std::move(product);
    item.options = std::move(options);
    item.note = std::move(note);
    m_model.beginAppend();
    m_items.append(std::move(item));
    m_model.endAppend();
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
    m_items[index] = std::move(item);
    m_model.rowChanged(index);
    emit changed();
}

void CartState::removeFromCart(int index) {
    if (index < 0 || index >= m_items.size()) {
        qCWarning(lcCart) << "removeFromCart: no line at" << index;
        return;
    }
    m_model.beginRemove(index);
    m_items.removeAt(index);
    m_model.endRemove();
    emit changed();
    if (m_items.isEmpty())
        m_ui.navigator().pop();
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
    m_sentLines.clear();
    emit changed();
}

qint64 CartState::cartTotal() {
    qint64 sum = 0;
    for (const CartItem &item : std::as_const(m_items))
        sum += item.linePrice();
    return calculateTotalAmount(sum);
}

qint64 CartState::calculateTotalAmount(qint64 sum) {
    if (!m_peers.appState)
        return sum + m_surcharge - m_customDiscount;
    const Setting &setting = m_peers.appState->setting();
    const qint64 wholeDollars = nearest(double(sum) / 100.0);
    m_surcharge = wholeDollars * nearest(double(setting.defaultSurcharge) / 100.0);
    // No setting means no discount, and a discount never takes the lines below zero.
    const qint64 discount = wholeDollars * nearest(double(setting.defaultDiscount.value_or(0)) / 100.0);
    m_customDiscount = std::clamp<qint64>(discount, 0, sum);
    return sum + m_surcharge - m_customDiscount;
}

OrderedJson CartState::_buildSocketItems() const {
    OrderedJson items = OrderedJson::array();
    for (const CartItem &item : m_items) {
        for (int unit = 0; unit < item.quantity; ++unit)
            items.append(item.toSocketItem());
    }
    return items;
}

QList<CartItem> CartState::unsentLines() const {
    QList<CartItem> lines;
    for (const CartItem &item : m_items) {
        if (!item.itemUuid || !m_sentLines.contains(*item.itemUuid))
            lines.append(item);
    }
    return lines;
}

void CartState::markLinesSent() {
    for (const CartItem &item : std::as_const(m_items)) {
        if (item.itemUuid)
            m_sentLines.insert(*item.itemUuid);
    }
}

// ---- order creation ----------------------------------------------------------------------------

void CartState::assignTableWhenNeeded() {
    OrderingAppState &state = appState();
    if (m_orderType != OrderType::DINEIN || state.setting().table)
        return;
    const StoreDetail *store = state.storeDetail();
    if (!store || store->tables.isEmpty())
        return;
    // The largest sort order wins; between equals the first in the store's list.
    const StoreTable *chosen = &store->tables.first();
    for (const StoreTable &table : store->tables) {
        if (table.sortOrder > chosen->sortOrder)
            chosen = &table;
    }
    state.assignTable(*chosen);
}

QCoro::Task<> CartState::createOrder() {
    if (m_creatingOrder) {
        qCWarning(lcCart) << "createOrder: an order is being created already";
        co_return;
    }
    // The cart page never submits without a method; an order must not fall through to pay later.
    if (!m_paymentMethod)
        throw std::logic_error("no payment method chosen");
    FlagGuard busy(m_creatingOrder);
    QPointer<CartState> self(this);
    try {
        assignTableWhenNeeded();
        const QString store = storeId();
        const QString localId = newUuid();
        for (CartItem &item : m_items)
            item.createItemUuid();
        if (!m_order)
            co_await createNewOrder(store, localId);
        else
            co_await addToHeldOrder(store);
        if (!self)
            co_return;
        markLinesSent();
        m_ui.showLoading();
        detach(runPayHandler(*m_paymentMethod), "pay handler");
        if (self && offline())
            appState().addOrderNumber();
    } catch (const std::exception &e) {
        qCCritical(lcCart).noquote() << "Attempt to create/modify order failed " + errorText(e);
        // A backend reply with an error status was toasted by the client; anything else is
        // toasted here so the customer is never left without a word.
        const auto *api = dynamic_cast<const ApiError *>(&e);
        if (self && !(api && api->hasResponse()))
            m_ui.showToast(errorText(e), ToastPosition::Bottom, 3000);
        throw;
    }
}

QCoro::Task<> CartState::createNewOrder(const QString &store, const QString &localId) {
    QPointer<CartState> self(this);
    const Setting setting = appState().setting();
    const qint64 total = cartTotal();

    const QString firstname = setting.inputUserName ? m_firstname.value_or(QString()) : QString();
    const QString lastname = setting.inputUserName ? m_lastname.value_or(QString()) : QString();
    TakeAwayDetail takeaway;
    takeaway.customerLastName = lastname;
    takeaway.customerName = firstname;
    takeaway.phone = QString();
    takeaway.pickUpTime = m_timings.now().toMSecsSinceEpoch() + 60000;
    takeaway.deliveryProvider = QStringLiteral("GUEST");
    m_takeawayDetail = takeaway;

    std::optional<Order> created;
    if (!setting.offlineMode) {
        OrderedJson items = OrderedJson::array();
        for (const CartItem &item : std::as_const(m_items))
            items.append(item.toJson());
        OrderedJson body = OrderedJson::object();
        body.insert(QStringLiteral("storeId"), store);
        body.insert(QStringLiteral("type"), enumName(m_orderType));
        body.insert(QStringLiteral("items"), std::move(items));
        body.insert(QStringLiteral("note"), m_note.value_or(QString()));
        body.insert(QStringLiteral("orderClient"), kOrderClient);
        body.insert(QStringLiteral("app"), QStringLiteral("MOBREL"));
        body.insert(QStringLiteral("dineInDetail"),
                    setting.table ? setting.table->toJsonforOrder() : OrderedJson());
        body.insert(QStringLiteral("firstname"), firstname);
        body.insert(QStringLiteral("lastname"), lastname);
        body.insert(QStringLiteral("takeawayDetail"), takeaway.toJson());
        body.insert(QStringLiteral("surcharge"), m_surcharge);
        body.insert(QStringLiteral("customDiscount"), m_customDiscount);
        const QString orderPath =
            Services::path({QStringLiteral("store"), QStringLiteral("v2"), store, QStringLiteral("order")});
        const RequestOptions options = jsonBody(body);
        const QJsonObject reply = co_await services().requestObject(HttpMethod::Post, orderPath, options);
        created = Order::fromApiJson(JsonReader(reply, QStringLiteral("order")));
        if (!self)
            co_return;
        // Held at once, so a failure further on leaves the backend's order with the cart.
        m_order = created;
        if (setting.standaloneMode) {
            OrderedJson accept = OrderedJson::object();
            accept.insert(QStringLiteral("action"), QStringLiteral("ACCEPT"));
            const QString statusPath =
                Services::path({QStringLiteral("store"), QStringLiteral("v2"), store, QStringLiteral("order"),
                                created->uuid, QStringLiteral("status")});
            const RequestOptions acceptOptions = jsonBody(accept);
            co_await services().asyncRequest(HttpMethod::Put, statusPath, acceptOptions);
            if (!self)
                co_return;
        }
    }

    const QString orderId = created ? created->uuid : localId;
    const int orderNumber = created ? created->orderNumber : appState().orderNumber();
    qCInfo(lcCart).noquote() << "Create order UUID:" + orderId + " NO." + QString::number(orderNumber);

    QString tableCode = QStringLiteral("NA");
    QString tableId = QStringLiteral("NA");
    if (m_orderType != OrderType::TAKEAWAY) {
        const std::optional<QString> code =
            created ? created->tableCode
                    : (setting.table ? std::optional(setting.table->code) : std::nullopt);
        if (code && !code->isEmpty())
            tableCode = *code;
        if (setting.table && !setting.table->id.isEmpty())
            tableId = setting.table->id;
    }

    QList<OrderItemsCompanion> rows;
    for (const CartItem &item : std::as_const(m_items))
        rows.append(item.toOrderItem(orderId));
    OrdersCompanion order = OrdersCompanion::insert(
        orderId, orderNumber, m_orderType, m_timings.now(), total, total, PaymentStatus::UNPAID, total / 11,
        OrderStatus::PROCESSING, store,
        Value<QString>::ofNullable(m_note && !m_note->isEmpty() ? m_note : std::nullopt), {}, {},
        QString::fromUtf8(takeaway.toJson().toJson()), tableCode, {}, tableId);
    order.refundableAmount = total;
    const Order stored = database().insertOrder(order, rows, setting.offlineMode);
    if (setting.offlineMode)
        m_order = stored;
}

QCoro::Task<> CartState::addToHeldOrder(const QString &store) {
    QPointer<CartState> self(this);
    const Order held = *m_order;
    const QList<CartItem> lines = unsentLines();
    if (lines.isEmpty()) {
        // Nothing new since the last submit: only the payment is tried again.
        qCInfo(lcCart).noquote() << "Modify order " + held.uuid + ": no new lines";
        co_return;
    }
    OrderedJson items = OrderedJson::array();
    for (const CartItem &item : lines)
        items.append(item.toJson());
    OrderedJson meta = OrderedJson::object();
    meta.insert(QStringLiteral("action"), QStringLiteral("INSERT"));
    meta.insert(QStringLiteral("items"), items);
    OrderedJson event = OrderedJson::object();
    event.insert(QStringLiteral("printed"), QStringLiteral("false"));
    event.insert(QStringLiteral("itemsMeta"), OrderedJson::array().append(meta));

    if (appState().shouldUseSocketMode()) {
        if (held.paymentStatus != PaymentStatus::UNPAID)
            throw std::runtime_error("Only unpaid kiosk orders can be modified in socket mode.");
        if (!m_peers.socket)
            throw std::logic_error("the cart has no station link");
        const Setting &setting = appState().setting();
        const QString tableId = setting.table ? setting.table->id : held.tableId.value_or(QString());
        const QString note = m_note ? *m_note : held.clientNote.value_or(QString());
        co_await m_peers.socket->sendUpdateOrder(event, meta, note, held, tableId);
        if (!self)
            co_return;
    } else {
        OrderedJson body = OrderedJson::object();
        body.insert(QStringLiteral("newOrderItems"), items);
        body.insert(QStringLiteral("itemsModificationEvent"), event);
        const QString orderPath = Services::path(
            {QStringLiteral("store"), QStringLiteral("v1"), store, QStringLiteral("order"), held.uuid});
        const RequestOptions options = jsonBody(body);
        const QJsonObject reply = co_await services().requestObject(HttpMethod::Put, orderPath, options);
        Order updated = Order::fromApiJson(JsonReader(reply, QStringLiteral("order")));
        if (!self)
            co_return;
        m_order = std::move(updated);
    }
    qCInfo(lcCart).noquote() << "Modify order " + held.uuid;
}

// ---- payment dispatch --------------------------------------------------------------------------

QCoro::Task<> CartState::runPayHandler(PaymentMethod method) {
    QPointer<CartState> self(this);
    try {
        switch (method) {
        case PaymentMethod::ASSEMBLYPAYMENT:
            co_await onCardPay();
            break;
        case PaymentMethod::CHINAPAY:
        case PaymentMethod::SUPERPAY:
        case PaymentMethod::OMIPAY:
        case PaymentMethod::MPAY:
        case PaymentMethod::PYNG:
        case PaymentMethod::HUEPAY:
            co_await onQrCodePay();
            break;
        case PaymentMethod::WINDCAVE:
            co_await onWindcavePay();
            break;
        case PaymentMethod::ANZPOS:
            co_await onAnzPay();
            break;
        case PaymentMethod::LINKLYCLOUD:
            co_await onLinklyCloudPay();
            break;
        default:
            co_await onPayLater();
            break;
        }
    } catch (const std::exception &e) {
        qCWarning(lcCart).noquote() << "Payment of" << EnumText<PaymentMethod>::text(method)
                                    << "failed:" << errorText(e);
        if (self) {
            // The cart and its order stay, so the customer can try again.
            m_ui.hideLoading();
            const auto *api = dynamic_cast<const ApiError *>(&e);
            if (!(api && api->hasResponse()))
                m_ui.showToast(errorText(e), ToastPosition::Bottom, 3000);
        }
    }
    if (self)
        emit payHandlerEnded();
}

OrderedJson CartState::transactionBody(const QString &orderUuid, const QString &method, qint64 amount,
                                       const QString &device) const {
    OrderedJson body = OrderedJson::object();
    body.insert(QStringLiteral("storeId"), storeId());
    body.insert(QStringLiteral("paymentMethod"), method);
    body.insert(QStringLiteral("orderId"), orderUuid);
    body.insert(QStringLiteral("currency"), QStringLiteral("AUD"));
    body.insert(QStringLiteral("amount"), amount);
    body.insert(QStringLiteral("device"), device);
    return body;
}

QCoro::Task<QJsonObject> CartState::postTransaction(OrderedJson body, bool suppressErrorToast) {
    const QString path = Services::path(
        {QStringLiteral("store"), QStringLiteral("v2"), storeId(), QStringLiteral("transaction")});
    const RequestOptions options = jsonBody(body, suppressErrorToast);
    const QJsonObject reply = co_await services().requestObject(HttpMethod::Post, path, options);
    co_return reply;
}

void CartState::insertTransaction(const QString &orderUuid, const QString &uuid, qint64 amount,
                                  Value<qint64> surcharge, Value<qint64> tradeFee, PaymentMethod method,
                                  bool withSyncJob) {
    TransactionsCompanion row;
    row.uuid = uuid;
    row.orderId = orderUuid;
    row.createdAt = m_timings.now();
    row.amount = amount;
    row.surcharge = std::move(surcharge);
    row.tradeFee = std::move(tradeFee);
    row.method = method;
    row.status = TransactionStatus::INITIATED;
    row.currency = Currency::AUD;
    database().insertTransaction(row, withSyncJob);
}

QCoro::Task<> CartState::showPaymentDialog(QString name, QVariantMap arguments) {
    DialogOptions options;
    options.dismissible = false;
    // Waits for the dialog's own "closed" signal rather than through Dialogs::show, whose
    // awaiter releases its shared state twice when built with g++ 12.
    QPointer<Dialogs> dialogs(&m_ui.dialogs());
    const int id = dialogs->open(name, arguments, options);
    while (id != 0 && dialogs) {
        auto closed = qCoro(dialogs.data(), &Dialogs::closed);
        const std::tuple<int, QVariant> result = co_await closed;
        if (std::get<0>(result) == id)
            break;
    }
}

QCoro::Task<> CartState::onCardPay() {
    QPointer<CartState> self(this);
    const QString orderUuid = heldOrderUuid();
    QString transactionId = newUuid();
    SpiState *spi = m_peers.spi ? m_peers.spi() : nullptr;
    const bool ready = spi && spi->ready();
    qCDebug(lcCart) << "Card terminal status" << (spi ? int(spi->status()) : -1) << "ready" << ready;
    if (!ready) {
        m_ui.showToast(LocalizedTexts::instance()->byKey(QStringLiteral("eftposUnpairedMessage")),
                       ToastPosition::Bottom, 2000);
        m_ui.hideLoading();
        co_return;
    }
    const PaymentMethod method = m_paymentMethod.value_or(PaymentMethod::ASSEMBLYPAYMENT);
    const qint64 total = cartTotal();
    std::optional<qint64> surcharge;
    if (const std::optional<AssemblyPaySurcharge> row = appState().assemblyPaySurcharge()) {
        surcharge = row->type == CardSurchargeType::PERCENTAGE ? total * row->value / 10000 : row->value;
    }
    const qint64 amount = total + surcharge.value_or(0);
    if (!offline()) {
        OrderedJson body = transactionBody(orderUuid, enumName(method), total);
        body.insert(QStringLiteral("cardType"), QStringLiteral("CREDIT"));
        const QJsonObject reply = co_await postTransaction(body);
        if (!self)
            co_return;
        if (const QString id = memberText(reply, QStringLiteral("transactionId")); !id.isEmpty())
            transactionId = id;
    }
    insertTransaction(orderUuid, transactionId, amount, Value<qint64>::ofNullable(surcharge), {}, method,
                      offline());
    spi->setElement(&m_ui);
    co_await spi->initiatePurchaseTx(transactionId, amount);
    if (!self)
        co_return;
    m_ui.hideLoading();
    QVariantMap arguments;
    arguments.insert(QStringLiteral("amount"), amount);
    arguments.insert(QStringLiteral("transactionId"), transactionId);
    co_await showPaymentDialog(kEftposDialog, arguments);
}

QCoro::Task<> CartState::onAnzPay() {
    QPointer<CartState> self(this);
    const QString orderUuid = heldOrderUuid();
    QString transactionId = newUuid();
    AnzState *anz = m_peers.anz ? m_peers.anz() : nullptr;
    if (!anz || anz->connectionStatus() != AnzState::ANZConnectionStatus::loggedIn) {
        m_ui.hideLoading();
        QVariantMap arguments;
        arguments.insert(
            QStringLiteral("message"),
            QStringLiteral("ANZ terminal is not ready. Please contact the counter for assistance"));
        co_await showPaymentDialog(kUnavailablePage, arguments);
        co_return;
    }
    const qint64 total = cartTotal();
    qint64 estimate = 0;
    if (const std::optional<AnzPosSurcharge> row = appState().anzPosSurcharge()) {
        if (row->type == QLatin1String("PERCENTAGE"))
            estimate = total * row->value / 10000;
        else if (row->type == QLatin1String("UNIT"))
            estimate = row->value;
    }
    if (!offline()) {
        OrderedJson body = transactionBody(orderUuid, QStringLiteral("ANZPOS"), total);
        body.insert(QStringLiteral("cardType"), QStringLiteral("CREDIT"));
        const QJsonObject reply = co_await postTransaction(body);
        if (!self)
            co_return;
        if (const QString id = memberText(reply, QStringLiteral("transactionId")); !id.isEmpty())
            transactionId = id;
    }
    insertTransaction(orderUuid, transactionId, total, {}, estimate, PaymentMethod::CARD, offline());
    co_await anz->startTransaction(double(total));
    if (!self)
        co_return;
    m_ui.hideLoading();
    QVariantMap arguments;
    arguments.insert(QStringLiteral("amount"), total);
    arguments.insert(QStringLiteral("transactionId"), transactionId);
    arguments.insert(QStringLiteral("surcharge"), estimate);
    co_await showPaymentDialog(kAnzDialog, arguments);
}

QCoro::Task<> CartState::onWindcavePay() {
    QPointer<CartState> self(this);
    const QString orderUuid = heldOrderUuid();
    WindcaveState *windcave = m_peers.windcave ? m_peers.windcave() : nullptr;
    const QString stationId = windcave ? windcave->stationId().value_or(QString()) : QString();
    if (stationId.isEmpty()) {
        m_ui.showToast(QStringLiteral("Please Configure Station Id in EFTPOS Setting"), ToastPosition::Bottom,
                       2000);
        m_ui.hideLoading();
        co_return;
    }
    const PaymentMethod method = m_paymentMethod.value_or(PaymentMethod::WINDCAVE);
    const qint64 total = cartTotal();
    OrderedJson body = transactionBody(orderUuid, QStringLiteral("WINDCAVE"), total);
    body.insert(QStringLiteral("cardType"), QStringLiteral("DEBIT"));
    body.insert(QStringLiteral("stationId"), stationId);
    const QJsonObject reply = co_await postTransaction(body);
    if (!self)
        co_return;
    const QString transactionId = memberText(reply, QStringLiteral("transactionId"));
    if (transactionId.isEmpty())
        throw JsonReadError(QStringLiteral("transactionId"),
                            QStringLiteral("missing from the Windcave reply"));
    Transaction transaction = Transaction::fromJson(JsonReader(reply, QStringLiteral("transaction")));
    const qint64 amount = total + transaction.tradeFee.value_or(0);
    transaction.status = TransactionStatus::INITIATED;
    transaction.uuid = transactionId;
    windcave->startTransaction(transactionId, &m_ui);
    windcave->setWindcaveTransaction(transaction);
    if (reply.value(QStringLiteral("windcaveMeta")).isObject())
        windcave->setWindcaveMeta(WindcaveMeta::fromJson(
            JsonReader(reply.value(QStringLiteral("windcaveMeta")), QStringLiteral("windcaveMeta"))));
    // Windcave transactions are followed on the backend, so no sync job is queued for them.
    insertTransaction(orderUuid, transactionId, amount, Value<qint64>::ofNullable(transaction.tradeFee), {},
                      method, false);
    m_ui.hideLoading();
    QVariantMap arguments;
    arguments.insert(QStringLiteral("amount"), amount);
    arguments.insert(QStringLiteral("transactionId"), transactionId);
    arguments.insert(QStringLiteral("flag"), false);
    co_await showPaymentDialog(kWindcaveDialog, arguments);
}

QCoro::Task<> CartState::onLinklyCloudPay() {
    QPointer<CartState> self(this);
    LinklyCloudState *linkly = m_peers.linklyCloud ? m_peers.linklyCloud() : nullptr;
    if (!linkly)
        throw std::logic_error("the cart has no Linkly Cloud state");
    const QString orderUuid = heldOrderUuid();
    co_await linkly->initializeAsync();
    if (!self)
        co_return;
    if (!linkly->isPaired()) {
        m_ui.hideLoading();
        QVariantMap arguments;
        arguments.insert(
            QStringLiteral("message"),
            QStringLiteral("LinklyCloud is not paired. Please contact the counter for assistance"));
        co_await showPaymentDialog(kUnavailablePage, arguments);
        co_return;
    }
    co_await linkly->preparePurchaseTxn();
    if (!self)
        co_return;
    QString transactionId = newUuid();
    const qint64 total = cartTotal();
    if (!offline()) {
        OrderedJson body = transactionBody(orderUuid, QStringLiteral("LINKLYCLOUD"), total);
        body.insert(QStringLiteral("cardType"), QStringLiteral("CREDIT"));
        body.insert(QStringLiteral("sessionId"), linkly->sessionId());
        const QJsonObject reply = co_await postTransaction(body);
        if (!self)
            co_return;
        if (const QString id = memberText(reply, QStringLiteral("transactionId")); !id.isEmpty())
            transactionId = id;
    }
    linkly->setLinklyCloudMeta(std::nullopt, transactionId, std::nullopt, std::nullopt);
    insertTransaction(orderUuid, transactionId, total, {}, {}, PaymentMethod::LINKLYCLOUD, offline());
    linkly->setElement(&m_ui);
    co_await linkly->purchase(total, &m_ui);
    if (!self)
        co_return;
    m_ui.hideLoading();
    QVariantMap arguments;
    arguments.insert(QStringLiteral("amount"), total);
    arguments.insert(QStringLiteral("transactionId"), transactionId);
    co_await showPaymentDialog(kLinklyDialog, arguments);
}

std::optional<PyngStoreConfig> CartState::_devSandboxPyngConfig() {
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

QCoro::Task<QString> CartState::_ensurePyngFallbackTransactionRecord(QString orderUuid,
                                                                     QString transactionId) {
    try {
        OrderedJson body = transactionBody(orderUuid, QStringLiteral("CASH"), cartTotal());
        if (offline())
            body.insert(QStringLiteral("generatedTransactionId"), transactionId);
        const QJsonObject reply = co_await postTransaction(body, true);
        const QString id = memberText(reply, QStringLiteral("transactionId"));
        co_return id.isEmpty() ? transactionId : id;
    } catch (const std::exception &e) {
        qCWarning(lcCart).noquote() << "Pyng fallback transaction record failed:" << errorText(e);
    }
    co_return transactionId;
}

QCoro::Task<> CartState::onQrCodePay() {
    QPointer<CartState> self(this);
    const PaymentMethod method = m_paymentMethod.value_or(PaymentMethod::PAYONDELIVERY);
    const QString orderUuid = heldOrderUuid();
    const bool isOffline = offline();
    QString transactionId = newUuid();
    const qint64 total = cartTotal();
    OrderedJson body = transactionBody(orderUuid, enumName(method), total);
    if (isOffline)
        body.insert(QStringLiteral("generatedTransactionId"), transactionId);
    const StoreDetail *store = appState().storeDetail();

    QString payload;
    QVariantMap dialogArguments;
    QString dialog = kQrDialog;
    if (method == PaymentMethod::PYNG) {
        const bool production = Constants::whereAmI() == QLatin1String("prod");
        std::optional<PyngStoreConfig> config = store ? store->pyngStoreConfig : std::nullopt;
        if (!(config && config->isValid()) && !production)
            config = _devSandboxPyngConfig();
        if (!config || !config->isValid())
            throw std::runtime_error("Pyng store configuration is unavailable");
        QString paymentIntentId;
        try {
            const QJsonObject reply = co_await postTransaction(body, !production);
            if (!isOffline) {
                if (const QString id = memberText(reply, QStringLiteral("transactionId")); !id.isEmpty())
                    transactionId = id;
            }
            payload = memberText(reply, QStringLiteral("qrCodeBase64"));
            paymentIntentId = memberText(reply, QStringLiteral("paymentIntentId"));
            if (payload.isEmpty())
                throw std::runtime_error("Backend Pyng response missing qrCodeBase64");
            if (paymentIntentId.isEmpty())
                throw std::runtime_error("Backend Pyng response missing paymentIntentId");
        } catch (const std::exception &e) {
            if (production)
                throw;
            qCWarning(lcCart).noquote()
                << "Backend Pyng payment failed, creating it directly:" << errorText(e);
            payload.clear();
            paymentIntentId.clear();
        }
        if (!self)
            co_return;
        if (payload.isEmpty()) {
            if (!m_peers.pyng)
                throw std::logic_error("the cart has no Pyng service");
            transactionId = co_await _ensurePyngFallbackTransactionRecord(orderUuid, transactionId);
            if (!self)
                co_return;
            const QString reference = transactionId.isEmpty() ? orderUuid : transactionId;
            const PyngCreateIntentResponse direct =
                co_await m_peers.pyng->createPaymentIntent(total, *config, reference);
            if (!self)
                co_return;
            if (!direct.success || direct.qrCode.isEmpty() || direct.paymentIntentId.isEmpty())
                throw std::runtime_error(direct.error.isEmpty() ? std::string("Pyng direct payment failed")
                                                                : direct.error.toStdString());
            payload = direct.qrCode;
            paymentIntentId = direct.paymentIntentId;
        }
        dialog = kPyngDialog;
        dialogArguments = {{QStringLiteral("qrCode"), payload},
                           {QStringLiteral("pyngConfig"), QVariant::fromValue(*config)},
                           {QStringLiteral("paymentIntentId"), paymentIntentId}};
    } else if (method == PaymentMethod::HUEPAY) {
        body.insert(QStringLiteral("sessionId"), newUuid());
        OrderedJson methodType = OrderedJson::object();
        methodType.insert(QStringLiteral("methodType"), QStringLiteral("UNIONQRCODE"));
        OrderedJson huepayMeta = OrderedJson::object();
        huepayMeta.insert(QStringLiteral("paymentMethod"), methodType);
        OrderedJson requestMeta = OrderedJson::object();
        requestMeta.insert(QStringLiteral("huepayTxnMeta"), huepayMeta);
        body.insert(QStringLiteral("txnReqestMeta"), requestMeta);
        try {
            const QJsonObject reply = co_await postTransaction(body);
            if (!isOffline) {
                if (const QString id = memberText(reply, QStringLiteral("transactionId")); !id.isEmpty())
                    transactionId = id;
            }
            payload =
                textOf(reply.value(QStringLiteral("nextAction")).toObject().value(QStringLiteral("url")));
            if (payload.isEmpty())
                payload = memberText(reply, QStringLiteral("payUrl"));
        } catch (const std::exception &e) {
            qCWarning(lcCart).noquote() << "Backend HuePay payment failed:" << errorText(e);
            payload.clear();
        }
        if (!self)
            co_return;
        QVariant huepayConfig;
        QVariant huepayTransactionId;
        if (payload.isEmpty()) {
            const std::optional<HuepayStoreConfig> config = store ? store->huepayStoreConfig : std::nullopt;
            if (!config || !config->isValid())
                throw std::runtime_error(
                    "HuePay payUrl missing and store HuePay configuration is unavailable");
            if (!m_peers.huepay)
                throw std::logic_error("the cart has no HuePay service");
            const QString requestId = newUuid();
            const HuepayDirectResponse direct =
                co_await m_peers.huepay->createPayment(total, *config, requestId, store->name, transactionId);
            if (!self)
                co_return;
            if (!direct.success || direct.payUrl.isEmpty())
                throw std::runtime_error(direct.error.isEmpty() ? std::string("HuePay direct payment failed")
                                                                : direct.error.toStdString());
            payload = direct.payUrl;
            huepayConfig = QVariant::fromValue(*config);
            huepayTransactionId = direct.transactionId;
        }
        dialog = kHuepayDialog;
        dialogArguments = {{QStringLiteral("payUrl"), payload},
                           {QStringLiteral("huepayConfig"), huepayConfig},
                           {QStringLiteral("huepayTransactionId"), huepayTransactionId}};
    } else {
        const QJsonObject reply = co_await postTransaction(body);
        if (!self)
            co_return;
        if (!isOffline) {
            if (const QString id = memberText(reply, QStringLiteral("transactionId")); !id.isEmpty())
                transactionId = id;
        }
        QString key = QStringLiteral("qrCode");
        if (method == PaymentMethod::CHINAPAY || method == PaymentMethod::OMIPAY)
            key = QStringLiteral("payUrl");
        else if (method == PaymentMethod::MPAY)
            key = QStringLiteral("payload");
        payload = memberText(reply, key);
        dialogArguments = {{QStringLiteral("payload"), payload}};
    }
    if (payload.isEmpty())
        throw std::runtime_error(
            (QStringLiteral("QR code payload missing for ") + EnumText<PaymentMethod>::text(method))
                .toStdString());

    insertTransaction(orderUuid, transactionId, total, {}, {}, method, isOffline);
    qCInfo(lcCart).noquote() << "Init QR code transaction " + transactionId + ": $" + dollars(total);
    m_ui.hideLoading();
    dialogArguments.insert(QStringLiteral("transactionId"), transactionId);
    co_await showPaymentDialog(dialog, dialogArguments);
}

QCoro::Task<> CartState::onPayLater() {
    QPointer<CartState> self(this);
    const QString orderUuid = heldOrderUuid();
    QString transactionId = newUuid();
    const qint64 total = cartTotal();
    try {
        const QJsonObject reply = co_await postTransaction(
            transactionBody(orderUuid, QStringLiteral("PAYONDELIVERY"), total, QStringLiteral("UNKNOWN")));
        if (const QString id = memberText(reply, QStringLiteral("transactionId")); !id.isEmpty())
            transactionId = id;
    } catch (const std::exception &e) {
        // Pay later goes on without the backend: the local id stands.
        qCWarning(lcCart).noquote() << "Pay-later transaction request failed:" << errorText(e);
    }
    if (!self)
        co_return;
    const bool isOffline = offline();
    const QDateTime now = m_timings.now();
    TransactionsCompanion row;
    row.uuid = transactionId;
    row.orderId = orderUuid;
    row.createdAt = now;
    row.finishedAt = now;
    row.amount = total;
    row.method = PaymentMethod::PAYONDELIVERY;
    row.status = TransactionStatus::SUCCEEDED;
    row.currency = Currency::AUD;
    OrdersCompanion paid;
    paid.paymentStatus = PaymentStatus::PAID;
    AppDatabase &db = database();
    const Order updated = db.transaction([&] {
        db.insertTransaction(row, isOffline);
        return db.updateOrder(paid, orderUuid, isOffline);
    });
    co_await finishPaidOrder(PaymentMethod::PAYONDELIVERY, updated, transactionId);
}

// ---- completion and cancellation ---------------------------------------------------------------

QCoro::Task<QByteArray> CartState::requestUntilAnswered(HttpMethod method, QString path,
                                                        RequestOptions options) {
    std::chrono::milliseconds wait = m_timings.retryFirst;
    for (int attempt = 1;; ++attempt) {
        try {
            const ApiResponse response = co_await services().asyncRequest(method, path, options);
            co_return response.body;
        } catch (const ApiError &e) {
            // An answer, even an error, ends it; only silence is worth asking again.
            if (e.hasResponse() || attempt >= m_timings.retryAttempts)
                throw;
            qCWarning(lcCart).noquote()
                << "No answer to" << path << "- asking again in" << wait.count() << "ms";
        }
        co_await QCoro::sleepFor(wait);
        wait = std::min(wait * 2, m_timings.retryMax);
    }
}

QCoro::Task<std::optional<Order>> CartState::_sendPaidOrderToPos(PaymentMethod method, QString orderUuid,
                                                                 QString transactionId) {
    SocketClientService *socket = m_peers.socket;
    if (!socket || !socket->isConnected() || !appState().shouldUseSocketMode())
        co_return std::nullopt;
    const Setting &setting = appState().setting();
    SocketCreateOrderRequest request;
    request.items = _buildSocketItems();
    request.note = m_note.value_or(QString());
    request.orderUuid = orderUuid;
    request.payType = OrderEnums::stationMethod(method);
    request.storeTableId = setting.table ? setting.table->id : QString();
    request.tableCode = setting.table ? setting.table->code : QString();
    request.transactionId = transactionId;
    request.type = enumName(m_orderType);
    const SocketCreateOrderResult result = co_await socket->sendCreateOrderAsPaid(std::move(request));
    co_return result.order;
}

void CartState::openOrderComplete(const Order &order) {
    m_ui.navigator().pushNamed(kOrderCompleteRoute, QVariant::fromValue(OrderCompleteArguments{order}));
}

// The order is paid and stored: from here on nothing may undo the completion, so the station
// hand-off only logs its failure and the customer still sees the order-completed page.
QCoro::Task<> CartState::finishPaidOrder(PaymentMethod method, Order paid, QString transactionId) {
    QPointer<CartState> self(this);
    std::optional<Order> stationCopy;
    try {
        stationCopy = co_await _sendPaidOrderToPos(method, paid.uuid, transactionId);
    } catch (const std::exception &e) {
        qCCritical(lcCart).noquote() << "Paid order " + paid.uuid +
                                            " did not reach the station: " + errorText(e);
    }
    if (!self)
        co_return;
    openOrderComplete(stationCopy.value_or(paid));
    emptyCart();
    m_ui.hideLoading();
}

QCoro::Task<> CartState::handleSpiOrderPay(QString transactionId, PaymentMethod method,
                                           std::optional<QString> receipt) {
    QPointer<CartState> self(this);
    const bool anz = method == PaymentMethod::ANZPOS;
    try {
        if (!m_order)
            throw std::logic_error("the cart holds no order");
        const QString uuid = m_order->uuid;
        const bool isOffline = offline();
        QDateTime finishedAt = m_timings.now();
        const RequestOptions noOptions;
        if (!isOffline) {
            const QString store = storeId();
            std::optional<QString> callback;
            RequestOptions approve;
            approve.params = {{QStringLiteral("action"), QStringLiteral("APPROVE")}};
            OrderedJson receiptBody = OrderedJson::object();
            receiptBody.insert(QStringLiteral("customerReceipt"), receipt);
            if (method == PaymentMethod::ASSEMBLYPAYMENT) {
                callback = QStringLiteral("assemblyPayment");
                approve.payload = receiptBody.toJson();
            } else if (method == PaymentMethod::LINKLYCLOUD) {
                callback = QStringLiteral("linkly");
                if (receipt)
                    approve.payload = receiptBody.toJson();
            } else if (anz) {
                callback = QStringLiteral("anzpos");
            }
            if (callback) {
                const QString path = Services::path({QStringLiteral("store"), QStringLiteral("v1"),
                                                     QStringLiteral("transaction"), transactionId, *callback,
                                                     QStringLiteral("callback")});
                co_await requestUntilAnswered(HttpMethod::Put, path, approve);
                if (!self)
                    co_return;
                finishedAt = m_timings.now();
            }
            const QString orderPath = Services::path(
                {QStringLiteral("store"), QStringLiteral("v1"), store, QStringLiteral("order"), uuid});
            const QByteArray reply = co_await requestUntilAnswered(HttpMethod::Get, orderPath, noOptions);
            if (!self)
                co_return;
            Order::fromApiJson(JsonReader::parse(reply, QStringLiteral("order")));
        }
        OrdersCompanion paidRow;
        paidRow.paymentStatus = PaymentStatus::PAID;
        AppDatabase &db = database();
        const Order paid = db.transaction([&] {
            db.completeTransaction(transactionId, finishedAt, receipt, isOffline);
            return db.updateOrder(paidRow, uuid, isOffline);
        });
        m_ui.hideLoading();
        if (appState().autoPrintReceipt()) {
            try {
                std::unique_ptr<OrderPrinter> printer = m_peers.printer ? m_peers.printer() : nullptr;
                if (printer) {
                    co_await printer->printOrder(paid);
                    co_await printer->printKitchenOrder(paid);
                    co_await printer->printOrderLabel(paid);
                }
            } catch (const std::exception &e) {
                qCCritical(lcCart).noquote() << "Printing of paid order " + uuid + " failed: " + errorText(e);
            }
            if (!self)
                co_return;
        }
        qCInfo(lcCart).noquote() << (anz ? "ANZ order complete " : "EFTPOS order complete ") + uuid;
        co_await finishPaidOrder(method, paid, transactionId);
    } catch (const std::exception &e) {
        if (anz)
            qCCritical(lcCart).noquote() << "ANZ payment completion failed: " + errorText(e);
        else
            qCCritical(lcCart).noquote() << "EFTPOS payment completion failed: " + errorText(e);
        if (self)
            m_ui.hideLoading();
        throw;
    }
}

QCoro::Task<> CartState::handleAnzPay(QString transactionId, std::optional<QString> receipt) {
    co_await handleSpiOrderPay(std::move(transactionId), PaymentMethod::ANZPOS, std::move(receipt));
}

QCoro::Task<> CartState::handleQrcodePay(QString transactionId, bool forceOverrideAsPaid) {
    QPointer<CartState> self(this);
    try {
        if (!m_order)
            throw std::logic_error("the cart holds no order");
        const QString uuid = m_order->uuid;
        const bool isOffline = offline();
        const PaymentMethod method = m_paymentMethod.value_or(PaymentMethod::PAYONDELIVERY);
        Order order = *m_order;
        const RequestOptions noOptions;
        if (!isOffline) {
            const QString store = storeId();
            if (forceOverrideAsPaid) {
                const QString overridePath = Services::path(
                    {QStringLiteral("store"), QStringLiteral("v1"), store, QStringLiteral("transaction"),
                     transactionId, QStringLiteral("overrideAsPaid")});
                co_await requestUntilAnswered(HttpMethod::Put, overridePath, noOptions);
                if (!self)
                    co_return;
            }
            const QString orderPath = Services::path(
                {QStringLiteral("store"), QStringLiteral("v1"), store, QStringLiteral("order"), uuid});
            const QByteArray reply = co_await requestUntilAnswered(HttpMethod::Get, orderPath, noOptions);
            if (!self)
                co_return;
            order = Order::fromApiJson(JsonReader::parse(reply, QStringLiteral("order")));
        }
        m_ui.hideLoading();
        // Paid first, printed after: a printer failure must not leave a paid order unpaid here.
        OrdersCompanion paidRow;
        paidRow.paymentStatus = PaymentStatus::PAID;
        AppDatabase &db = database();
        db.transaction([&] {
            db.updateOrder(paidRow, uuid, isOffline);
            db.completeTransaction(transactionId, m_timings.now(), std::nullopt, isOffline);
        });
        const bool namedTakeaway = order.type == OrderType::TAKEAWAY && appState().setting().inputUserName;
        if (appState().autoPrintReceipt() && !namedTakeaway) {
            try {
                std::unique_ptr<OrderPrinter> printer = m_peers.printer ? m_peers.printer() : nullptr;
                if (printer) {
                    co_await printer->printOrder(order);
                    co_await printer->printKitchenOrder(order);
                }
            } catch (const std::exception &e) {
                qCCritical(lcCart).noquote() << "Printing of paid order " + uuid + " failed: " + errorText(e);
            }
            if (!self)
                co_return;
        }
        qCInfo(lcCart).noquote() << "QR code order complete " + order.uuid;
        co_await finishPaidOrder(method, order, transactionId);
    } catch (const std::exception &) {
        if (self)
            m_ui.hideLoading();
        throw;
    }
}

QCoro::Task<> CartState::cancelOrder() {
    if (!m_order)
        co_return;
    // Everything below works on this order, whatever the cart holds by the time it runs.
    const QString uuid = m_order->uuid;
    const int orderNumber = m_order->orderNumber;
    try {
        AppDatabase &db = database();
        const std::optional<Order> stored = db.getOrderById(uuid);
        if ((stored && stored->paymentStatus == PaymentStatus::PAID) ||
            m_order->paymentStatus == PaymentStatus::PAID) {
            qCInfo(lcCart).noquote() << "Order " + uuid + " is paid; it is not cancelled";
            co_return;
        }
        const bool isOffline = offline();
        if (!isOffline) {
            const QString store = storeId();
            OrderedJson body = OrderedJson::object();
            body.insert(QStringLiteral("action"), QStringLiteral("DECLINE"));
            body.insert(QStringLiteral("reason"), QString());
            body.insert(QStringLiteral("note"), QString());
            const QString statusPath =
                Services::path({QStringLiteral("store"), QStringLiteral("v2"), store, QStringLiteral("order"),
                                uuid, QStringLiteral("status")});
            const RequestOptions options = jsonBody(body);
            co_await services().asyncRequest(HttpMethod::Put, statusPath, options);
        }
        OrdersCompanion cancelled;
        cancelled.status = OrderStatus::CANCELLED;
        db.updateOrder(cancelled, uuid, isOffline);
        qCInfo(lcCart).noquote() << "Cancel order UUID:" + uuid + " NO." + QString::number(orderNumber);
    } catch (const std::exception &e) {
        qCCritical(lcCart).noquote() << "Attemp to cancel order failed: " + errorText(e);
        throw;
    }
}
