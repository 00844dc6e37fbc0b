/*
 * Turns a stored document's loosely typed fields into text members and writes them back as a
 * history document. fromMap runs the fields through textOf, so a number or nested object sent
 * where text is expected still arrives as text. A missing type, message or deviceId becomes empty,
 * while the optional fields stay unset. toMap leaves out the document id and adds the processing
 * time.
 */
#include "FirestoreMessageModel.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace {
std::optional<QString> textOf(const QJsonValue &v) {
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // Whole numbers below 2^53 print without exponent or fraction: 1700000000000 gives
        // "1700000000000" and 12.0 gives "12".
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9007199254740992.0)
            return QString::number(qint64(d));
        // Seventeen significant digits let a double be read back unchanged.
        return QString::number(d, 'g', 17);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    // Null counts as missing, so a null type becomes "" and a null table stays unset.
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return std::nullopt;
}
} // namespace

FirestoreMessageModel FirestoreMessageModel::fromMap(const QJsonObject &fields, const QString &id) {
    FirestoreMessageModel m;
    m.id = id;
    m.type = textOf(fields.value(QLatin1String("type"))).value_or(QString());
    m.message = textOf(fields.value(QLatin1String("message"))).value_or(QString());
    m.deviceId = textOf(fields.value(QLatin1String("deviceId"))).value_or(QString());
    m.deviceType = textOf(fields.value(QLatin1String("deviceType")));
    m.body = textOf(fields.value(QLatin1String("body")));
    m.table = textOf(fields.value(QLatin1String("table")));
    return m;
}

OrderedJson FirestoreMessageModel::toMap(qint64 processTimeMs) const {
    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("type"), type);
    o.insert(QStringLiteral("message"), message);
    o.insert(QStringLiteral("deviceId"), deviceId);
    o.insert(QStringLiteral("deviceType"), deviceType);
    o.insert(QStringLiteral("body"), body);
    o.insert(QStringLiteral("processTime"), processTimeMs);
    o.insert(QStringLiteral("table"), table);
    return o;
}
