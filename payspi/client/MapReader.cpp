/*
 * Reads typed fields out of a map and throws PayspiParseError at the first one that doesn't fit.
 * The readers start from present, which folds missing and null into one case, and then check the
 * stored type without converting. The map is held by reference, so it must outlive the reader.
 */
#include "MapReader.h"

namespace payspi {

bool MapReader::isNull(const QVariant &v) {
    return !v.isValid() || v.isNull() || v.typeId() == QMetaType::Nullptr;
}

void MapReader::fail(const QString &key, const QString &why) const {
    // For record "tenant" and key "code" the text reads "tenant.code: missing".
    throw PayspiParseError(QStringLiteral("%1.%2: %3").arg(m_record, key, why));
}

std::optional<QVariant> MapReader::present(const QString &key) const {
    const auto it = m_map.constFind(key);
    if (it == m_map.constEnd() || isNull(*it))
        return std::nullopt;
    return *it;
}

std::optional<QString> MapReader::optionalString(const QString &key) const {
    const auto v = present(key);
    if (!v)
        return std::nullopt;
    if (v->typeId() != QMetaType::QString)
        fail(key, QStringLiteral("not a text"));
    return v->toString();
}

// Builds on optionalString, so a wrong type is reported as "not a text" and only an absent value
// as "missing".
QString MapReader::requiredString(const QString &key) const {
    const auto v = optionalString(key);
    if (!v)
        fail(key, QStringLiteral("missing"));
    return *v;
}

qint64 MapReader::requiredInt(const QString &key) const {
    const auto v = present(key);
    if (!v)
        fail(key, QStringLiteral("missing"));
    // Doubles, booleans and digits held as text are refused, even where QVariant could convert
    // them.
    switch (v->typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return v->toLongLong();
    case QMetaType::ULongLong:
        // Larger values would turn negative in a qint64, so 9223372036854775808 is refused while
        // 9223372036854775807 passes.
        if (v->toULongLong() <= quint64(std::numeric_limits<qint64>::max()))
            return v->toLongLong();
        break;
    default:
        break;
    }
    fail(key, QStringLiteral("not an integer"));
}

std::optional<bool> MapReader::optionalBool(const QString &key) const {
    const auto v = present(key);
    if (!v)
        return std::nullopt;
    // A number 1 or the text "true" fails here, as only a real bool counts.
    if (v->typeId() != QMetaType::Bool)
        fail(key, QStringLiteral("not a truth value"));
    return v->toBool();
}

bool MapReader::requiredBool(const QString &key) const {
    const auto v = optionalBool(key);
    if (!v)
        fail(key, QStringLiteral("missing"));
    return *v;
}

std::optional<QVariantMap> MapReader::optionalMap(const QString &key) const {
    const auto v = present(key);
    if (!v)
        return std::nullopt;
    if (v->typeId() != QMetaType::QVariantMap)
        fail(key, QStringLiteral("not a map"));
    return v->toMap();
}

} // namespace payspi
