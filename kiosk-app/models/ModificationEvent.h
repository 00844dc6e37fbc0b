#pragma once

#include "models/OrderEnums.h"
#include "models/OrderItem.h"
#include "utils/json/JsonReader.h"
#include "utils/json/OrderedJson.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One action on an order's lines.
struct ModifiedItem {
    ModifiedAction action = ModifiedAction::INSERT;
    QList<OrderItem> items;

    // Backend form: lines as the backend sends them; the action ignores case.
    static ModifiedItem fromApiJson(const JsonReader &r);
    // Stored form: lines in their stored form.
    static ModifiedItem fromJson(const JsonReader &r);
    [[nodiscard]] OrderedJson toJson() const;
};

// A change to an existing order's lines.
struct ModificationEvent {
    std::optional<QString> uuid; // absent only in events read from the backend
    std::optional<QString> device;
    QDateTime createdAt;
    std::optional<QString> operatorName; // "operator" in every form
    std::optional<QString> orderId;
    QList<ModifiedItem> modifiedItems;
    bool needSync = false;

    // One element of a backend order's "itemsModificationEvents".
    static ModificationEvent fromJson(const JsonReader &r);
    [[nodiscard]] OrderedJson toJson() const;
};
