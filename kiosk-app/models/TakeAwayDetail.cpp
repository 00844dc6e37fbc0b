/*
 * Reads the take-away details of an order and writes them in two forms, a full one and a reduced
 * one for syncing. No field is required, so an empty object reads as a record with nothing set.
 */
#include "models/TakeAwayDetail.h"

TakeAwayDetail TakeAwayDetail::fromJson(const JsonReader &r) {
    TakeAwayDetail d;
    d.customerLastName = r.optString(QStringLiteral("customerLastName"));
    d.customerName = r.optString(QStringLiteral("customerName"));
    d.phone = r.optString(QStringLiteral("phone"));
    d.pickUpTime = r.optTruncated(QStringLiteral("pickUpTime"));
    d.deliveryProvider = r.optString(QStringLiteral("deliveryProvider"));
    return d;
}

// Uses the same five keys as fromJson, so the two must change together.
OrderedJson TakeAwayDetail::toJson() const {
    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("customerLastName"), customerLastName);
    o.insert(QStringLiteral("customerName"), customerName);
    o.insert(QStringLiteral("phone"), phone);
    o.insert(QStringLiteral("pickUpTime"), pickUpTime);
    o.insert(QStringLiteral("deliveryProvider"), deliveryProvider);
    return o;
}

// Leaves out `customerLastName` and `deliveryProvider`; a record read back from this form has lost
// both.
OrderedJson TakeAwayDetail::toSyncJson() const {
    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("customerName"), customerName);
    o.insert(QStringLiteral("phone"), phone);
    o.insert(QStringLiteral("pickUpTime"), pickUpTime);
    return o;
}
