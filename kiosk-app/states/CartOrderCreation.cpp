/*
 * Submits the cart as an order and then starts the payment. createOrder picks a table where one is
 * needed, gives the lines their ids, and goes to createNewOrder for a first submit or
 * addToHeldOrder once m_order is set. Online, the first submit posts to the backend and writes the
 * reply's id and number to the database with the lines; in offline mode the stored order itself
 * becomes the held one. The cart may be destroyed during a co_await, so each coroutine keeps a
 * QPointer to it and stops after a wait when it is null.
 */
#include "CartOrderCreation.h"

#include "CartPayments.h"
#include "CartState.h"
#include "CartSupport.h"
#include "OrderingAppState.h"
#include "db/AppDatabase.h"
#include "service/ApiError.h"
#include "service/Services.h"
#include "service/socket/SocketClientService.h"
#include "utils/Task.h"
#include "utils/json/EnumText.h"
#include "utils/json/JsonReader.h"
#include "utils/ui/UiServices.h"

#include <QPointer>

#include <stdexcept>

// Acts for dine-in without an assigned table; a store with no tables leaves it unassigned and the
// order goes on.
void CartOrderCreation::assignTableWhenNeeded() {
    OrderingAppState &state = m_context.appState();
    if (m_cart.m_orderType != OrderType::DINEIN || state.setting().table)
        return;
    const StoreDetail *store = state.storeDetail();
    if (!store || store->tables.isEmpty())
        return;
    // The largest sort order wins; between equals the first in the store's list.
    const StoreTable *chosen = &store->tables.first();
    for (const StoreTable &table : store->tables) {
        // Strictly greater keeps the earlier of two equals: sort orders 3, 7, 7 choose the second
        // table.
        if (table.sortOrder > chosen->sortOrder)
            chosen = &table;
    }
    state.assignTable(*chosen);
}

QCoro::Task<> CartOrderCreation::createOrder() {
    if (m_cart.m_creatingOrder) {
        qCWarning(lcCart) << "createOrder: an order is being created already";
        co_return;
    }
    // The cart page never submits without a method; an order must not fall through to pay later.
    if (!m_cart.m_paymentMethod)
        throw std::logic_error("no payment method chosen");
    // A submit arriving while this one waits on the network meets the raised flag at the top and
    // returns without making a second order.
    cart::FlagGuard busy(m_cart.m_creatingOrder);
    QPointer<CartState> self(&m_cart);
    try {
        assignTableWhenNeeded();
        const QString store = m_context.storeId();
        const QString localId = cart::newUuid();
        // Ids must exist before createNewOrder builds the rows, as toOrderItem throws without
        // them; a repeated submit keeps the ids already given.
        for (CartItem &item : m_cart.m_items)
            item.createItemUuid();
        if (!m_cart.m_order)
            co_await createNewOrder(store, localId);
        else
            co_await addToHeldOrder(store);
        if (!self)
            co_return;
        // Placed after the submit, so the lines are not marked sent when it throws.
        m_cart.markLinesSent();
        m_context.ui.showLoading();
        // Started without waiting for the payment to end, so the order's success does not hang on
        // the payment's.
        detach(m_cart.m_payments->runPayHandler(*m_cart.m_paymentMethod), "pay handler");
        // Offline orders take their number from the app's counter, so it moves on after the insert
        // has used the present value.
        if (self && m_context.offline())
            m_context.appState().addOrderNumber();
    } catch (const std::exception &e) {
        qCCritical(lcCart).noquote() << "Attempt to create/modify order failed " + cart::errorText(e);
        // A backend reply with an error status was toasted by the client; anything else is
        // toasted here so the customer is never left without a word.
        const auto *api = dynamic_cast<const ApiError *>(&e);
        if (self && !(api && api->hasResponse()))
            m_context.ui.showToast(cart::errorText(e), ToastPosition::Bottom, 3000);
        throw;
    }
}

