#include "models/JsonForms.h"

namespace jsonforms {

QDateTime dateTimeFromMs(const JsonReader &r, const QString &key) {
    const qint64 ms = r.integer(key);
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
    return dt.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

OrderedJson isoLocal(const std::optional<QDateTime> &dt) {
    return dt ? OrderedJson(isoLocal(*dt)) : OrderedJson();
}

} // namespace jsonforms
