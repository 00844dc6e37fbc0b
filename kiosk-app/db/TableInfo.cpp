/*
 * Builds the SQL for creating and extending a table from one list of column definitions, and
 * checks value sets against that same list. A new table and an added column therefore share their
 * definition text. The checks gather every problem before throwing, so one exception reports them
 * all.
 */
#include "db/TableInfo.h"

#include "db/DatabaseError.h"

#include <QSet>

TableInfo::TableInfo(QString name, QList<ColumnDef> columns, QString primaryKey)
    : m_name(std::move(name))
    , m_columns(std::move(columns))
    , m_primaryKey(std::move(primaryKey)) {}

// Linear search with an exact, case-sensitive match. The pointer leads into m_columns, so it must
// not outlive this table description; an unknown name gives null.
const ColumnDef *TableInfo::column(const QString &name) const {
    for (const ColumnDef &c : m_columns) {
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

QString TableInfo::createTableSql() const {
    QStringList parts;
    for (const ColumnDef &c : m_columns)
        parts << c.definition();
    parts << QStringLiteral("PRIMARY KEY (%1)").arg(quoted(m_primaryKey));
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2);")
        .arg(quoted(m_name), parts.join(QStringLiteral(", ")));
}

// The name must be a declared column, since the definition is taken from the list.
QString TableInfo::addColumnSql(const QString &name) const {
    const ColumnDef *c = column(name);
    Q_ASSERT(c);
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2;").arg(quoted(m_name), c->definition());
}

void TableInfo::validateIntegrity(const QList<ColumnValue> &present, bool isInserting) const {
    QStringList problems;
    QSet<QString> given;
    for (const ColumnValue &v : present) {
        // Noted before any check, so a column given as NULL is not reported a second time as
        // required.
        given.insert(v.column);
        const ColumnDef *c = column(v.column);
        if (!c) {
            problems << QStringLiteral("%1: no such column").arg(v.column);
            continue;
        }
        const bool isNull = std::holds_alternative<std::monostate>(v.value);
        if (isNull) {
            if (!c->nullable)
                problems << QStringLiteral("%1: NULL in a NOT NULL column").arg(c->name);
            continue;
        }
        // Only text has length limits, and a negative limit means none. With both limits at 36, a
        // text of 35 is reported as shorter than 36 and one of 37 as longer than 36.
        if (const auto *s = std::get_if<QString>(&v.value)) {
            if (c->minLength >= 0 && s->size() < c->minLength)
                problems << QStringLiteral("%1: shorter than %2").arg(c->name).arg(c->minLength);
            if (c->maxLength >= 0 && s->size() > c->maxLength)
                problems << QStringLiteral("%1: longer than %2").arg(c->name).arg(c->maxLength);
        }
    }
    // An update may leave columns out; an insert must give those for which requiredOnInsert() is
    // true.
    if (isInserting) {
        for (const ColumnDef &c : m_columns) {
            if (c.requiredOnInsert() && !given.contains(c.name))
                problems << QStringLiteral("%1: required").arg(c.name);
        }
    }
    if (!problems.isEmpty())
        throw DataValidationError(m_name, problems);
}
