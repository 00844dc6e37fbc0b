/*
 * Brings stored orders up to date from the backend, one operation at a time. Each public update
 * waits for the turn, fetches the order by store id and order id, rewrites its status to the
 * spelling the order reader takes, then inserts or updates rows. Failures travel to the caller as
 * exceptions, and a guard object gives the turn back on that path too, so a failed operation does
 * not block the next one.
 */
#include "MessageModel.h"

#include "AppRoot.h"
#include "db/AppDatabase.h"
#include "db/RowForms.h"
#include "service/Services.h"
#include "utils/json/EnumText.h"
#include "utils/json/JsonReader.h"

#include <QCoroSignal>
#include <QLoggingCategory>
#include <QUuid>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcMessages, "vornex.messages")

namespace {
// Holds the model's turn for one operation and gives it back however the operation ends.
struct Turn {
    std::function<void()> release;
    // Runs as the coroutine's locals are destroyed, after a normal end or an exception, so waiting
    // operations are woken in both cases.
    ~Turn() {
        if (release)
            release();
    }
};

void requireUuid(const QString &id) {
    // QUuid also parses the form in braces, which has 38 characters. The length test leaves only
    // the plain 36-character form with dashes, which goes into the request path as it stands.
    if (id.size() != 36 || QUuid::fromString(id).isNull())
        throw std::invalid_argument("notification order id is not a UUID");
}

// The backend's status, matched ignoring case and written back under its member name so the
// order reader takes it; an order without one is a PENDING order. A name that is no status fails.
OrderStatus normaliseStatus(QJsonObject &reply) {
    const JsonReader r(reply);
    const std::optional<QString> name = r.optString(QStringLiteral("status"));
    const std::optional<OrderStatus> status =
        name ? EnumText<OrderStatus>::fromName(*name, Qt::CaseInsensitive) : OrderStatus::PENDING;
    // fail must not return here, because the status is dereferenced just below.
    if (!status)
        r.fail(QStringLiteral("status"), QStringLiteral("\"%1\" is no order status").arg(*name));
    reply.insert(QStringLiteral("status"), EnumText<OrderStatus>::name(*status));
    return *status;
}

// Each row carries the uuid of the order it belongs to, since the item is converted apart from its
// order.
QList<OrderItemsCompanion> itemRows(const Order &order) {
    QList<OrderItemsCompanion> rows;
    for (const OrderItem &item : order.items)
        rows << toOrderItemCompanion(item, order.uuid);
    return rows;
}
} // namespace

// Keeps plain pointers to both references, so the services and the database must outlive the model
// and its running operations.
MessageModel::MessageModel(Services &services, AppDatabase &database, StoreIdSource storeId, AlertSound alert,
                           QObject *parent)
    : QObject(parent)
    , m_services(&services)
    , m_database(&database)
    , m_storeId(std::move(storeId))
    , m_alert(std::move(alert)) {}

MessageModel *MessageModel::create(QQmlEngine *, QJSEngine *) {
    return AppRoot::qmlInstance(AppRoot::current()->messageModel());
}

// The test is a loop because one released() can wake several waiters. The first to resume sets the
// flag; the others find it set and wait again.
QCoro::Task<> MessageModel::acquire() {
    while (m_busy)
        co_await qCoro(this, &MessageModel::released);
    m_busy = true;
}

// The flag is cleared before the signal, since a waiter may resume inside the emit and test it at
// once.
void MessageModel::release() {
    m_busy = false;
    emit released();
}

QCoro::Task<QJsonObject> MessageModel::_fetchOrderDetailsFromAPI(QString storeId, QString orderUuid) {
    const QString path = Services::path(
        {QStringLiteral("store"), QStringLiteral("v1"), storeId, QStringLiteral("order"), orderUuid});
    QJsonObject reply = co_await m_services->requestObject(HttpMethod::Get, path);
    co_return reply;
}

// The id is taken by reference. That holds because each operation passes its own by-value
// parameter, which lives in its coroutine frame for the whole wait.
QCoro::Task<QJsonObject> MessageModel::fetchOrder(const QString &orderUuid) {
    if (!m_services || !m_database)
        throw std::logic_error("notification model has no backend or database");
    requireUuid(orderUuid);
    // An unset source and a source without a loaded store end the same way, in the exception
    // below, before any request is made.
    const std::optional<QString> storeId = m_storeId ? m_storeId() : std::nullopt;
    if (!storeId)
        throw std::runtime_error("notification needs a loaded store detail");
    // Named arguments, awaited into a local: g++ 12 can destroy temporaries of
    // `co_return co_await f(...)` twice.
    QString store = *storeId;
    QString uuid = orderUuid;
    QJsonObject order = co_await _fetchOrderDetailsFromAPI(std::move(store), std::move(uuid));
    co_return order;
}

// Writes the order row, its lines and its modification events in one call. The reply must have
// been through normaliseStatus first, as both callers do.
void MessageModel::refresh(const QJsonObject &reply) {
    const JsonReader r(reply);
    const Order order = Order::fromApiJson(r);
    QList<ModificationEventsCompanion> events;
    for (const ModificationEvent &e :
         r.list(QStringLiteral("itemsModificationEvents"), &ModificationEvent::fromJson))
        events << toModificationEventsCompanion(e, order.uuid);
    m_database->updateOrderFromAPI(toOrdersCompanion(order), order.uuid, itemRows(order), events);
}

QCoro::Task<> MessageModel::updateOrderStatusFromAPI(QString orderUuid) {
    co_await acquire();
    Turn turn{[this] {
        release();
    }};
    QJsonObject reply = co_await fetchOrder(orderUuid);
    const OrderStatus status = normaliseStatus(reply);
    const Order order = Order::fromApiJson(JsonReader(reply));
    if (!m_database->getOrderById(orderUuid)) {
        m_database->insertOrder(toOrdersCompanion(order), itemRows(order), false);
    } else {
        // Only the status is set in this row, and no lines or events are passed, so the rest of
        // the fetched order is not written.
        OrdersCompanion row;
        row.status = status;
        m_database->updateOrderFromAPI(row, orderUuid);
    }
    // The turn is still held while this signal runs, so an operation started from a slot waits
    // until this one has ended.
    emit changed();
}

QCoro::Task<> MessageModel::fetchPendingOrderByOrderID(QString orderUuid) {
    co_await acquire();
    Turn turn{[this] {
        release();
    }};
    QJsonObject reply = co_await fetchOrder(orderUuid);
    normaliseStatus(reply);
    const Order order = Order::fromApiJson(JsonReader(reply));
    // A lookup that throws leaves this false, and the order then takes the insert path instead of
    // failing the operation at the lookup.
    bool stored = false;
    try {
        stored = m_database->getOrderById(order.uuid).has_value();
    } catch (const std::exception &e) {
        qCWarning(lcMessages) << "order lookup failed, inserting:" << e.what();
    }
    if (!stored)
        m_database->insertOrder(toOrdersCompanion(order), itemRows(order), false);
    else
        refresh(reply);
    emit changed();
}

QCoro::Task<> MessageModel::updateOrderFromAPI(QString orderUuid) {
    co_await acquire();
    Turn turn{[this] {
        release();
    }};
    QJsonObject reply = co_await fetchOrder(orderUuid);
    normaliseStatus(reply);
    refresh(reply);
    // The sound is awaited with the turn held, so the next operation starts only once it has
    // played. The rows are already written by then.
    if (m_alert)
        co_await m_alert();
}
