/*
 * Converts between the stored rows and the order models. Going in, fromDB copies plain columns,
 * narrows 64-bit integers to int with a range check and parses the JSON columns inside readColumn,
 * so that a failure names its column. Going out, the to...Companion functions write nested objects
 * back as JSON text and decide for each missing value whether the column is absent, NULL or filled
 * with a default. The two directions are not exact inverses, as fromDB drops several columns.
 */
#include "db/RowForms.h"

#include "db/DatabaseError.h"
#include "db/DbLogging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLoggingCategory>
#include <QUuid>

#include <limits>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Runs one column's conversion; any failure becomes a DatabaseError naming the column.
template<typename F>
auto readColumn(const char *column, F &&f) -> decltype(f()) {
    // The parse helpers below throw plain std::invalid_argument without saying where, so they are
    // meant to be called from inside this wrapper.
    try {
        return f();
    } catch (const DatabaseError &) {
        // Already a finished database message; wrapping it again would put a second "cannot read"
        // in front.
        throw;
    } catch (const std::exception &e) {
        throw DatabaseError(
            u"cannot read %1: %2"_s.arg(QString::fromLatin1(column), QString::fromUtf8(e.what())));
    }
}

QJsonValue parseJson(const QString &text) {
    QJsonParseError error;
    // Wrapped so that a bare array or object parses the same way.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + text.toUtf8() + "]", &error);
    // The wrapping brackets make the element count matter: "1,2" would parse as two elements and
    // an empty text as none, and both are refused.
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1)
        throw std::invalid_argument("not a JSON text");
    return doc.array().first();
}

// The column name goes along with the reader as its path.
JsonReader objectReader(const QString &text, const char *column) {
    const QJsonValue v = parseJson(text);
    if (!v.isObject())
        throw std::invalid_argument("not a JSON object");
    return JsonReader(v.toObject(), QString::fromLatin1(column));
}

QJsonArray arrayOf(const QString &text) {
    const QJsonValue v = parseJson(text);
    if (!v.isArray())
        throw std::invalid_argument("not a JSON array");
    return v.toArray();
}

// SQLite integers have 64 bits, the models use int. An order number of 3000000000 exceeds
// 2147483647 and throws here instead of wrapping to a negative number.
int toInt(qint64 v, const char *column) {
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw DatabaseError(u"cannot read %1: %2 is out of range"_s.arg(QString::fromLatin1(column)).arg(v));
    return int(v);
}

// NULL passes through as unset and is not an error.
std::optional<int> toInt(const std::optional<qint64> &v, const char *column) {
    if (!v)
        return std::nullopt;
    return toInt(*v, column);
}

QString jsonText(const OrderedJson &json) {
    return QString::fromUtf8(json.toJson());
}

} // namespace

// The line and transaction rows are appended in the order given, and their order ids are not
// compared with the row, so the caller has to pass only rows of this order. Columns such as
// amountPaid, refundableAmount and surcharge are not carried over.
Order fromDB(const OrderDB &row, const QList<OrderItemDB> &items, const QList<TransactionDB> &txs) {
    Order o;
    o.uuid = row.uuid;
    o.storeId = row.storeId;
    o.type = row.type;
    o.createdAt = row.createdAt;
    o.amount = row.amount;
    o.subtotal = row.subtotal;
    o.orderNumber = toInt(row.orderNumber, "orders.order_number");
    o.paymentStatus = row.paymentStatus;
    o.gstAmount = row.gstAmount;
    o.clientNote = row.clientNote;
    o.numOfPeople = toInt(row.numOfPeople, "orders.num_of_people");
    o.status = row.status;
    o.tableCode = row.tableCode;
    o.tableId = row.tableId;
    if (row.takeAwayDetail) {
        o.takeAwayDetail = readColumn("orders.take_away_detail", [&] {
            return TakeAwayDetail::fromJson(objectReader(*row.takeAwayDetail, "take_away_detail"));
        });
        // The order's name fields have no columns of their own; they are filled from the take-away
        // detail and left alone when there is none.
        o.firstName = o.takeAwayDetail->customerName;
        o.lastName = o.takeAwayDetail->customerLastName;
    }
    if (row.deliveryDetail) {
        o.deliveryDetail = readColumn("orders.delivery_detail", [&] {
            return DeliveryDetail::fromJson(objectReader(*row.deliveryDetail, "delivery_detail"));
        });
    }
    for (const OrderItemDB &item : items)
        o.items << fromDB(item);
    for (const TransactionDB &tx : txs)
        o.transactions << fromDB(tx);
    // NULL and false become the same value here.
    o.syncFailed = row.syncFailed.value_or(false);
    return o;
}

