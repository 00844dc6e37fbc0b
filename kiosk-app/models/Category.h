#pragma once

#include "models/OrderEnums.h"
#include "models/Product.h"
#include "models/Translation.h"
#include "utils/json/JsonReader.h"
#include "utils/json/OrderedJson.h"

#include <QList>
#include <QString>

#include <optional>

// One of the store's product categories.
struct Category {
    QString name;
    QString id;
    std::optional<QString> imgUrl;
    int sortOrder = 0;
    QList<Product> products;
    QList<Translation> translations;

    static Category fromJson(const JsonReader &r);
    [[nodiscard]] OrderedJson toJson() const;

    // Whether some product accepts the order type (only DINEIN and TAKEAWAY can be active).
    [[nodiscard]] bool checkActive(OrderType orderType) const;
    [[nodiscard]] QString getNameByLocale(const QString &localeCode) const;
};
