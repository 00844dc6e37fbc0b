#pragma once

#include "utils/json/EnumText.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <concepts>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

// A read that met a missing key, a value of another type, a number that is not a usable integer
// or an unknown enumeration name. The message starts with the key path ("items[2].product.price").
class JsonReadError : public std::runtime_error {
public:
    JsonReadError(const QString &path, const QString &reason);

    [[nodiscard]] const QString &path() const { return m_path; }
    [[nodiscard]] const QString &reason() const { return m_reason; }

private:
    QString m_path;
    QString m_reason;
};

// Strict typed access to one JSON object. Required reads throw JsonReadError naming the key path;
// optional reads give std::nullopt for an absent key or null and still throw on another type.
// Integers come only from finite numbers inside the target type's range, so a huge or non-finite
// number never reaches an integer cast.
class JsonReader {
public:
    // The value must be an object; `path` names it in error messages (empty for the root).
    explicit JsonReader(const QJsonValue &value, QString path = {});
    explicit JsonReader(QJsonObject object, QString path = {});

    // Parses a whole JSON text that must hold an object.
    static JsonReader parse(const QByteArray &text, const QString &path = {});

    [[nodiscard]] const QJsonObject &object() const { return m_object; }
    // Paths are put together only when a read fails, so good input pays nothing for them.
    [[nodiscard]] QString path() const;
    [[nodiscard]] QString pathOf(const QString &key) const;
    // A reader of another object that stands at this reader's path (a reshaped copy of it).
    [[nodiscard]] JsonReader withObject(QJsonObject object) const;

    // Present and not null.
    [[nodiscard]] bool has(const QString &key) const;
    [[nodiscard]] bool contains(const QString &key) const { return m_object.contains(key); }
    [[nodiscard]] QJsonValue value(const QString &key) const { return m_object.value(key); }

    [[nodiscard]] QString string(const QString &key) const;
    [[nodiscard]] std::optional<QString> optString(const QString &key) const;
    [[nodiscard]] bool boolean(const QString &key) const;
    [[nodiscard]] std::optional<bool> optBoolean(const QString &key) const;
    [[nodiscard]] double number(const QString &key) const;
    [[nodiscard]] std::optional<double> optNumber(const QString &key) const;

    // A whole number (5 or 5.0; never 5.5).
    template<std::integral T = qint64>
    [[nodiscard]] T integer(const QString &key) const {
        return checkedInt<T>(key, requireValue(key), false);
    }
    template<std::integral T = qint64>
    [[nodiscard]] std::optional<T> optInteger(const QString &key) const {
        const QJsonValue v = m_object.value(key);
        if (isAbsent(v))
            return std::nullopt;
        return checkedInt<T>(key, v, false);
    }
    // Any number with its integer part kept (4.7 reads as 4).
    template<std::integral T = qint64>
    [[nodiscard]] T truncated(const QString &key) const {
        return checkedInt<T>(key, requireValue(key), true);
    }
    template<std::integral T = qint64>
    [[nodiscard]] std::optional<T> optTruncated(const QString &key) const {
        const QJsonValue v = m_object.value(key);
        if (isAbsent(v))
            return std::nullopt;
        return checkedInt<T>(key, v, true);
    }

    [[nodiscard]] JsonReader child(const QString &key) const;
    [[nodiscard]] std::optional<JsonReader> optChild(const QString &key) const;
    [[nodiscard]] QJsonArray array(const QString &key) const;
    [[nodiscard]] std::optional<QJsonArray> optArray(const QString &key) const;
    [[nodiscard]] QStringList stringList(const QString &key) const;
    [[nodiscard]] std::optional<QStringList> optStringList(const QString &key) const;

    // Every element of a required array of objects, each through `read(JsonReader)`.
    template<typename F>
    [[nodiscard]] auto list(const QString &key, F &&read) const {
        return readList(key, array(key), std::forward<F>(read));
    }
    // The same for an optional array: absent or null gives std::nullopt.
    template<typename F>
    [[nodiscard]] auto optList(const QString &key, F &&read) const
        -> std::optional<QList<std::invoke_result_t<F, const JsonReader &>>> {
        const std::optional<QJsonArray> a = optArray(key);
        if (!a)
            return std::nullopt;
        return readList(key, *a, std::forward<F>(read));
    }
    // An optional array of objects where absent or null reads as the empty list.
    template<typename F>
    [[nodiscard]] auto listOrEmpty(const QString &key, F &&read) const {
        return optList(key, std::forward<F>(read))
            .value_or(QList<std::invoke_result_t<F, const JsonReader &>>{});
    }

