#pragma once

#include "PayspiErrors.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace payspi {

// Strict reads out of a transport map. Required keys must be present, not null and of their type;
// optional keys may be missing or null (both absent), but a present value of another type fails.
class MapReader {
public:
    MapReader(const QVariantMap &map, QString record)
        : m_map(map)
        , m_record(std::move(record)) {}

    [[nodiscard]] QString requiredString(const QString &key) const;
    [[nodiscard]] std::optional<QString> optionalString(const QString &key) const;
    [[nodiscard]] qint64 requiredInt(const QString &key) const;
    [[nodiscard]] bool requiredBool(const QString &key) const;
    [[nodiscard]] std::optional<bool> optionalBool(const QString &key) const;
    [[nodiscard]] bool boolOrFalse(const QString &key) const { return optionalBool(key).value_or(false); }
    [[nodiscard]] std::optional<QVariantMap> optionalMap(const QString &key) const;

    [[nodiscard]] static bool isNull(const QVariant &v);
    [[noreturn]] void fail(const QString &key, const QString &why) const;

private:
    [[nodiscard]] std::optional<QVariant> present(const QString &key) const;

    const QVariantMap &m_map;
    QString m_record;
};

} // namespace payspi
