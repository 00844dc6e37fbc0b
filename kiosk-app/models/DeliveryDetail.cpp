/*
 * Reads and writes the recipient and the address of a delivery. DeliveryDetail passes the nested
 * "address" object to DeliveryAddress through a child reader, so each struct knows only the keys
 * of its own level. Reading and writing use the same keys, so a key renamed in one direction must
 * be renamed in the other.
 */
#include "models/DeliveryDetail.h"

DeliveryAddress DeliveryAddress::fromJson(const JsonReader &r) {
    DeliveryAddress a;
    a.address1 = r.string(QStringLiteral("address1"));
    a.city = r.string(QStringLiteral("city"));
    a.postCode = r.string(QStringLiteral("postCode"));
    a.state = r.string(QStringLiteral("state"));
    return a;
}

OrderedJson DeliveryAddress::toJson() const {
    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("address1"), address1);
    o.insert(QStringLiteral("city"), city);
    o.insert(QStringLiteral("postCode"), postCode);
    o.insert(QStringLiteral("state"), state);
    return o;
}

DeliveryDetail DeliveryDetail::fromJson(const JsonReader &r) {
    DeliveryDetail d;
    d.name = r.string(QStringLiteral("name"));
    d.phone = r.string(QStringLiteral("phone"));
    // Stays a plain number in both directions and is not turned into a date-time here.
    d.expectArriveTime = r.truncated(QStringLiteral("expectArriveTime"));
    d.address = DeliveryAddress::fromJson(r.child(QStringLiteral("address")));
    return d;
}

OrderedJson DeliveryDetail::toJson() const {
    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("phone"), phone);
    o.insert(QStringLiteral("expectArriveTime"), expectArriveTime);
    o.insert(QStringLiteral("address"), address.toJson());
    return o;
}
