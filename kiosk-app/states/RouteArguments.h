#pragma once

#include "models/Order.h"
#include "models/Product.h"

#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Arguments of the generated routes: the page is built from the single field.
struct CategoryArguments {
    Q_GADGET
    QML_VALUE_TYPE(categoryArguments)
    Q_PROPERTY(QString categoryId MEMBER categoryId)
public:
    QString categoryId;
};
Q_DECLARE_METATYPE(CategoryArguments)

struct ProductArguments {
    Product product;
};
Q_DECLARE_METATYPE(ProductArguments)

// The completed order the order-completed page shows.
struct OrderCompleteArguments {
    Order order;
};
Q_DECLARE_METATYPE(OrderCompleteArguments)
