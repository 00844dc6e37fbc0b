#pragma once

#include "models/Order.h"

#include <QList>
#include <QString>

#include <optional>

// Order lines grouped by the name of their print zone, sorted by name (code-unit order) with the
// lines without a zone name first. Zones with the same name are one group whatever their uuid.
struct ZoneGroup {
    std::optional<QString> zoneName;
    QList<OrderItem> items;
};

[[nodiscard]] QList<ZoneGroup> groupByZone(const QList<OrderItem> &items);

// The customer's names for the ticket head: name and last name, each left out when absent or
// blank, joined by one space.
[[nodiscard]] QString customerNames(const Order &order);
