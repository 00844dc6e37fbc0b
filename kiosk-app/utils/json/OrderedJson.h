#pragma once

#include <cmath>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A JSON value whose objects keep their keys in insertion order. Wire bodies are built with it so
// that their text follows the key order a peer expects (and signs); `toJson` writes compact text
// escaped the way QJsonDocument escapes it.
class OrderedJson {
public:
    enum class Kind { Null, Bool, Integer, Double, String, Array, Object };

    OrderedJson() = default;
    OrderedJson(std::nullptr_t) {}
    OrderedJson(bool b)
        : m_kind(Kind::Bool)
        , m_bool(b) {}
    OrderedJson(int i)
        : m_kind(Kind::Integer)
        , m_int(i) {}
    OrderedJson(qint64 i)
        : m_kind(Kind::Integer)
        , m_int(i) {}
    OrderedJson(double d)
        : m_kind(Kind::Double)
        , m_double(d) {}
    OrderedJson(const QString &s)
        : m_kind(Kind::String)
        , m_string(s) {}
    OrderedJson(QString &&s)
        : m_kind(Kind::String)
        , m_string(std::move(s)) {}
    OrderedJson(const char *utf8)
        : m_kind(Kind::String)
        , m_string(QString::fromUtf8(utf8)) {}
    OrderedJson(const QStringList &list);
    template<typename T>
    OrderedJson(const std::optional<T> &v) {
        if (v)
            *this = OrderedJson(*v);
    }

    static OrderedJson array() { return OrderedJson(Kind::Array); }
    static OrderedJson object() { return OrderedJson(Kind::Object); }
    // Objects of a QJsonObject come in its (sorted) key order.
    static OrderedJson fromJsonValue(const QJsonValue &value);
    // Reads JSON text keeping every object's key order. Text the toolkit's reader refuses (trailing
    // bytes included) gives std::nullopt and, when asked, the reason.
    static std::optional<OrderedJson> parse(const QByteArray &text, QString *error = nullptr);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] bool isNull() const { return m_kind == Kind::Null; }
    [[nodiscard]] bool isObject() const { return m_kind == Kind::Object; }
    [[nodiscard]] bool isArray() const { return m_kind == Kind::Array; }

    // Object: adds the key at the end, or replaces its value in place when it exists.
    OrderedJson &insert(const QString &key, OrderedJson value);
    // Array: adds the value at the end.
    OrderedJson &append(OrderedJson value);
    // Object: drops the key; false when it was not there.
    bool remove(const QString &key);

    [[nodiscard]] qsizetype size() const { return static_cast<qsizetype>(m_items.size()); }
    [[nodiscard]] QStringList keys() const;
    // Object member or array element; nullptr when there is none.
    [[nodiscard]] const OrderedJson *find(const QString &key) const;
    [[nodiscard]] OrderedJson *find(const QString &key);
    [[nodiscard]] const OrderedJson &at(qsizetype index) const {
        return m_items.at(static_cast<size_t>(index));
    }
    [[nodiscard]] OrderedJson &at(qsizetype index) { return m_items.at(static_cast<size_t>(index)); }
    [[nodiscard]] const OrderedJson &operator[](const QString &key) const;

    [[nodiscard]] bool toBool() const { return m_bool; }
    // A double converts only when it is finite and fits; anything else is 0.
    [[nodiscard]] qint64 toInteger() const {
        if (m_kind != Kind::Double)
            return m_int;
        constexpr double kLimit = 9223372036854775808.0; // 2^63
        return std::isfinite(m_double) && m_double > -kLimit && m_double < kLimit ? qint64(m_double) : 0;
    }
    [[nodiscard]] double toDouble() const { return m_kind == Kind::Integer ? double(m_int) : m_double; }
    [[nodiscard]] const QString &toString() const { return m_string; }

    // Compact JSON text.
    [[nodiscard]] QByteArray toJson() const;
    [[nodiscard]] QJsonValue toJsonValue() const;
    [[nodiscard]] QJsonObject toJsonObject() const { return toJsonValue().toObject(); }
    [[nodiscard]] QJsonArray toJsonArray() const { return toJsonValue().toArray(); }

    // Same kind and value; objects compare key order too.
    bool operator==(const OrderedJson &other) const;

    // Appends `text` as a JSON string literal, quotes included.
    static void writeString(QByteArray &out, const QString &text);

private:
    explicit OrderedJson(Kind kind)
        : m_kind(kind) {}
    void write(QByteArray &out) const;

    Kind m_kind = Kind::Null;
    bool m_bool = false;
    qint64 m_int = 0;
    double m_double = 0;
    QString m_string;
    std::vector<QString> m_keys;      // objects: one key per item
    std::vector<OrderedJson> m_items; // array elements or object values
};
