#pragma once

#include "db/OrderDB.h"
#include "db/TableInfo.h"

class RowReader;

namespace SQLite {
class Statement;
}

// Table "orders": one row per order the kiosk created or learned of.
class Orders : public TableInfo {
public:
    Orders();
    // The current result row as a record; columns by name, optionally behind "prefix.".
    [[nodiscard]] OrderDB map(const SQLite::Statement &row, const QString &prefix = {}) const;
    // The same through a reader that serves every row of one statement.
    [[nodiscard]] OrderDB map(const RowReader &r) const;
};
