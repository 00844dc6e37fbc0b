#pragma once

#include "SpiEnums.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace payspi {

// The pairing secrets of a terminal.
struct Secrets {
    QString encKey;
    QString hmacKey;

    static Secrets fromMap(const QVariantMap &map);
    [[nodiscard]] QJsonObject toJSON() const;
};

// The terminal hardware. A model name that matches nothing leaves the model absent.
struct Terminal {
    std::optional<TerminalModel> model;
    std::optional<bool> printable;

    static Terminal fromMap(const QVariantMap &map);
    // An absent model is written as null, which reads back as absent.
    [[nodiscard]] QJsonObject toJSON() const;
};

// A payment provider a terminal can be paired under.
struct Tenant {
    QString code;
    QString name;

    static Tenant fromMap(const QVariantMap &map);
};

} // namespace payspi
