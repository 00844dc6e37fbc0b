#pragma once

#include "db/TableInfo.h"
#include "db/TransactionDB.h"

namespace SQLite {
class Statement;
}

// Table "transactions": one row per payment attempt of an order.
class Transactions : public TableInfo {
public:
    Transactions();
    // The current result row as a record; columns by name, optionally behind "prefix.".
    [[nodiscard]] TransactionDB map(const SQLite::Statement &row, const QString &prefix = {}) const;
};
