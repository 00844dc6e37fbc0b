/*
 * Converts pairing secrets, terminal hardware and tenants from maps, and the first two back to
 * JSON. Secrets and Tenant use the required reads for both their fields, whereas Terminal accepts
 * missing ones.
 */
#include "Terminal.h"

#include "MapReader.h"

namespace payspi {

Secrets Secrets::fromMap(const QVariantMap &map) {
    const MapReader r(map, QStringLiteral("Secrets"));
    return {r.requiredString(QStringLiteral("encKey")), r.requiredString(QStringLiteral("hmacKey"))};
}

QJsonObject Secrets::toJSON() const {
    return QJsonObject{{QStringLiteral("encKey"), encKey}, {QStringLiteral("hmacKey"), hmacKey}};
}

Terminal Terminal::fromMap(const QVariantMap &map) {
    const MapReader r(map, QStringLiteral("Terminal"));
    Terminal t;
    // Both a missing name and an unknown one end as an absent model; "vx690" gives VX690.
    if (const auto name = r.optionalString(QStringLiteral("model")))
        t.model = enumFromName<TerminalModel>(*name);
    t.printable = r.optionalBool(QStringLiteral("printable"));
    return t;
}

QJsonObject Terminal::toJSON() const {
    QJsonObject o;
    // Both keys are written even when absent, so the object keeps one shape.
    o.insert(QStringLiteral("model"), model ? QJsonValue(enumName(*model)) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("printable"), printable ? QJsonValue(*printable) : QJsonValue(QJsonValue::Null));
    return o;
}

Tenant Tenant::fromMap(const QVariantMap &map) {
    const MapReader r(map, QStringLiteral("Tenant"));
    return {r.requiredString(QStringLiteral("code")), r.requiredString(QStringLiteral("name"))};
}

} // namespace payspi
