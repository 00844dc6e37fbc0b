#pragma once

#include "utils/json/JsonReader.h"
#include "utils/json/OrderedJson.h"

#include <QString>

// A table of the store; also the kiosk's assigned table in the settings record.
struct StoreTable {
    QString id;
    QString code; // shown to people
    int capacity = 0;
    bool active = false;
    int sortOrder = 0;
    bool deleted = false;
    QString validationCode; // proves the table in dine-in orders and staff calls

    static StoreTable fromJson(const JsonReader &r);
    [[nodiscard]] OrderedJson toJson() const;
    // {"tableId", "tableValidationCode"} for a dine-in order.
    [[nodiscard]] OrderedJson toJsonforOrder() const;

    bool operator==(const StoreTable &) const = default;
};
