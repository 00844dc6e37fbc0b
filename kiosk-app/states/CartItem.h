#pragma once

#include "db/OrderItemsCompanion.h"
#include "models/OptionState.h"
#include "models/Product.h"
#include "utils/json/OrderedJson.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One cart line. Every way of making a line sets quantity 1, so a product ordered twice is two
// lines. Money in cents.
struct CartItem {
    Product product;
    QList<OptionState> options;
    int quantity = 1;
    std::optional<QString> note;
    std::optional<QString> itemUuid;     // the line id, set by createItemUuid
    std::optional<QStringList> sameItem; // one id per unit

    // Gives the line its ids; a line that has them keeps them.
    void createItemUuid();

    // The product's price plus the total of every chosen option value.
    [[nodiscard]] qint64 linePrice() const;
    // The backend order-item form.
    [[nodiscard]] OrderedJson toJson() const;
    // The values of one "order_items" row; the unit price is the product's alone. Throws
    // std::invalid_argument without an order id or before createItemUuid.
    [[nodiscard]] OrderItemsCompanion toOrderItem(const QString &orderId) const;
    // One unit in the station's form, under a new item id at each call.
    [[nodiscard]] OrderedJson toSocketItem() const;
};
