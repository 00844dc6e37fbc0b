/*
 * Builds the store profile from one JSON object by handing each nested object or list to the
 * fromJson of its own type. Members read with string, child or list are required, while the opt
 * readers leave a member unset when its key is absent. Payment provider blocks are independent of
 * each other, so a store may have several or none.
 */
#include "models/StoreDetail.h"

// The values are matched to Address by position. All four members have the same type, so a swapped
// pair would still compile and put, say, the city in the postcode.
Address Address::fromJson(const JsonReader &r) {
    return Address{r.optString(QStringLiteral("address1")), r.optString(QStringLiteral("city")),
                   r.optString(QStringLiteral("postCode")), r.optString(QStringLiteral("state"))};
}

StripeConfig StripeConfig::fromJson(const JsonReader &r) {
    return StripeConfig{r.optString(QStringLiteral("accountId")), r.optNumber(QStringLiteral("fee"))};
}

// A StoreDetail is returned only when every read succeeds, so callers never get a half-filled
// profile from here.
StoreDetail StoreDetail::fromJson(const JsonReader &r) {
    StoreDetail d;
    d.id = r.string(QStringLiteral("id"));
    d.name = r.string(QStringLiteral("name"));
    d.storeConfig = StoreConfig::fromJson(r.child(QStringLiteral("storeConfig")));
    d.logoImgUrl = r.optString(QStringLiteral("logoImgUrl"));
    d.tables = r.list(QStringLiteral("tables"), &StoreTable::fromJson);
    // The optional stays empty without the object, which keeps "not configured" distinct from a
    // configuration whose fields are all unset.
    if (const auto s = r.optChild(QStringLiteral("stripeConfig")))
        d.stripeConfig = StripeConfig::fromJson(*s);
    if (const auto a = r.optChild(QStringLiteral("assemblyPayConfig")))
        d.assemblyPayConfig = AssemblyPayConfig::fromJson(*a);
    d.printZones = r.list(QStringLiteral("printZones"), &PrintZone::fromJson);
    // Without surcharge rows the store has no usable Windcave configuration.
    if (const auto w = r.optChild(QStringLiteral("windcaveStoreConfig"));
        w && w->has(QStringLiteral("surcharges")))
        d.windcaveStoreConfig = WindcaveConfig::fromJson(*w);
    if (const auto a = r.optChild(QStringLiteral("anzPosStoreConfig")))
        d.anzPosStoreConfig = AnzPosStoreConfig::fromJson(*a);
    if (const auto h = r.optChild(QStringLiteral("huepayStoreConfig")))
        d.huepayStoreConfig = HuepayStoreConfig::fromJson(*h);
    if (const auto p = r.optChild(QStringLiteral("pyngStoreConfig")))
        d.pyngStoreConfig = PyngStoreConfig::fromJson(*p);
    // Absent text becomes an empty string, so for `abn` and `phone` a missing value and an empty
    // one look the same afterwards.
    d.abn = r.optString(QStringLiteral("abn")).value_or(QString());
    d.phone = r.optString(QStringLiteral("phone")).value_or(QString());
    // Both enclosing objects are required, although each field inside the address may be missing.
    d.address = Address::fromJson(r.child(QStringLiteral("location")).child(QStringLiteral("address")));
    return d;
}
