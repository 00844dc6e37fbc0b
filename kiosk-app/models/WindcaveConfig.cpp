/*
 * Reads the Windcave part of the store profile and keeps what the kiosk uses: cleaned station ids
 * and EFTPOS surcharge rows. StoreDetail::fromJson calls it only when "surcharges" is present,
 * because that list is required here while "terminalConfig" is not.
 */
#include "models/WindcaveConfig.h"

WindcaveSurcharge WindcaveSurcharge::fromJson(const JsonReader &r) {
    WindcaveSurcharge s;
    s.windcaveType = r.enumeration<WindcaveType>(QStringLiteral("windcaveType"), Qt::CaseInsensitive);
    (void)r.enumeration<CardSurchargeType>(QStringLiteral("type"), Qt::CaseInsensitive);
    s.value = r.integer(QStringLiteral("value"));
    return s;
}

WindcaveConfig WindcaveConfig::fromJson(const JsonReader &r) {
    WindcaveConfig c;
    const auto terminals = r.optList(QStringLiteral("terminalConfig"), [](const JsonReader &t) {
        // Removes spaces anywhere in the id, so "12 34" becomes "1234". A missing or blank id
        // becomes empty and is dropped by the loop below; duplicates are kept.
        return t.optString(QStringLiteral("stationId")).value_or(QString()).remove(u' ');
    });
    for (const QString &id : terminals.value_or(QStringList{})) {
        if (!id.isEmpty())
            c.stationIds << id;
    }
    // Rows are parsed before they are filtered, so a malformed H5 row still fails the read
    // although it would not be kept.
    for (const WindcaveSurcharge &s : r.list(QStringLiteral("surcharges"), &WindcaveSurcharge::fromJson)) {
        if (s.windcaveType == WindcaveType::EFTPOS)
            c.surcharges << s;
    }
    return c;
}
