#pragma once

#include "db/OrderItemDB.h"
#include "db/TableInfo.h"

namespace SQLite {
class Statement;
}

// Table "order_items": one row per order line, linked to its order by "order_id" value.
class OrderItems : public TableInfo {
public:
    OrderItems();
    // The current result row as a record; columns by name, optionally behind "prefix.".
    [[nodiscard]] OrderItemDB map(const SQLite::Statement &row, const QString &prefix = {}) const;
};
