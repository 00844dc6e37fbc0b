#pragma once

#include "utils/json/JsonReader.h"
#include "utils/json/OrderedJson.h"

#include <QHash>
#include <QString>

#include <optional>

// A named kitchen print zone. Printers, products and lines match zones by uuid and name together.
struct PrintZone {
    std::optional<QString> uuid;
    std::optional<QString> name;

    static PrintZone fromJson(const JsonReader &r);
    [[nodiscard]] OrderedJson toJson() const;

    bool operator==(const PrintZone &other) const = default;
};

size_t qHash(const PrintZone &zone, size_t seed = 0) noexcept;
