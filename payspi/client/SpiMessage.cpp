/*
 * Reads a terminal message from a map and picks texts out of its data.
 */
#include "SpiMessage.h"

#include "MapReader.h"

namespace payspi {

SpiMessage SpiMessage::fromMap(const QVariantMap &map) {
    const MapReader r(map, QStringLiteral("SpiMessage"));
    SpiMessage m;
    m.id = r.optionalString(QStringLiteral("id"));
    m.event = r.optionalString(QStringLiteral("event"));
    m.data = r.optionalMap(QStringLiteral("data"));
    return m;
}

std::optional<QString> SpiMessage::dataText(const QString &key) const {
    if (!data)
        return std::nullopt;
    // A missing key yields an invalid QVariant. The type is tested because toString() would turn
    // the number 5 into "5".
    const QVariant v = data->value(key);
    if (MapReader::isNull(v) || v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

} // namespace payspi
