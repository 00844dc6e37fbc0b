#pragma once

#include "utils/json/EnumText.h"
#include "utils/json/JsonReader.h"
#include "utils/json/OrderedJson.h"

#include <QDateTime>
#include <QList>

#include <optional>

// Helpers shared by the records' JSON forms.
namespace jsonforms {

// Earliest and latest instants (ms since the epoch) that a date-time of the backend may hold.
inline constexpr qint64 kMaxEpochMs = 8'640'000'000'000'000LL;

template<typename E>
OrderedJson enumJson(const std::optional<E> &value) {
    return value ? OrderedJson(enumName(*value)) : OrderedJson();
}

template<typename E>
OrderedJson enumJson(E value) {
    return OrderedJson(enumName(value));
}

template<typename E>
OrderedJson enumListJson(const QList<E> &values) {
    OrderedJson a = OrderedJson::array();
    for (const E &v : values)
        a.append(enumName(v));
    return a;
}

// Each element through `write` (a member such as &Product::toJson or a lambda).
template<typename T, typename F>
OrderedJson listJson(const QList<T> &items, F &&write) {
    OrderedJson a = OrderedJson::array();
    for (const T &item : items)
        a.append(std::invoke(write, item));
    return a;
}

template<typename T, typename F>
OrderedJson optListJson(const std::optional<QList<T>> &items, F &&write) {
    return items ? listJson(*items, std::forward<F>(write)) : OrderedJson();
}

template<typename T, typename F>
OrderedJson optJson(const std::optional<T> &value, F &&write) {
    return value ? OrderedJson(std::invoke(write, *value)) : OrderedJson();
}

// A local date-time from integer milliseconds since the epoch under `key`; out of range fails.
QDateTime dateTimeFromMs(const JsonReader &r, const QString &key);
std::optional<QDateTime> optDateTimeFromMs(const JsonReader &r, const QString &key);

// ISO-8601 text of the local time with milliseconds and no zone ("2024-05-01T12:30:00.000").
QString isoLocal(const QDateTime &dt);
OrderedJson isoLocal(const std::optional<QDateTime> &dt);

// The text form of any JSON value: a string as itself, true/false, a whole number without a
// fraction, other numbers in shortest form, arrays and objects as compact JSON.
QString textForm(const QJsonValue &value);
// The text form of `key`, or nullopt when it is absent or null.
std::optional<QString> optTextForm(const JsonReader &r, const QString &key);

} // namespace jsonforms
