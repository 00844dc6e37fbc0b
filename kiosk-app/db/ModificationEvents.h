#pragma once

#include "db/ModificationEventDB.h"
#include "db/TableInfo.h"

namespace SQLite {
class Statement;
}

// Table "modification_events": changes made to the lines of an existing order.
class ModificationEvents : public TableInfo {
public:
    ModificationEvents();
    // The current result row as a record; columns by name, optionally behind "prefix.".
    [[nodiscard]] ModificationEventDB map(const SQLite::Statement &row, const QString &prefix = {}) const;
};