QCoro::Task<> CartOrderCreation::createNewOrder(const QString &store, const QString &localId) {
    QPointer<CartState> self(&m_cart);
    // A copy, so a settings change during the requests below cannot switch modes or tables halfway
    // through one order.
    const Setting setting = m_context.appState().setting();
    const qint64 total = m_cart.cartTotal();

    const QString firstname = setting.inputUserName ? m_cart.m_firstname.value_or(QString()) : QString();
    const QString lastname = setting.inputUserName ? m_cart.m_lastname.value_or(QString()) : QString();
    TakeAwayDetail takeaway;
    takeaway.customerLastName = lastname;
    takeaway.customerName = firstname;
    takeaway.phone = QString();
    takeaway.pickUpTime = m_context.now().toMSecsSinceEpoch() + 60000;
    takeaway.deliveryProvider = QStringLiteral("GUEST");
    m_cart.m_takeawayDetail = takeaway;

    std::optional<Order> created;
    if (!setting.offlineMode) {
        OrderedJson items = OrderedJson::array();
        for (const CartItem &item : std::as_const(m_cart.m_items))
            items.append(item.toJson());
        OrderedJson body = OrderedJson::object();
        body.insert(QStringLiteral("storeId"), store);
        body.insert(QStringLiteral("type"), enumName(m_cart.m_orderType));
        body.insert(QStringLiteral("items"), std::move(items));
        body.insert(QStringLiteral("note"), m_cart.m_note.value_or(QString()));
        body.insert(QStringLiteral("orderClient"), CartTransactions::kOrderClient);
        body.insert(QStringLiteral("app"), QStringLiteral("MOBREL"));
        body.insert(QStringLiteral("dineInDetail"),
                    setting.table ? setting.table->toJsonforOrder() : OrderedJson());
        body.insert(QStringLiteral("firstname"), firstname);
        body.insert(QStringLiteral("lastname"), lastname);
        body.insert(QStringLiteral("takeawayDetail"), takeaway.toJson());
        body.insert(QStringLiteral("surcharge"), m_cart.m_surcharge);
        body.insert(QStringLiteral("customDiscount"), m_cart.m_customDiscount);
        const QString orderPath =
            Services::path({QStringLiteral("store"), QStringLiteral("v2"), store, QStringLiteral("order")});
        const RequestOptions options = cart::jsonBody(body);
        const QJsonObject reply =
            co_await m_context.services().requestObject(HttpMethod::Post, orderPath, options);
        created = Order::fromApiJson(JsonReader(reply, QStringLiteral("order")));
        if (!self)
            co_return;
        // Held at once, so a failure further on leaves the backend's order with the cart.
        m_cart.m_order = created;
        // In standalone mode the kiosk accepts the new order itself with a second request, which
        // needs the uuid from the first reply and so has to follow it.
        if (setting.standaloneMode) {
            OrderedJson accept = OrderedJson::object();
            accept.insert(QStringLiteral("action"), QStringLiteral("ACCEPT"));
            const QString statusPath =
                Services::path({QStringLiteral("store"), QStringLiteral("v2"), store, QStringLiteral("order"),
                                created->uuid, QStringLiteral("status")});
            const RequestOptions acceptOptions = cart::jsonBody(accept);
            co_await m_context.services().asyncRequest(HttpMethod::Put, statusPath, acceptOptions);
            if (!self)
                co_return;
        }
    }

    // The backend's id wins when there is a reply; localId is used in offline mode, where nothing
    // was created remotely.
    const QString orderId = created ? created->uuid : localId;
    const int orderNumber = created ? created->orderNumber : m_context.appState().orderNumber();
    qCInfo(lcCart).noquote() << "Create order UUID:" + orderId + " NO." + QString::number(orderNumber);

    QString tableCode = QStringLiteral("NA");
    QString tableId = QStringLiteral("NA");
    if (m_cart.m_orderType != OrderType::TAKEAWAY) {
        // With a reply, the code comes from it even when the settings hold a table: a reply
        // without a code gives NA, though tableId can still come from the settings. Takeaway keeps
        // NA for both.
        const std::optional<QString> code =
            created ? created->tableCode
                    : (setting.table ? std::optional(setting.table->code) : std::nullopt);
        if (code && !code->isEmpty())
            tableCode = *code;
        if (setting.table && !setting.table->id.isEmpty())
            tableId = setting.table->id;
    }

    QList<OrderItemsCompanion> rows;
    for (const CartItem &item : std::as_const(m_cart.m_items))
        rows.append(item.toOrderItem(orderId));
    // Amounts are in cents and total / 11 is integer division, dropping the remainder: 1999 gives
    // 181.
    OrdersCompanion order = OrdersCompanion::insert(
        orderId, orderNumber, m_cart.m_orderType, m_context.now(), total, total, PaymentStatus::UNPAID,
        total / 11, OrderStatus::PROCESSING, store,
        Value<QString>::ofNullable(m_cart.m_note && !m_cart.m_note->isEmpty() ? m_cart.m_note : std::nullopt),
        {}, {}, QString::fromUtf8(takeaway.toJson().toJson()), tableCode, {}, tableId);
    order.refundableAmount = total;
    const Order stored = m_context.database().insertOrder(order, rows, setting.offlineMode);
    // Offline there is no reply to hold, so the stored order takes its place; online the backend's
    // copy set earlier stays.
    if (setting.offlineMode)
        m_cart.m_order = stored;
}

QCoro::Task<> CartOrderCreation::addToHeldOrder(const QString &store) {
    QPointer<CartState> self(&m_cart);
    const Order held = *m_cart.m_order;
    const QList<CartItem> lines = m_cart.unsentLines();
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
    // The same lines travel twice to the backend, as newOrderItems and inside this event's single
    // INSERT entry; the station link is given the event and that entry as separate arguments.
    event.insert(QStringLiteral("itemsMeta"), OrderedJson::array().append(meta));

    if (m_context.appState().shouldUseSocketMode()) {
        // Checked on the kiosk before anything is sent, so a refused change leaves the station and
        // the held order as they were.
        if (held.paymentStatus != PaymentStatus::UNPAID)
            throw std::runtime_error("Only unpaid kiosk orders can be modified in socket mode.");
        if (!m_context.peers.socket)
            throw std::logic_error("the cart has no station link");
        const Setting &setting = m_context.appState().setting();
        const QString tableId = setting.table ? setting.table->id : held.tableId.value_or(QString());
        // A note on the cart wins even when it is empty; the held order's note is used when the
        // cart has none set.
        const QString note = m_cart.m_note ? *m_cart.m_note : held.clientNote.value_or(QString());
        // Nothing from the station is read into m_order here, so it keeps its earlier state; the
        // backend path below replaces it with the reply.
        co_await m_context.peers.socket->sendUpdateOrder(event, meta, note, held, tableId);
        if (!self)
            co_return;
    } else {
        OrderedJson body = OrderedJson::object();
        body.insert(QStringLiteral("newOrderItems"), items);
        body.insert(QStringLiteral("itemsModificationEvent"), event);
        const QString orderPath = Services::path(
            {QStringLiteral("store"), QStringLiteral("v1"), store, QStringLiteral("order"), held.uuid});
        const RequestOptions options = cart::jsonBody(body);
        const QJsonObject reply =
            co_await m_context.services().requestObject(HttpMethod::Put, orderPath, options);
        Order updated = Order::fromApiJson(JsonReader(reply, QStringLiteral("order")));
        if (!self)
            co_return;
        m_cart.m_order = std::move(updated);
    }
    qCInfo(lcCart).noquote() << "Modify order " + held.uuid;
}
