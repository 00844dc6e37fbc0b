/*
 * Reads an order from a backend reply and writes it in two shapes: a field map under the model's
 * own names, and the sync document with the names and nesting used there. Reading and writing hand
 * the lines, transactions and delivery or take-away details to their own types. The sync document
 * needs a status and splits each line into single units, so it can throw where the field map has
 * no such check of its own. The remaining methods derive answers from the transactions and lines
 * without changing the order.
 */
#include "models/Order.h"

#include "models/JsonForms.h"

#include <stdexcept>

namespace {
// The first of `keys` present with a value; when none is and the take-away detail is an object,
// its `detailKey`.
std::optional<QString> customerName(const JsonReader &r, const QString &lower, const QString &camel,
                                    const QString &detailKey) {
    // The all-lowercase spelling wins over the camel-case one when both carry a value, and the
    // take-away detail is looked at only after both have failed.
    if (r.has(lower))
        return r.string(lower);
    if (r.has(camel))
        return r.string(camel);
    // Checked on the raw value before child() is called, since this field may hold something other
    // than an object. In that case the name simply stays unset.
    if (r.value(QStringLiteral("takeAwayDetail")).isObject())
        return r.child(QStringLiteral("takeAwayDetail")).optString(detailKey);
    return std::nullopt;
}
} // namespace

// Leaves refundableAmount and syncFailed unset, since neither is read from the reply. The fields
// read with the opt... calls and the two customer names may also stay empty, so callers must check
// them before use.
Order Order::fromApiJson(const JsonReader &r) {
    Order o;
    o.uuid = r.string(QStringLiteral("uuid"));
    // The nested store object is flattened to its id here; toSyncJson wraps the id in a store
    // object again.
    o.storeId = r.child(QStringLiteral("store")).string(QStringLiteral("id"));
    o.type = r.enumeration<OrderType>(QStringLiteral("type"));
    // The reply carries the time in milliseconds. toSyncJson writes milliseconds again, while
    // toJson writes ISO text in local time.
    o.createdAt = jsonforms::dateTimeFromMs(r, QStringLiteral("createdAt"));
    o.amount = r.integer(QStringLiteral("amount"));
    o.subtotal = r.integer(QStringLiteral("subtotal"));
    o.orderNumber = r.integer<int>(QStringLiteral("orderNumber"));
    o.gstAmount = r.integer(QStringLiteral("gstAmount"));
    o.paymentStatus = r.enumeration<PaymentStatus>(QStringLiteral("paymentStatus"));
    o.items = r.list(QStringLiteral("items"), &OrderItem::fromApiJson);
    o.firstName = customerName(r, QStringLiteral("firstname"), QStringLiteral("firstName"),
                               QStringLiteral("customerName"));
    o.lastName = customerName(r, QStringLiteral("lastname"), QStringLiteral("lastName"),
                              QStringLiteral("customerLastName"));
    o.numOfPeople = r.optInteger<int>(QStringLiteral("numOfPeople"));
    o.clientNote = r.optString(QStringLiteral("clientNote"));
    o.tableCode = r.optString(QStringLiteral("tableCode"));
    if (const auto d = r.optChild(QStringLiteral("deliveryDetail")))
        o.deliveryDetail = DeliveryDetail::fromJson(*d);
    // A take-away detail that is not an object carries nothing the kiosk can use.
    if (r.value(QStringLiteral("takeAwayDetail")).isObject())
        o.takeAwayDetail = TakeAwayDetail::fromJson(r.child(QStringLiteral("takeAwayDetail")));
    o.transactions = r.listOrEmpty(QStringLiteral("transactions"), &Transaction::fromJson);
    o.status = r.optEnumeration<OrderStatus>(QStringLiteral("status"));
    o.amountPaid = r.optInteger(QStringLiteral("amountPaid"));
    o.tableId = r.optString(QStringLiteral("tableId"));
    return o;
}

// Keys are inserted in the declaration order of the fields, so a new field belongs at the same
// place in both. Unlike toSyncJson, this form keeps each line whole and writes the store as a
// plain "storeId".
OrderedJson Order::toJson() const {
    using namespace jsonforms;
    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("uuid"), uuid);
    o.insert(QStringLiteral("storeId"), storeId);
    o.insert(QStringLiteral("type"), enumJson(type));
    o.insert(QStringLiteral("createdAt"), isoLocal(createdAt));
    o.insert(QStringLiteral("amount"), amount);
    o.insert(QStringLiteral("subtotal"), subtotal);
    o.insert(QStringLiteral("orderNumber"), orderNumber);
    o.insert(QStringLiteral("paymentStatus"), enumJson(paymentStatus));
    o.insert(QStringLiteral("gstAmount"), gstAmount);
    o.insert(QStringLiteral("items"), listJson(items, &OrderItem::toJson));
    o.insert(QStringLiteral("clientNote"), clientNote);
    o.insert(QStringLiteral("firstName"), firstName);
    o.insert(QStringLiteral("lastName"), lastName);
    o.insert(QStringLiteral("numOfPeople"), numOfPeople);
    o.insert(QStringLiteral("tableCode"), tableCode);
    o.insert(QStringLiteral("tableId"), tableId);
    o.insert(QStringLiteral("deliveryDetail"), optJson(deliveryDetail, &DeliveryDetail::toJson));
    o.insert(QStringLiteral("takeAwayDetail"), optJson(takeAwayDetail, &TakeAwayDetail::toJson));
    o.insert(QStringLiteral("transactions"), listJson(transactions, &Transaction::toJson));
    o.insert(QStringLiteral("status"), enumJson(status));
    o.insert(QStringLiteral("refundableAmount"), refundableAmount);
    o.insert(QStringLiteral("amountPaid"), amountPaid);
    o.insert(QStringLiteral("syncFailed"), syncFailed);
    return o;
}

