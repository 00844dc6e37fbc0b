#pragma once

#include <QJsonValue>
#include <QString>

#include <cmath>

namespace SocketJsonText {

// A JSON value as text the way the station's ids and statuses may come: strings as they are,
// whole numbers in decimal, booleans as "true"/"false". Objects, arrays and null give empty.
inline QString of(const QJsonValue &value) {
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.007199254740992e15)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 17);
    }
    return {};
}

} // namespace SocketJsonText
