#pragma once

#include "utils/json/JsonReader.h"

#include <QString>

#include <optional>

// The store's HuePay wallet credentials. `secretKey` is a secret: never logged, shown or cached.
struct HuepayStoreConfig {
    std::optional<QString> merchantId;
    std::optional<QString> accessCode;
    std::optional<QString> secretKey;

    // Each member by its text form; never fails.
    static HuepayStoreConfig fromJson(const JsonReader &r);
    [[nodiscard]] bool isValid() const;
};
