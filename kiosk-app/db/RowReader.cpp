/*
 * Reads single columns of a statement's current row by name and checks that the stored value fits
 * the wanted type. Each reader finds the column through indexOf, returns nullopt for NULL and
 * reports a mismatch through fail, which throws a DatabaseError with table and column. Booleans
 * and dates build on integerOrNull and share its checks.
 */
#include "db/RowReader.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <cmath>
#include <limits>

// The statement is not copied, so it has to outlive the reader.
RowReader::RowReader(const SQLite::Statement &statement, QString table, QString prefix)
    : m_statement(statement)
    , m_table(std::move(table))
    , m_prefix(std::move(prefix)) {}

// Has to throw in every case: the callers go on as if it never returns, and indexOf has no value
// to return after it.
void RowReader::fail(const char *column, const QString &why) const {
    throw DatabaseError(
        QStringLiteral("cannot read %1.%2: %3").arg(m_table, QString::fromLatin1(column), why));
}

// The prefix "o" and the column "uuid" give "o.uuid", so the query has to name its result columns
// that way.
int RowReader::indexOf(const char *column) const {
    const std::string name =
        m_prefix.isEmpty() ? std::string(column) : (m_prefix + u'.').toStdString() + column;
    try {
        return m_statement.getColumnIndex(name.c_str());
    } catch (const SQLite::Exception &) {
        fail(column, QStringLiteral("no such column in the result"));
    }
}

std::optional<QString> RowReader::textOrNull(const char *column) const {
    const SQLite::Column c = m_statement.getColumn(indexOf(column));
    if (c.isNull())
        return std::nullopt;
    // The byte count is passed so that a text with an embedded NUL is read whole. An empty text
    // gives an empty string, not nullopt.
    return QString::fromUtf8(c.getText(), c.getBytes());
}

std::optional<qint64> RowReader::integerOrNull(const char *column) const {
    const SQLite::Column c = m_statement.getColumn(indexOf(column));
    if (c.isNull())
        return std::nullopt;
    if (c.isFloat()) {
        // A REAL stored in an INTEGER column by a foreign writer: take it only when it is whole.
        const double d = c.getDouble();
        // 3.0 is read as 3, while 3.5 fails. The bound lies just below 2^63, about 9.223e18,
        // because converting a double beyond the qint64 range is undefined.
        if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) >= 9.2e18)
            fail(column, QStringLiteral("not a whole number"));
        return qint64(d);
    }
    // Text and blobs end here; without this check SQLite would quietly convert them, "abc" to 0.
    if (!c.isInteger())
        fail(column, QStringLiteral("not an integer"));
    return qint64(c.getInt64());
}

std::optional<double> RowReader::realOrNull(const char *column) const {
    const SQLite::Column c = m_statement.getColumn(indexOf(column));
    if (c.isNull())
        return std::nullopt;
    // Whole numbers are accepted too, as 2 is a valid measure.
    if (!c.isFloat() && !c.isInteger())
        fail(column, QStringLiteral("not a number"));
    return c.getDouble();
}

std::optional<bool> RowReader::boolOrNull(const char *column) const {
    const std::optional<qint64> v = integerOrNull(column);
    if (!v)
        return std::nullopt;
    return *v != 0;
}

std::optional<QDateTime> RowReader::dateTimeOrNull(const char *column) const {
    const std::optional<qint64> v = integerOrNull(column);
    if (!v)
        return std::nullopt;
    // The result is in local time.
    return QDateTime::fromSecsSinceEpoch(*v);
}
