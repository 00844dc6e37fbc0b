/*
 * Converts both ways between channel values and QVariant, recursing through lists and maps. The
 * two directions are not exact inverses: a map key that is not a text comes back as one, and typed
 * number arrays become plain lists.
 */
#include "ChannelValue.h"

#include <QVariantList>
#include <QVariantMap>

#include <limits>
#include <type_traits>

namespace payspi {

using embedder::EncodableList;
using embedder::EncodableMap;
using embedder::EncodableValue;

namespace {
// QVariantMap has only text keys, so an integer key 1 becomes "1". If the map also holds the text
// key "1", the entry visited later replaces the other.
QString keyText(const EncodableValue &key) {
    if (const auto *s = key.as<std::string>())
        return QString::fromStdString(*s);
    return toVariant(key).toString();
}

EncodableValue fromInteger(qint64 v) {
    // Both bounds are included: 2147483647 still goes as 32 bits, 2147483648 as 64.
    if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
        return int32_t(v);
    return int64_t(v);
}
} // namespace

QVariant toVariant(const EncodableValue &value) {
    // Picks the branch by the type held, at compile time, so each branch only has to compile for
    // its own type.
    return std::visit(
        [](const auto &v) -> QVariant {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return {};
            } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, double>) {
                return v;
            } else if constexpr (std::is_same_v<T, int32_t>) {
                return int(v);
            } else if constexpr (std::is_same_v<T, int64_t>) {
                return qlonglong(v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                return QString::fromStdString(v);
            } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
                // Copies the bytes, so the result doesn't depend on the channel value staying
                // alive.
                return QByteArray(reinterpret_cast<const char *>(v.data()), qsizetype(v.size()));
            } else if constexpr (std::is_same_v<T, EncodableMap>) {
                QVariantMap m;
                for (const auto &[k, x] : v)
                    m.insert(keyText(k), toVariant(x));
                return m;
            } else if constexpr (std::is_same_v<T, EncodableList>) {
                QVariantList l;
                for (const auto &x : v)
                    l.append(toVariant(x));
                return l;
            } else {
                // What is left are the typed arrays, whose elements are wrapped one by one and
                // keep their number type.
                QVariantList l;
                for (const auto &x : v)
                    l.append(QVariant::fromValue(x));
                return l;
            }
        },
        static_cast<const embedder::EncodableVariant &>(value));
}

EncodableValue toEncodable(const QVariant &value) {
    // Comes before the switch so that a null variant of a listed type goes out as null and not as
    // that type's zero or empty value.
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // All these types fit in a qint64, so widening loses nothing before the size is chosen.
        return fromInteger(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QString:
        return value.toString().toStdString();
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        return std::vector<uint8_t>(b.begin(), b.end());
    }
    case QMetaType::QVariantMap: {
        EncodableMap m;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            m.set(it.key().toStdString(), toEncodable(it.value()));
        return m;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        EncodableList l;
        // toList also turns a QStringList into variants, which is why both types share this case.
        for (const QVariant &x : value.toList())
            l.push_back(toEncodable(x));
        return l;
    }
    default:
        // Types not listed go out as their text, which is empty if QVariant has no string
        // conversion for them. An unsigned 64-bit integer takes this path too and arrives as
        // decimal digits.
        return value.toString().toStdString();
    }
}

} // namespace payspi
