/*
 * Builds, edits, compares and writes a JSON value held as a kind tag plus storage for each kind.
 * An object lives in two parallel vectors, m_keys and m_items, matched by index, so insert and
 * remove change both together and lookups scan the keys in order. An array uses m_items alone.
 * Conversion from and to QJsonValue recurses through the children, while toJson passes a single
 * buffer down through write, which appends the children in stored order.
 */
#include "utils/json/OrderedJson.h"

#include <QJsonDocument>

#include <cmath>

// An empty list gives an empty array, written as [], and not null.
OrderedJson::OrderedJson(const QStringList &list)
    : m_kind(Kind::Array) {
    m_items.reserve(static_cast<size_t>(list.size()));
    for (const QString &s : list)
        m_items.emplace_back(s);
}

OrderedJson OrderedJson::fromJsonValue(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::Bool:
        return OrderedJson(value.toBool());
    case QJsonValue::Double: {
        // Whole numbers in range stay integers, so they are written without a fraction.
        const double d = value.toDouble();
        // The bound is 2^63, the first value too large for qint64. So 5.0 becomes the integer 5
        // and is written as 5, while 2.5, infinities and anything from 2^63 up in magnitude stay
        // doubles.
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9223372036854775808.0)
            return OrderedJson(value.toInteger());
        return OrderedJson(d);
    }
    case QJsonValue::String:
        return OrderedJson(value.toString());
    case QJsonValue::Array: {
        OrderedJson a = array();
        const QJsonArray arr = value.toArray();
        for (const QJsonValue &v : arr)
            a.append(fromJsonValue(v));
        return a;
    }
    case QJsonValue::Object: {
        OrderedJson o = object();
        const QJsonObject obj = value.toObject();
        for (auto it = obj.begin(); it != obj.end(); ++it)
            o.insert(it.key(), fromJsonValue(it.value()));
        return o;
    }
    // Undefined has no JSON text, so it becomes null like a real null.
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

// The assertion is active in debug builds only, so callers must make sure this is an object. Each
// call scans the existing keys, which keeps them unique: inserting a, b and then a again leaves
// the order a, b with the new value under a.
OrderedJson &OrderedJson::insert(const QString &key, OrderedJson value) {
    Q_ASSERT(m_kind == Kind::Object);
    for (size_t i = 0; i < m_keys.size(); ++i) {
        if (m_keys[i] == key) {
            m_items[i] = std::move(value);
            return *this;
        }
    }
    m_keys.push_back(key);
    m_items.push_back(std::move(value));
    return *this;
}

OrderedJson &OrderedJson::append(OrderedJson value) {
    Q_ASSERT(m_kind == Kind::Array);
    m_items.push_back(std::move(value));
    return *this;
}

QStringList OrderedJson::keys() const {
    QStringList out;
    out.reserve(static_cast<qsizetype>(m_keys.size()));
    for (const QString &k : m_keys)
        out << k;
    return out;
}

// The pointer refers into m_items, so it must not be kept across an insert or remove on this
// object, which can move or destroy the elements.
const OrderedJson *OrderedJson::find(const QString &key) const {
    for (size_t i = 0; i < m_keys.size(); ++i) {
        if (m_keys[i] == key)
            return &m_items[i];
    }
    return nullptr;
}

OrderedJson *OrderedJson::find(const QString &key) {
    for (size_t i = 0; i < m_keys.size(); ++i) {
        if (m_keys[i] == key)
            return &m_items[i];
    }
    return nullptr;
}

