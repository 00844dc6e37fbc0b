#pragma once

#include "db/SqlValue.h"
#include "db/Value.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>
#include <type_traits>

// Text and JSON forms shared by the row records and value sets: "Name(field: value, ...)" and
// { field: value } with enumerations as their index and date-times in milliseconds.
namespace fieldtext {

inline QString text(const QString &v) {
    return v;
}
inline QString text(qint64 v) {
    return QString::number(v);
}
inline QString text(int v) {
    return QString::number(v);
}
inline QString text(double v) {
    return QString::number(v, 'g', 17);
}
inline QString text(bool v) {
    return v ? QStringLiteral("true") : QStringLiteral("false");
}
inline QString text(const QDateTime &v) {
    return v.toString(Qt::ISODateWithMs);
}
template<typename E>
requires std::is_enum_v<E> QString text(E v) {
    return sqlvalue::enumTypeName<E>() + u'.' + sqlvalue::enumName(v);
}
template<typename T>
QString text(const std::optional<T> &v) {
    return v ? text(*v) : QStringLiteral("null");
}
template<typename T>
QString text(const Value<T> &v) {
    return v.present() ? text(v.value()) : QStringLiteral("absent");
}

inline QJsonValue json(const QString &v) {
    return v;
}
inline QJsonValue json(qint64 v) {
    return v;
}
inline QJsonValue json(int v) {
    return v;
}
inline QJsonValue json(double v) {
    return v;
}
inline QJsonValue json(bool v) {
    return v;
}
inline QJsonValue json(const QDateTime &v) {
    return v.toMSecsSinceEpoch();
}
template<typename E>
requires std::is_enum_v<E> QJsonValue json(E v) {
    return sqlvalue::enumIndex(v);
}
template<typename T>
QJsonValue json(const std::optional<T> &v) {
    return v ? json(*v) : QJsonValue(QJsonValue::Null);
}

// Collects "name: value" parts for a text form.
class TextBuilder {
public:
    template<typename T>
    void operator()(const char *name, const T &value) {
        m_parts << QString::fromLatin1(name) + QStringLiteral(": ") + text(value);
    }
    [[nodiscard]] QString result(const char *recordName) const {
        return QString::fromLatin1(recordName) + u'(' + m_parts.join(QStringLiteral(", ")) + u')';
    }

private:
    QStringList m_parts;
};

class JsonBuilder {
public:
    template<typename T>
    void operator()(const char *name, const T &value) {
        m_object.insert(QString::fromLatin1(name), json(value));
    }
    [[nodiscard]] const QJsonObject &result() const { return m_object; }

private:
    QJsonObject m_object;
};

} // namespace fieldtext

// Text, JSON and hash forms for any record whose fields are listed by a visit() member.
template<typename Record>
QString recordText(const Record &r, const char *recordName) {
    fieldtext::TextBuilder b;
    r.visit(b);
    return b.result(recordName);
}

template<typename Record>
QJsonObject recordJson(const Record &r) {
    fieldtext::JsonBuilder b;
    r.visit(b);
    return b.result();
}

// The text form lists every field, so hashing it combines all of them.
template<typename Record>
size_t recordHash(const Record &r, size_t seed) {
    return qHash(recordText(r, ""), seed);
}
