/*
 * Builds option values, options and products from a few arguments, deriving codes and ids from the
 * lower-cased name and filling some other fields with fixed values.
 */
#pragma once

#include "models/Option.h"
#include "models/Product.h"

#include <QList>
#include <QString>

#include <optional>

namespace screens {

// Without arguments max is 0, while min and stock stay unset; a test that needs another limit must
// pass it.
inline OptionValue value(const QString &name, qint64 price = 0, std::optional<int> max = 0,
                         std::optional<int> min = std::nullopt, std::optional<int> stock = std::nullopt) {
    OptionValue v;
    v.name = name;
    v.price = price;
    v.max = max;
    v.min = min;
    v.stock = stock;
    v.value = name.toLower();
    return v;
}

inline Option option(const QString &name, std::optional<int> min, std::optional<int> max,
                     QList<OptionValue> values, std::optional<int> sortOrder = std::nullopt) {
    Option o;
    o.name = name;
    o.code = name.toLower();
    o.min = min;
    o.max = max;
    o.optionValues = std::move(values);
    o.sortOrder = sortOrder;
    return o;
}

// The type is read from p.options after the move, because the parameter is no longer reliable
// then. Equal names give equal ids, but each product takes its own animation key.
inline Product product(const QString &name, qint64 price, QList<Option> options = {},
                       std::optional<int> sortOrder = std::nullopt) {
    Product p;
    p.id = name.toLower();
    p.name = name;
    p.price = price;
    p.options = std::move(options);
    p.sortOrder = sortOrder;
    p.type = p.options.isEmpty() ? ProductType::BASIC : ProductType::OPTIONAL;
    p.status = ProductStatus::ACTIVE;
    p.config.acceptDineIn = QStringLiteral("AVAILABLE");
    p.config.acceptTakeaway = QStringLiteral("AVAILABLE");
    p.animationKey = Product::nextAnimationKey();
    return p;
}

} // namespace screens
