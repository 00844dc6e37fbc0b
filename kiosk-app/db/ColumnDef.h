#pragma once

#include <QString>

// How a column stores its value (see SqlValue.h for the encodings).
enum class ColumnKind { Text, Integer, Real, Bool, DateTime, Enum };

// One column of a table: its SQL definition and the rules checked before every write.
struct ColumnDef {
    QString name;
    ColumnKind kind = ColumnKind::Text;
    bool nullable = false;
    int minLength = -1; // UTF-16 code units; -1 when unbounded
    int maxLength = -1;

    [[nodiscard]] QString sqlType() const;
    // "name" TYPE NULL|NOT NULL [CHECK (...)], as in CREATE TABLE and ADD COLUMN.
    [[nodiscard]] QString definition() const;
    // NOT NULL columns without a default must be given on insert; enumerations are left to SQLite.
    [[nodiscard]] bool requiredOnInsert() const { return !nullable && kind != ColumnKind::Enum; }
};

// Double-quotes an SQL identifier.
QString quoted(const QString &identifier);