bool OrderedJson::remove(const QString &key) {
    for (size_t i = 0; i < m_keys.size(); ++i) {
        if (m_keys[i] == key) {
            // The same index is erased from both vectors; dropping only one would pair every later
            // key with the wrong value. The remaining keys keep their relative order.
            m_keys.erase(m_keys.begin() + static_cast<std::ptrdiff_t>(i));
            m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

const OrderedJson &OrderedJson::operator[](const QString &key) const {
    // One shared null stands in for a missing key, so lookups can be chained: if a is absent,
    // v["a"]["b"] searches the null, finds no keys and returns null again. A caller that must tell
    // a missing key from a stored null has to use find.
    static const OrderedJson null;
    const OrderedJson *v = find(key);
    return v ? *v : null;
}

// Kinds are compared first, so the integer 1 and the double 1.0 are different values here. A
// double holding NaN is unequal even to itself.
bool OrderedJson::operator==(const OrderedJson &other) const {
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Kind::Null:
        return true;
    case Kind::Bool:
        return m_bool == other.m_bool;
    case Kind::Integer:
        return m_int == other.m_int;
    case Kind::Double:
        return m_double == other.m_double;
    case Kind::String:
        return m_string == other.m_string;
    case Kind::Array:
    case Kind::Object:
        // Arrays carry no keys, so their key lists match trivially and the items decide; comparing
        // the items recurses into this operator.
        return m_keys == other.m_keys && m_items == other.m_items;
    }
    return false;
}

QJsonValue OrderedJson::toJsonValue() const {
    switch (m_kind) {
    case Kind::Null:
        return QJsonValue(QJsonValue::Null);
    case Kind::Bool:
        return m_bool;
    case Kind::Integer:
        return m_int;
    case Kind::Double:
        return m_double;
    case Kind::String:
        return m_string;
    case Kind::Array: {
        QJsonArray a;
        for (const OrderedJson &v : m_items)
            a.append(v.toJsonValue());
        return a;
    }
    case Kind::Object: {
        // QJsonObject sorts its keys, so the insertion order is lost here; text that depends on
        // the order has to come from toJson.
        QJsonObject o;
        for (size_t i = 0; i < m_items.size(); ++i)
            o.insert(m_keys[i], m_items[i].toJsonValue());
        return o;
    }
    }
    return {};
}

QByteArray OrderedJson::toJson() const {
    QByteArray out;
    out.reserve(256);
    write(out);
    return out;
}

void OrderedJson::writeString(QByteArray &out, const QString &text) {
    static const char hex[] = "0123456789abcdef";
    out.append('"');
    const auto *p = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const char16_t c = p[i];
        if (c >= 0x80) {
            // A run of non-ASCII text goes through the UTF-8 encoder whole (surrogate pairs included).
            qsizetype j = i + 1;
            // Both halves of a surrogate pair are above 0x80, so a run cannot end between them.
            // Encoded one unit at a time, each half would turn into a replacement character.
            while (j < n && p[j] >= 0x80)
                ++j;
            out.append(QStringView(p + i, j - i).toUtf8());
            i = j;
            continue;
        }
        switch (c) {
        case u'"':
            out.append("\\\"");
            break;
        case u'\\':
            out.append("\\\\");
            break;
        case u'\b':
            out.append("\\b");
            break;
        case u'\f':
            out.append("\\f");
            break;
        case u'\n':
            out.append("\\n");
            break;
        case u'\r':
            out.append("\\r");
            break;
        case u'\t':
            out.append("\\t");
            break;
        default:
            if (c < 0x20) {
                out.append("\\u00");
                out.append(hex[c >> 4]);
                out.append(hex[c & 0xf]);
            } else {
                out.append(char(c));
            }
        }
        // Only the ASCII cases get here; a non-ASCII run has already moved i past its end.
        ++i;
    }
    out.append('"');
}

void OrderedJson::write(QByteArray &out) const {
    switch (m_kind) {
    case Kind::Null:
        out.append("null");
        return;
    case Kind::Bool:
        out.append(m_bool ? "true" : "false");
        return;
    case Kind::Integer:
        // Printed straight from the 64-bit integer, so large values keep digits that a double
        // would round away.
        out.append(QByteArray::number(m_int));
        return;
    case Kind::Double: {
        // Rare on our wires: let the toolkit's writer format it, so the text is its exactly.
        const QByteArray a = QJsonDocument(QJsonArray{m_double}).toJson(QJsonDocument::Compact);
        // A QJsonDocument holds an array or an object at its top, so the number is wrapped in an
        // array and the brackets are cut off again: [2.5] has 5 characters, and mid(1, 3) leaves
        // 2.5. NaN and infinities come out as null.
        out.append(a.mid(1, a.size() - 2));
        return;
    }
    case Kind::String:
        writeString(out, m_string);
        return;
    case Kind::Array:
        out.append('[');
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (i)
                out.append(',');
            m_items[i].write(out);
        }
        out.append(']');
        return;
    case Kind::Object:
        out.append('{');
        // The comma goes before every member but the first, so an empty object gives {} and no
        // trailing comma can appear.
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (i)
                out.append(',');
            writeString(out, m_keys[i]);
            out.append(':');
            m_items[i].write(out);
        }
        out.append('}');
        return;
    }
}
