#pragma once

#include "db/ColumnDef.h"
#include "db/SqlValue.h"

#include <QHash>
#include <QList>
#include <QString>

// A table description: name, columns in declaration order, single-column primary key, and the
// checks that every value set passes before it is written.
class TableInfo {
public:
    TableInfo(QString name, QList<ColumnDef> columns, QString primaryKey);
    virtual ~TableInfo() = default;
    TableInfo(const TableInfo &) = default;
    TableInfo &operator=(const TableInfo &) = default;

    [[nodiscard]] const QString &actualTableName() const { return m_name; }
    [[nodiscard]] const QList<ColumnDef> &columns() const { return m_columns; }
    [[nodiscard]] const QString &primaryKey() const { return m_primaryKey; }
    [[nodiscard]] const ColumnDef *column(const QString &name) const;

    // CREATE TABLE IF NOT EXISTS with every column and the primary key as a table constraint.
    [[nodiscard]] QString createTableSql() const;
    // ALTER TABLE ... ADD COLUMN with the same definition a new table gets.
    [[nodiscard]] QString addColumnSql(const QString &column) const;

    // Throws DataValidationError naming each rejected column; nothing reaches SQLite then.
    void validateIntegrity(const QList<ColumnValue> &present, bool isInserting) const;

    bool operator==(const TableInfo &other) const { return m_name == other.m_name; }

private:
    QString m_name;
    QList<ColumnDef> m_columns;
    QString m_primaryKey;
};

inline size_t qHash(const TableInfo &t, size_t seed = 0) {
    return qHashMulti(seed, t.actualTableName(), t.actualTableName());
}
