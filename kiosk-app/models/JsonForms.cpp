/*
 * Holds the conversions that the records share: date-times from epoch milliseconds and to ISO
 * text, and the text form of loosely typed values. The optional readers test the key first and
 * then leave the work to the plain ones.
 */
#include "models/JsonForms.h"

#include <QJsonDocument>

#include <cmath>

namespace jsonforms {

QDateTime dateTimeFromMs(const JsonReader &r, const QString &key) {
    const qint64 ms = r.integer(key);
    // Both bounds are still accepted; they lie 100 million days either side of the epoch.
    if (ms < -kMaxEpochMs || ms > kMaxEpochMs)
        r.fail(key, QStringLiteral("date-time out of range"));
    return QDateTime::fromMSecsSinceEpoch(ms);
}

std::optional<QDateTime> optDateTimeFromMs(const JsonReader &r, const QString &key) {
    if (!r.has(key))
        return std::nullopt;
    return dateTimeFromMs(r, key);
}

QString isoLocal(const QDateTime &dt) {
    // The text carries no offset, so it names an instant only together with the time zone it was
    // written in.
    return dt.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

OrderedJson isoLocal(const std::optional<QDateTime> &dt) {
    return dt ? OrderedJson(isoLocal(*dt)) : OrderedJson();
}

QString textForm(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Below 2^53 a double holds each whole number exactly, so these are printed as integers:
        // 5.0 gives "5". Fractions and larger values take the shortest form below, so 1.5 gives
        // "1.5" and 1e20 gives "1e+20".
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9007199254740992.0)
            return QString::number(value.toInteger(static_cast<qint64>(d)));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    // Reached for null and undefined values; optTextForm tests the key first and answers nullopt
    // when it is absent.
    return QStringLiteral("null");
}

std::optional<QString> optTextForm(const JsonReader &r, const QString &key) {
    if (!r.has(key))
        return std::nullopt;
    return textForm(r.value(key));
}

} // namespace jsonforms