// Discount, measured value and pager number are not copied either, so a line read here and passed
// to toOrderItemCompanion does not give back the same row.
OrderItem fromDB(const OrderItemDB &row) {
    OrderItem i;
    i.quantity = toInt(row.quantity, "order_items.quantity");
    i.unitPrice = row.unitPrice;
    i.note = row.note;
    if (row.printZone) {
        i.printZone = readColumn("order_items.print_zone", [&] {
            return PrintZone::fromJson(objectReader(*row.printZone, "print_zone"));
        });
    }
    // "a|b" gives the units "a" and "b".
    i.sameItem = row.sameItem ? row.sameItem->split(u'|') : QStringList();
    i.product = readColumn("order_items.product",
                           [&] { return Product::fromJson(objectReader(row.product, "product")); });
    // The checks sit inside the lambda so that the NULL case, too, is reported under the column's
    // name. An empty JSON array is fine and gives an empty list.
    i.options = readColumn("order_items.options", [&] {
        if (!row.options)
            throw std::invalid_argument("NULL; a stored line always has its options");
        QList<OptionState> options;
        const QJsonArray array = arrayOf(*row.options);
        // The index goes into the reader's path, so the third option is "options[2]".
        for (qsizetype n = 0; n < array.size(); ++n)
            options << OptionState::fromJson(JsonReader(array.at(n), u"options[%1]"_s.arg(n)));
        return options;
    });
    return i;
}

Transaction fromDB(const TransactionDB &row) {
    Transaction t;
    t.uuid = row.uuid;
    t.amount = row.amount;
    t.rounding = row.rounding;
    t.discount = row.discount;
    t.surcharge = row.surcharge;
    t.createdAt = row.createdAt;
    t.finishedAt = row.finishedAt;
    t.method = row.method;
    t.status = row.status;
    t.tradeFee = row.tradeFee;
    t.eftposReceipt = row.eftposReceipt;
    t.order = row.orderId;
    // Not read from the row: each transaction loaded here gets this type.
    t.type = u"NORMAL"_s;
    return t;
}

ModificationEvent fromDB(const ModificationEventDB &row) {
    ModificationEvent e;
    e.uuid = row.uuid;
    e.device = row.device;
    e.createdAt = row.createdAt;
    e.operatorName = row.operator_;
    e.orderId = row.orderId;
    e.needSync = row.needSync;
    // Same scheme as the options of a line: NULL is refused, an empty array is an event without
    // changes.
    e.modifiedItems = readColumn("modification_events.modified_items", [&] {
        if (!row.modifiedItems)
            throw std::invalid_argument("NULL; an event always lists its changes");
        QList<ModifiedItem> changes;
        const QJsonArray array = arrayOf(*row.modifiedItems);
        for (qsizetype n = 0; n < array.size(); ++n)
            changes << ModifiedItem::fromJson(JsonReader(array.at(n), u"modifiedItems[%1]"_s.arg(n)));
        return changes;
    });
    return e;
}

