/*
 * Converts the ANZ surcharge settings between JSON and structs, with the store configuration
 * handing each row to AnzPosSurcharge in both directions. An absent member of a row is read as
 * empty text or 0 and written back as that value, so its absence does not survive a round trip.
 */
#include "models/AnzPosStoreConfig.h"

#include "models/JsonForms.h"

AnzPosSurcharge AnzPosSurcharge::fromJson(const JsonReader &r) {
    AnzPosSurcharge s;
    s.anzType = r.optString(QStringLiteral("anzType")).value_or(QString());
    s.type = r.optString(QStringLiteral("type")).value_or(QString());
    s.value = r.optInteger(QStringLiteral("value")).value_or(0);
    return s;
}

OrderedJson AnzPosSurcharge::toJson() const {
    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("anzType"), anzType);
    o.insert(QStringLiteral("type"), type);
    o.insert(QStringLiteral("value"), value);
    return o;
}

AnzPosStoreConfig AnzPosStoreConfig::fromJson(const JsonReader &r) {
    return AnzPosStoreConfig{r.listOrEmpty(QStringLiteral("surcharges"), &AnzPosSurcharge::fromJson)};
}

OrderedJson AnzPosStoreConfig::toJson() const {
    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("surcharges"), jsonforms::listJson(surcharges, &AnzPosSurcharge::toJson));
    return o;
}
