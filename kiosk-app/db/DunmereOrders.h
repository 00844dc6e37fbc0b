#pragma once

#include "db/DunmereOrderDB.h"
#include "db/TableInfo.h"

namespace SQLite {
class Statement;
}

// Table "dunmere_orders": member-platform orders, kept for the schema only.
class DunmereOrders : public TableInfo {
public:
    DunmereOrders();
    // The current result row as a record; columns by name, optionally behind "prefix.".
    [[nodiscard]] DunmereOrderDB map(const SQLite::Statement &row, const QString &prefix = {}) const;
};
