/*
 * Reads a payment transaction from its backend form and writes it in two other shapes. The
 * creation time shows the difference: fromJson and toSyncJson use "created" in milliseconds, while
 * toJson uses "createdAt" as text. Output of toJson therefore does not give the creation time back
 * through fromJson.
 */
#include "models/Transaction.h"

#include "models/JsonForms.h"

// Every field is optional, so a partial reply still gives a Transaction and callers must test what
// they use. `finishedAt` is not read here and stays unset.
Transaction Transaction::fromJson(const JsonReader &r) {
    Transaction t;
    t.uuid = r.optString(QStringLiteral("uuid"));
    t.amount = r.optInteger(QStringLiteral("amount"));
    t.rounding = r.optInteger(QStringLiteral("rounding"));
    t.discount = r.optInteger(QStringLiteral("discount"));
    t.surcharge = r.optInteger(QStringLiteral("surcharge"));
    t.status = r.optEnumeration<TransactionStatus>(QStringLiteral("status"));
    t.method = r.optEnumeration<PaymentMethod>(QStringLiteral("method"));
    t.createdAt = jsonforms::optDateTimeFromMs(r, QStringLiteral("created"));
    t.order = r.optString(QStringLiteral("order"));
    t.type = r.optString(QStringLiteral("type"));
    t.tradeFee = r.optInteger(QStringLiteral("tradeFee"));
    t.eftposReceipt = r.optString(QStringLiteral("eftposReceipt"));
    return t;
}

// Enum and date-time fields go through the jsonforms helpers because they need a text form; the
// other optionals are handed over as they are.
OrderedJson Transaction::toJson() const {
    using namespace jsonforms;
    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("uuid"), uuid);
    o.insert(QStringLiteral("amount"), amount);
    o.insert(QStringLiteral("rounding"), rounding);
    o.insert(QStringLiteral("discount"), discount);
    o.insert(QStringLiteral("surcharge"), surcharge);
    o.insert(QStringLiteral("createdAt"), isoLocal(createdAt));
    o.insert(QStringLiteral("finishedAt"), isoLocal(finishedAt));
    o.insert(QStringLiteral("status"), enumJson(status));
    o.insert(QStringLiteral("tradeFee"), tradeFee);
    o.insert(QStringLiteral("method"), enumJson(method));
    o.insert(QStringLiteral("order"), order);
    o.insert(QStringLiteral("type"), type);
    o.insert(QStringLiteral("eftposReceipt"), eftposReceipt);
    return o;
}

// Leaves out `finishedAt` and `eftposReceipt`, which have no key in this payload.
OrderedJson Transaction::toSyncJson() const {
    using namespace jsonforms;
    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("uuid"), uuid);
    o.insert(QStringLiteral("amount"), amount);
    o.insert(QStringLiteral("rounding"), rounding);
    o.insert(QStringLiteral("discount"), discount);
    o.insert(QStringLiteral("surcharge"), surcharge);
    o.insert(QStringLiteral("tradeFee"), tradeFee);
    // Change, currency, events and metadata have no field in Transaction, so each sync payload
    // carries these same fixed values.
    o.insert(QStringLiteral("change"), 0);
    o.insert(QStringLiteral("currency"), "AUD");
    o.insert(QStringLiteral("method"), enumJson(method));
    o.insert(QStringLiteral("type"), type);
    o.insert(QStringLiteral("status"), enumJson(status));
    // Both branches must be OrderedJson for the conditional to compile. A time 1.5 seconds after
    // the epoch is written as 1500, and an unset one as an empty OrderedJson.
    o.insert(QStringLiteral("created"),
             createdAt ? OrderedJson(createdAt->toMSecsSinceEpoch()) : OrderedJson());
    o.insert(QStringLiteral("order"), order);
    o.insert(QStringLiteral("events"), OrderedJson::array());
    o.insert(QStringLiteral("metaData"), OrderedJson::object());
    return o;
}
