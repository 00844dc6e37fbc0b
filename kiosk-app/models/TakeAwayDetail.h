#pragma once

#include "utils/json/JsonReader.h"
#include "utils/json/OrderedJson.h"

#include <QString>

#include <optional>

// Customer and pick-up details of a take-away order.
struct TakeAwayDetail {
    std::optional<QString> customerLastName;
    std::optional<QString> customerName;
    std::optional<QString> phone;
    std::optional<qint64> pickUpTime; // ms since the epoch
    std::optional<QString> deliveryProvider;

    static TakeAwayDetail fromJson(const JsonReader &r);
    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] OrderedJson toSyncJson() const;
};