OrderedJson Order::toSyncJson() const {
    using namespace jsonforms;
    // The status is optional in replies, so it is checked before any work is done; the dereference
    // further down relies on this check.
    if (!status)
        throw std::logic_error("order without status cannot be synced");
    // Everything in the address is a constant, as are the store's logo, name and phone. Only the
    // store id comes from the order.
    OrderedJson address = OrderedJson::object();
    address.insert(QStringLiteral("address1"), "string");
    address.insert(QStringLiteral("address2"), "string");
    address.insert(QStringLiteral("city"), "string");
    address.insert(QStringLiteral("lat"), 0);
    address.insert(QStringLiteral("lng"), 0);
    address.insert(QStringLiteral("postCode"), "string");
    address.insert(QStringLiteral("state"), "string");
    OrderedJson store = OrderedJson::object();
    store.insert(QStringLiteral("address"), address);
    store.insert(QStringLiteral("id"), storeId);
    store.insert(QStringLiteral("logoImgUrl"), "string");
    store.insert(QStringLiteral("name"), "string");
    store.insert(QStringLiteral("phone"), "string");

    // Each line returns an array with one entry per unit, and these are joined into one flat list.
    // Lines with quantities 2 and 1 give three entries. An exception from one line ends the whole
    // conversion, so no partial document is returned.
    OrderedJson lines = OrderedJson::array();
    for (const OrderItem &item : items) {
        const OrderedJson units = item.toSyncJson();
        for (qsizetype i = 0; i < units.size(); ++i)
            lines.append(units.at(i));
    }

    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("amount"), amount);
    o.insert(QStringLiteral("subtotal"), subtotal);
    // A missing note is sent as a single space, whereas a note that is present but empty is sent
    // unchanged.
    o.insert(QStringLiteral("clientNote"), clientNote.value_or(QStringLiteral(" ")));
    // The sync document uses the all-lowercase name keys, the spelling customerName tries first;
    // toJson uses the camel-case ones.
    o.insert(QStringLiteral("firstname"), firstName);
    o.insert(QStringLiteral("lastname"), lastName);
    o.insert(QStringLiteral("orderClient"), "VORNEX");
    o.insert(QStringLiteral("createdAt"), createdAt.toMSecsSinceEpoch());
    o.insert(QStringLiteral("gstAmount"), gstAmount);
    o.insert(QStringLiteral("uuid"), uuid);
    o.insert(QStringLiteral("store"), store);
    o.insert(QStringLiteral("items"), lines);
    o.insert(QStringLiteral("amountPaid"), amount);
    o.insert(QStringLiteral("orderNumber"), orderNumber);
    o.insert(QStringLiteral("paymentStatus"), enumJson(paymentStatus));
    o.insert(QStringLiteral("status"), enumJson(*status));
    o.insert(QStringLiteral("tableId"), tableId);
    o.insert(QStringLiteral("takeAwayDetail"), optJson(takeAwayDetail, &TakeAwayDetail::toSyncJson));
    o.insert(QStringLiteral("type"), enumJson(type));
    o.insert(QStringLiteral("deliveryProviderAdjustment"), 0);
    o.insert(QStringLiteral("printingStatus"), "NORMAL");
    o.insert(QStringLiteral("numOfPeople"), 0);
    o.insert(QStringLiteral("promotionDiscount"), 0);
    o.insert(QStringLiteral("transactions"), listJson(transactions, &Transaction::toSyncJson));
    return o;
}

// List order decides when several transactions succeeded. The result is a copy, so changing it
// doesn't change the order.
std::optional<Transaction> Order::getPaymentMethod() const {
    for (const Transaction &t : transactions) {
        if (t.status == TransactionStatus::SUCCEEDED)
            return t;
    }
    return std::nullopt;
}

QString Order::getPaymentMethodName() const {
    const std::optional<Transaction> paid = getPaymentMethod();
    // Also covers a successful transaction that has no method. Later transactions aren't searched
    // for one, so the answer is "UNKNOWN" even if a second successful transaction names its
    // method.
    if (!paid || !paid->method)
        return QStringLiteral("UNKNOWN");
    return OrderEnums::receiptName(*paid->method);
}

// The transaction's status plays no part, so a failed or pending pay-on-delivery transaction
// counts too. A transaction without a method never compares equal.
bool Order::isPOD() const {
    for (const Transaction &t : transactions) {
        if (t.method == PaymentMethod::PAYONDELIVERY)
            return true;
    }
    return false;
}

QString Order::identifyOrderNumber() const {
    // Number 27 becomes "K27"; the number isn't padded with zeros.
    return u'K' + QString::number(orderNumber);
}

// Counts units, not lines: quantities 2 and 3 give 5, and an order without lines gives 0.
int Order::itemQuantity() const {
    int total = 0;
    for (const OrderItem &item : items)
        total += item.quantity;
    return total;
}
