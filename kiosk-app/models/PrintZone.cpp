/*
 * Maps a print zone to and from JSON and hashes it over both members that equality compares.
 */
#include "models/PrintZone.h"

PrintZone PrintZone::fromJson(const JsonReader &r) {
    return PrintZone{r.optString(QStringLiteral("uuid")), r.optString(QStringLiteral("name"))};
}

OrderedJson PrintZone::toJson() const {
    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("uuid"), uuid);
    o.insert(QStringLiteral("name"), name);
    return o;
}

size_t qHash(const PrintZone &zone, size_t seed) noexcept {
    // An absent member hashes as 0, so equal zones get equal hashes.
    const size_t u = zone.uuid ? qHash(*zone.uuid) : 0;
    const size_t n = zone.name ? qHash(*zone.name) : 0;
    return (u ^ n) ^ seed;
}
