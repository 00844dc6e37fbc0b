#pragma once

#include "utils/json/JsonReader.h"

#include <QString>

#include <optional>

// One entry of the store list offered at staff login.
struct StoreThumbnail {
    QString id;
    std::optional<QString> logoImgUrl;
    QString name;
    std::optional<QString> phone;

    static StoreThumbnail fromJson(const JsonReader &r);
};