    // A required array of numbers, each with its integer part kept.
    template<std::integral T = qint64>
    [[nodiscard]] QList<T> truncatedList(const QString &key) const {
        const QJsonArray a = array(key);
        QList<T> out;
        out.reserve(a.size());
        for (qsizetype i = 0; i < a.size(); ++i)
            out << checkedIntAt<T>([&] { return elementPath(pathOf(key), i); }, a.at(i), true);
        return out;
    }
    // An optional array of member names; absent or null gives the empty list.
    template<typename E>
    [[nodiscard]] QList<E> enumerationList(const QString &key,
                                           Qt::CaseSensitivity cs = Qt::CaseSensitive) const {
        QList<E> out;
        const std::optional<QJsonArray> a = optArray(key);
        for (qsizetype i = 0; a && i < a->size(); ++i) {
            const auto path = [&] {
                return elementPath(pathOf(key), i);
            };
            if (!a->at(i).isString())
                failTypeAt(path(), QStringLiteral("string"), a->at(i));
            out << enumAt<E>(path, a->at(i).toString(), cs);
        }
        return out;
    }

    // Enumerations by member name, exact or ignoring case.
    template<typename E>
    [[nodiscard]] E enumeration(const QString &key, Qt::CaseSensitivity cs = Qt::CaseSensitive) const {
        return enumFrom<E>(key, string(key), cs);
    }
    template<typename E>
    [[nodiscard]] std::optional<E> optEnumeration(const QString &key,
                                                  Qt::CaseSensitivity cs = Qt::CaseSensitive) const {
        const std::optional<QString> s = optString(key);
        if (!s)
            return std::nullopt;
        return enumFrom<E>(key, *s, cs);
    }
    // Names a path for a failure found by the caller (a rule beyond types).
    [[noreturn]] void fail(const QString &key, const QString &reason) const;

    // Names the JSON type of a value for error messages.
    static QString typeName(const QJsonValue &value);

private:
    static bool isAbsent(const QJsonValue &v) { return v.isNull() || v.isUndefined(); }
    QJsonValue requireValue(const QString &key) const;
    [[noreturn]] void failType(const QString &key, const QString &expected, const QJsonValue &got) const;
    [[noreturn]] static void failTypeAt(const QString &path, const QString &expected, const QJsonValue &got);
    static QString elementPath(const QString &arrayPath, qsizetype index);
    // The whole number held by `v`, or nullopt when it is not finite, not whole (unless truncating)
    // or outside the range of qint64.
    static std::optional<qint64> toInt64(const QJsonValue &v, bool truncate);

    template<std::integral T>
    T checkedInt(const QString &key, const QJsonValue &v, bool truncate) const {
        return checkedIntAt<T>([&] { return pathOf(key); }, v, truncate);
    }

    template<std::integral T, typename PathFn>
    static T checkedIntAt(const PathFn &path, const QJsonValue &v, bool truncate) {
        if (!v.isDouble())
            failTypeAt(path(), truncate ? QStringLiteral("number") : QStringLiteral("integer"), v);
        const std::optional<qint64> i = toInt64(v, truncate);
        if (!i)
            throw JsonReadError(path(), truncate ? QStringLiteral("number is not finite or out of range")
                                                 : QStringLiteral("expected a whole number in range"));
        if constexpr (!std::is_same_v<T, qint64>) {
            if (*i < static_cast<qint64>(std::numeric_limits<T>::min()) ||
                *i > static_cast<qint64>(std::numeric_limits<T>::max()))
                throw JsonReadError(path(), QStringLiteral("integer out of range"));
        }
        return static_cast<T>(*i);
    }

    template<typename E, typename PathFn>
    static E enumAt(const PathFn &path, const QString &name, Qt::CaseSensitivity cs) {
        if (const std::optional<E> e = EnumText<E>::fromName(name, cs))
            return *e;
        throw JsonReadError(
            path(), QStringLiteral("\"%1\" is not one of %2").arg(name, EnumText<E>::names().join(u", ")));
    }

    template<typename E>
    E enumFrom(const QString &key, const QString &name, Qt::CaseSensitivity cs) const {
        return enumAt<E>([&] { return pathOf(key); }, name, cs);
    }

    template<typename F>
    auto readList(const QString &key, const QJsonArray &a, F &&read) const {
        using T = std::invoke_result_t<F, const JsonReader &>;
        QList<T> out;
        out.reserve(a.size());
        const auto listNode = std::make_shared<const PathNode>(PathNode{m_node, key, -1});
        for (qsizetype i = 0; i < a.size(); ++i) {
            const QJsonValue v = a.at(i);
            JsonReader element(std::make_shared<const PathNode>(PathNode{listNode, {}, i}));
            if (!v.isObject())
                failTypeAt(element.path(), QStringLiteral("object"), v);
            element.m_object = v.toObject();
            out.append(read(element));
        }
        return out;
    }

    // One step of a reader's position: a key below the parent, or an index into the parent list.
    struct PathNode {
        std::shared_ptr<const PathNode> parent;
        QString key;
        qsizetype index = -1;
    };
    explicit JsonReader(std::shared_ptr<const PathNode> node)
        : m_node(std::move(node)) {}
    static std::shared_ptr<const PathNode> rootNode(const QString &path);

    QJsonObject m_object;
    std::shared_ptr<const PathNode> m_node; // null for an unnamed root
};