// Amounts are passed on as they are, and insert adds the refundable amount.
OrdersCompanion toOrdersCompanion(const Order &order) {
    // Trimming serves only the test: "  no onions " is stored with its spaces, while "   " becomes
    // " ".
    const bool hasNote = order.clientNote && !order.clientNote->trimmed().isEmpty();
    // Generic so that it serves both detail types; an unset detail leaves the column absent, not
    // NULL.
    const auto detail = [](const auto &d) {
        return d ? Value<QString>(jsonText(d->toJson())) : Value<QString>();
    };
    return OrdersCompanion::insert(
        order.uuid, order.orderNumber, order.type, order.createdAt, order.amount, order.subtotal,
        order.paymentStatus, order.gstAmount, order.status.value_or(OrderStatus::PENDING), order.storeId,
        hasNote ? Value<QString>(*order.clientNote) : Value<QString>(u" "_s),
        order.numOfPeople ? Value<qint64>(*order.numOfPeople) : Value<qint64>(), detail(order.deliveryDetail),
        detail(order.takeAwayDetail), Value<QString>::ifPresent(order.tableCode),
        Value<bool>::ifPresent(order.syncFailed), Value<QString>::ifPresent(order.tableId));
}

// The order id comes from the caller, and modifiedEventId is left absent.
OrderItemsCompanion toOrderItemCompanion(const OrderItem &item, const QString &orderId) {
    const QStringList units = item.sameItem.value_or(QStringList());
    qCDebug(lcDb).noquote() << "toOrderItemCompanion called, product:" << jsonText(item.product.toJson())
                            << ", quantity:" << item.quantity << ", discount:" << item.discount.value_or(0)
                            << ", sameItem:" << units.join(u", "_s);
    OrderItemsCompanion c;
    // Without braces the new uuid has 36 characters, the length OrderItems gives for this column.
    c.uuid = item.uuid.value_or(QUuid::createUuid().toString(QUuid::WithoutBraces));
    c.orderId = orderId;
    c.productId = item.product.id;
    c.quantity = qint64(item.quantity);
    // The line's own unitPrice is not used, even when it differs from the product's price.
    c.unitPrice = item.product.price;
    c.product = jsonText(item.product.toJson());
    c.note = item.note.value_or(QString());
    OrderedJson options = OrderedJson::array();
    for (const OptionState &o : item.options.value_or(QList<OptionState>()))
        options.append(o.toJson());
    // A line without options is stored as an empty array, since fromDB refuses NULL in this
    // column.
    c.options = jsonText(options);
    // The line's own zone counts only when the product has none. With neither, the column is
    // written as NULL, not left absent.
    const std::optional<PrintZone> zone = item.product.printZone ? item.product.printZone : item.printZone;
    c.printZone = zone ? Value<QString>(jsonText(zone->toJson())) : Value<QString>::null();
    c.status = Value<OrderItemStatus>::ofNullable(item.status);
    c.measuredValue = Value<double>::ofNullable(item.measuredValue);
    c.pagerNum = Value<QString>::ofNullable(item.pagerNum);
    c.discount = item.discount.value_or(0);
    c.amountPaidInSplitPayment = item.amountPaidInSplitPayment.value_or(0);
    c.quantityPaidInSplitPayment = qint64(item.quantityPaidInSplitPayment.value_or(0));
    // Joined with the same character that fromDB splits on, so a unit must not contain "|" itself.
    c.sameItem = units.join(u'|');
    return c;
}

// The order id is the one passed in; event.orderId is not looked at.
ModificationEventsCompanion toModificationEventsCompanion(const ModificationEvent &event,
                                                          const QString &orderId) {
    // Both checks run before the values are dereferenced below. They throw std::invalid_argument,
    // not DatabaseError, so a caller that catches only the latter misses them.
    if (!event.uuid)
        throw std::invalid_argument("a modification event needs a uuid to be stored");
    if (!event.device)
        throw std::invalid_argument("a modification event needs a device to be stored");
    // Built as an array even without changes, because fromDB refuses NULL in this column.
    OrderedJson changes = OrderedJson::array();
    for (const ModifiedItem &m : event.modifiedItems)
        changes.append(m.toJson());
    ModificationEventsCompanion c;
    c.uuid = *event.uuid;
    c.orderId = orderId;
    c.device = *event.device;
    c.createdAt = event.createdAt;
    c.operator_ = Value<QString>::ofNullable(event.operatorName);
    c.modifiedItems = jsonText(changes);
    c.needSync = event.needSync;
    return c;
}
