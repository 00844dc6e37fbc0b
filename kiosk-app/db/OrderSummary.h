#pragma once

#include "models/OrderEnums.h"

#include <QString>

#include <optional>

// What one tile of the day's order list shows, read without the order's other columns: no JSON is
// parsed and no local time is worked out per row.
struct OrderSummary {
    QString uuid;
    int orderNumber = 0;
    OrderType type = OrderType::DINEIN;
    qint64 createdAtSecs = 0; // seconds since the epoch, as stored
    qint64 amount = 0;
    PaymentStatus paymentStatus = PaymentStatus::UNPAID;
    OrderStatus status = OrderStatus::PENDING;
    std::optional<QString> tableCode;

    bool operator==(const OrderSummary &) const = default;
};
