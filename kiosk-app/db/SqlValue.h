#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaEnum>
#include <QString>

#include <optional>
#include <type_traits>
#include <variant>

// A value as SQLite stores it: NULL, 64-bit integer, double or text.
using SqlValue = std::variant<std::monostate, qint64, double, QString>;

// One present column of a value set, already in its stored form.
struct ColumnValue {
    QString column;
    SqlValue value;
};

// The stored form of each value kind. Date-times keep whole seconds (the fraction is dropped);
// truth values are 1 and 0; enumerations their index in declaration order.
namespace sqlvalue {

inline SqlValue encode(const QString &v) {
    return v;
}
inline SqlValue encode(qint64 v) {
    return v;
}
inline SqlValue encode(int v) {
    return qint64(v);
}
inline SqlValue encode(double v) {
    return v;
}
inline SqlValue encode(bool v) {
    return qint64(v ? 1 : 0);
}
inline qint64 seconds(const QDateTime &v) {
    return v.toSecsSinceEpoch();
}
inline SqlValue encode(const QDateTime &v) {
    return seconds(v);
}

template<typename E>
requires std::is_enum_v<E>
int enumIndex(E v) {
    const QMetaEnum me = QMetaEnum::fromType<E>();
    for (int i = 0; i < me.keyCount(); ++i) {
        if (me.value(i) == int(v))
            return i;
    }
    return -1;
}

template<typename E>
requires std::is_enum_v<E> SqlValue encode(E v) {
    return qint64(enumIndex(v));
}

// The member at a stored index, or nothing when the index lies outside the enumeration.
template<typename E>
requires std::is_enum_v<E> std::optional<E> enumAt(qint64 index) {
    const QMetaEnum me = QMetaEnum::fromType<E>();
    if (index < 0 || index >= me.keyCount())
        return std::nullopt;
    return static_cast<E>(me.value(int(index)));
}

template<typename E>
requires std::is_enum_v<E> QString enumName(E v) {
    const QMetaEnum me = QMetaEnum::fromType<E>();
    const char *key = me.valueToKey(int(v));
    return key ? QString::fromLatin1(key) : QString::number(int(v));
}

template<typename E>
requires std::is_enum_v<E> QString enumTypeName() {
    return QString::fromLatin1(QMetaEnum::fromType<E>().enumName());
}

template<typename T>
SqlValue encode(const std::optional<T> &v) {
    return v ? encode(*v) : SqlValue{};
}

} // namespace sqlvalue
