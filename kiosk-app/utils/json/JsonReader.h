#pragma once

#include "utils/json/EnumText.h"
#include "utils/json/JsonTree.h"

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
#include <vector>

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

    // Parses a whole JSON text that must hold an object. The reader keeps the parsed text as one
    // compact tree, so large replies (menus) read fast and free as a whole.
    static JsonReader parse(const QByteArray &text, const QString &path = {});

    // The object as Qt's JSON object (built on first use for a parsed reader).
    [[nodiscard]] const QJsonObject &object() const;
    // Paths are put together only when a read fails, so good input pays nothing for them.
    [[nodiscard]] QString path() const;
    [[nodiscard]] QString pathOf(const QString &key) const;
    // A reader of another object that stands at this reader's path (a reshaped copy of it).
    [[nodiscard]] JsonReader withObject(QJsonObject object) const;

    // Present and not null.
    [[nodiscard]] bool has(const QString &key) const;
    [[nodiscard]] bool contains(const QString &key) const;
    [[nodiscard]] QJsonValue value(const QString &key) const;

    [[nodiscard]] QString string(const QString &key) const;
    [[nodiscard]] std::optional<QString> optString(const QString &key) const;
    [[nodiscard]] bool boolean(const QString &key) const;
    [[nodiscard]] std::optional<bool> optBoolean(const QString &key) const;
    [[nodiscard]] double number(const QString &key) const;
    [[nodiscard]] std::optional<double> optNumber(const QString &key) const;

    // A whole number (5 or 5.0; never 5.5).
    template<std::integral T = qint64>
    [[nodiscard]] T integer(const QString &key) const {
        return checkedInt<T>(key, slot(key), false);
    }
    template<std::integral T = qint64>
    [[nodiscard]] std::optional<T> optInteger(const QString &key) const {
        const Slot v = slot(key);
        if (isAbsent(kind(v)))
            return std::nullopt;
        return checkedInt<T>(key, v, false);
    }
    // Any number with its integer part kept (4.7 reads as 4).
    template<std::integral T = qint64>
    [[nodiscard]] T truncated(const QString &key) const {
        return checkedInt<T>(key, slot(key), true);
    }
    template<std::integral T = qint64>
    [[nodiscard]] std::optional<T> optTruncated(const QString &key) const {
        const Slot v = slot(key);
        if (isAbsent(kind(v)))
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
        const Slot a = slot(key);
        if (kind(a) != Kind::Array)
            failType(key, QStringLiteral("array"), kind(a));
        return readList(key, a, std::forward<F>(read));
    }
    // The same for an optional array: absent or null gives std::nullopt.
    template<typename F>
    [[nodiscard]] auto optList(const QString &key, F &&read) const
        -> std::optional<QList<std::invoke_result_t<F, const JsonReader &>>> {
        const Slot a = slot(key);
        const Kind k = kind(a);
        if (isAbsent(k))
            return std::nullopt;
        if (k != Kind::Array)
            failType(key, QStringLiteral("array"), k);
        return readList(key, a, std::forward<F>(read));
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
        const Slot a = slot(key);
        if (kind(a) != Kind::Array)
            failType(key, QStringLiteral("array"), kind(a));
        const std::vector<Slot> items = elements(a);
        QList<T> out;
        out.reserve(qsizetype(items.size()));
        for (size_t i = 0; i < items.size(); ++i)
            out << checkedIntAt<T>([&] { return elementPath(pathOf(key), qsizetype(i)); }, items[i], true);
        return out;
    }
    // An optional array of member names; absent or null gives the empty list.
    template<typename E>
    [[nodiscard]] QList<E> enumerationList(const QString &key,
                                           Qt::CaseSensitivity cs = Qt::CaseSensitive) const {
        QList<E> out;
        const Slot a = slot(key);
        const Kind k = kind(a);
        if (isAbsent(k))
            return out;
        if (k != Kind::Array)
            failType(key, QStringLiteral("array"), k);
        const std::vector<Slot> items = elements(a);
        for (size_t i = 0; i < items.size(); ++i) {
            const auto path = [&] {
                return elementPath(pathOf(key), qsizetype(i));
            };
            if (kind(items[i]) != Kind::String)
                failTypeAt(path(), QStringLiteral("string"), kind(items[i]));
            out << enumAt<E>(path, stringOf(items[i]), cs);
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
    // One step of a reader's position: a key below the parent, or an index into the parent list.
    struct PathNode {
        std::shared_ptr<const PathNode> parent;
        QString key;
        qsizetype index = -1;
    };
    enum class Kind { Absent, Null, Bool, Number, String, Array, Object };
    // One value below this reader: inside Qt's object, or a node of the parsed tree.
    struct Slot {
        QJsonValue qt{QJsonValue::Undefined};
        std::uint32_t at = JsonTree::npos;
    };

    static bool isAbsent(Kind k) { return k == Kind::Absent || k == Kind::Null; }
    static QString kindName(Kind k);
    [[nodiscard]] Slot slot(const QString &key) const;
    [[nodiscard]] Kind kind(const Slot &v) const;
    [[nodiscard]] QString stringOf(const Slot &v) const;
    [[nodiscard]] double doubleOf(const Slot &v) const;
    [[nodiscard]] QJsonValue jsonOf(const Slot &v) const;
    [[nodiscard]] std::vector<Slot> elements(const Slot &array) const;
    // A reader of the object in `v` (already checked to be one) standing at `node`.
    [[nodiscard]] JsonReader readerOf(const Slot &v, std::shared_ptr<const PathNode> node) const;

    [[noreturn]] void failType(const QString &key, const QString &expected, Kind got) const;
    [[noreturn]] static void failTypeAt(const QString &path, const QString &expected, Kind got);
    static QString elementPath(const QString &arrayPath, qsizetype index);
    // The whole number held by `v`, or nullopt when it is not finite, not whole (unless truncating)
    // or outside the range of qint64.
    [[nodiscard]] std::optional<qint64> toInt64(const Slot &v, bool truncate) const;

    template<std::integral T>
    T checkedInt(const QString &key, const Slot &v, bool truncate) const {
        return checkedIntAt<T>([&] { return pathOf(key); }, v, truncate);
    }

    template<std::integral T, typename PathFn>
    T checkedIntAt(const PathFn &path, const Slot &v, bool truncate) const {
        if (kind(v) != Kind::Number)
            failTypeAt(path(), truncate ? QStringLiteral("number") : QStringLiteral("integer"), kind(v));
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
    auto readList(const QString &key, const Slot &a, F &&read) const {
        using T = std::invoke_result_t<F, const JsonReader &>;
        const std::vector<Slot> items = elements(a);
        QList<T> out;
        out.reserve(qsizetype(items.size()));
        const auto listNode = std::make_shared<const PathNode>(PathNode{m_node, key, -1});
        for (size_t i = 0; i < items.size(); ++i) {
            auto node = std::make_shared<const PathNode>(PathNode{listNode, {}, qsizetype(i)});
            if (kind(items[i]) != Kind::Object)
                failTypeAt(JsonReader(node).path(), QStringLiteral("object"), kind(items[i]));
            out.append(read(readerOf(items[i], std::move(node))));
        }
        return out;
    }

    explicit JsonReader(std::shared_ptr<const PathNode> node)
        : m_node(std::move(node)) {}
    static std::shared_ptr<const PathNode> rootNode(const QString &path);

    // A reader of Qt's object holds it here; a parsed reader builds it on the first object().
    mutable QJsonObject m_object;
    mutable bool m_objectBuilt = true;
    std::shared_ptr<const JsonTree> m_tree; // set for a reader of a parsed text
    std::uint32_t m_at = 0;                 // its object's node
    std::shared_ptr<const PathNode> m_node; // null for an unnamed root
};
