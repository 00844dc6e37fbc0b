#pragma once

#include "utils/json/JsonReader.h"

#include <QString>

#include <optional>

// The store's Pyng wallet credentials. `password` is a secret: never logged, shown or cached.
struct PyngStoreConfig {
    std::optional<QString> username;
    std::optional<QString> password;
    std::optional<QString> siteId; // a path segment of every checkout call
    std::optional<QString> scope;

    // Each member by its text form; never fails.
    static PyngStoreConfig fromJson(const JsonReader &r);
    // User name, password and site id set, and the site id free of white space, ':', '/' and '\'.
    [[nodiscard]] bool isValid() const;
};
