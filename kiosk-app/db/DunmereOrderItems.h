#pragma once

#include "db/DunmereOrderItemDB.h"
#include "db/TableInfo.h"

namespace SQLite {
class Statement;
}

// Table "dunmere_order_items": member-platform order lines, kept for the schema only.
class DunmereOrderItems : public TableInfo {
public:
    DunmereOrderItems();
    // The current result row as a record; columns by name, optionally behind "prefix.".
    [[nodiscard]] DunmereOrderItemDB map(const SQLite::Statement &row, const QString &prefix = {}) const;
};
