/*
 * Reads one store list entry, in which `id` and `name` are required while logo and phone may be
 * missing.
 */
#include "models/StoreThumbnail.h"

StoreThumbnail StoreThumbnail::fromJson(const JsonReader &r) {
    StoreThumbnail t;
    t.id = r.string(QStringLiteral("id"));
    t.logoImgUrl = r.optString(QStringLiteral("logoImgUrl"));
    t.name = r.string(QStringLiteral("name"));
    t.phone = r.optString(QStringLiteral("phone"));
    return t;
}
