#pragma once

#include "models/Option.h"
#include "utils/json/JsonReader.h"
#include "utils/json/OrderedJson.h"

#include <QList>

#include <optional>

// The chosen quantity of one option value (0 = not chosen).
struct OptionValueState {
    OptionValue optionValue;
    int quantity = 0;

    static OptionValueState fromJson(const JsonReader &r);
    // Stored form: {"value": catalogue value, "quantity"}.
    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] OrderedJson toApiJson() const;
    [[nodiscard]] OrderedJson toSyncJson() const;
};

// What a customer chose in one option group of a line.
struct OptionState {
    // One entry per value of the group (options editor) or per selection (backend reply).
    std::optional<QList<OptionValueState>> optionValuesState;
    Option option;
    int quantity = 0; // total over the values
    bool reachMaxLimit = false;

    // Stored form (order-line rows, station items).
    static OptionState fromJson(const JsonReader &r);
    [[nodiscard]] OrderedJson toJson() const;
    // One element of a line's "options" in the order request and the order reply.
    [[nodiscard]] OrderedJson toApiJson() const;
    static OptionState fromApiJson(const JsonReader &r);
    [[nodiscard]] OrderedJson toSyncJson() const;

    // Sum of value quantity times value price, in cents. Throws std::logic_error without values.
    [[nodiscard]] qint64 optionTotalPrice() const;

private:
    [[nodiscard]] const QList<OptionValueState> &values() const;
};
