/*
 * Turns a column description into the SQL fragment that defines it, quoting the name and mapping
 * each kind to a storage type.
 */
#include "db/ColumnDef.h"

QString quoted(const QString &identifier) {
    QString escaped = identifier;
    // Doubling an embedded quote keeps it from ending the identifier: a"b becomes "a""b".
    escaped.replace(u'"', QStringLiteral("\"\""));
    return u'"' + escaped + u'"';
}

QString ColumnDef::sqlType() const {
    switch (kind) {
    case ColumnKind::Text:
        return QStringLiteral("TEXT");
    case ColumnKind::Real:
        return QStringLiteral("REAL");
    case ColumnKind::Integer:
    case ColumnKind::Bool:
    case ColumnKind::DateTime:
    case ColumnKind::Enum:
        break;
    }
    return QStringLiteral("INTEGER");
}

QString ColumnDef::definition() const {
    QString sql =
        quoted(name) + u' ' + sqlType() + (nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL"));
    // A nullable Bool still accepts NULL, because SQLite passes a CHECK that evaluates to NULL.
    if (kind == ColumnKind::Bool)
        sql += QStringLiteral(" CHECK (%1 IN (0, 1))").arg(quoted(name));
    return sql;
}
