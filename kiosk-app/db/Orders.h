#pragma once

#include "db/OrderDB.h"
#include "db/TableInfo.h"

namespace SQLite {
class Statement;
}

// Table "orders": one row per order the kiosk created or learned of.
class Orders : public TableInfo {
public:
    Orders();
    // The current result row as a record; columns by name, optionally behind "prefix.".
    [[nodiscard]] OrderDB map(const SQLite::Statement &row, const QString &prefix = {}) const;
};
