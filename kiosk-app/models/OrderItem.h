#pragma once

#include "models/CatalogueEnums.h"
#include "models/OptionState.h"
#include "models/OrderEnums.h"
#include "models/PrintZone.h"
#include "models/Product.h"
#include "utils/json/JsonReader.h"
#include "utils/json/OrderedJson.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One order line. Money in cents.
struct OrderItem {
    int quantity = 0;
    qint64 unitPrice = 0;
    std::optional<QStringList> sameItem; // one identifier per unit
    Product product;
    std::optional<QList<OptionState>> options;
    std::optional<QString> note;
    std::optional<PrintZone> printZone;
    std::optional<QString> uuid;
    std::optional<OrderItemStatus> status;
    std::optional<double> measuredValue;
    std::optional<MeasureType> measureType;
    std::optional<QString> pagerNum;
    std::optional<qint64> discount;
    std::optional<qint64> amountPaidInSplitPayment;
    std::optional<int> quantityPaidInSplitPayment;

    // A line of a backend order or of a backend modification event.
    static OrderItem fromApiJson(const JsonReader &r);
    // Stored form (lines inside a stored modification event).
    static OrderItem fromJson(const JsonReader &r);
    [[nodiscard]] OrderedJson toJson() const;
    // One sync map per unit. Throws std::logic_error without options or with fewer unit
    // identifiers than units.
    [[nodiscard]] OrderedJson toSyncJson() const;

    // The product's price plus every chosen group's price: the price of one unit.
    [[nodiscard]] qint64 unitPriceWithOptions() const;
};
