/*
 * Turns one result row into typed C++ values, with each kind offered in two forms: the OrNull form
 * hands NULL back as an empty optional, and the plain form passes that optional through
 * required(), which rejects it. Enumerations are built on the integer read and sqlvalue::enumAt. A
 * rejected value ends in fail(), which never returns, so a map() method either fills its whole
 * record or is left by an exception.
 */
#pragma once

#include "db/DatabaseError.h"
#include "db/SqlValue.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <type_traits>

namespace SQLite {
class Statement;
}

// Reads the current result row column by column name (optionally behind "prefix."), converting
// each stored form back. A NULL in a NOT NULL column or an enumeration index outside its
// enumeration fails the read with a DatabaseError.
class RowReader {
public:
    RowReader(const SQLite::Statement &statement, QString table, QString prefix = {});

    [[nodiscard]] std::optional<QString> textOrNull(const char *column) const;
    [[nodiscard]] std::optional<qint64> integerOrNull(const char *column) const;
    [[nodiscard]] std::optional<double> realOrNull(const char *column) const;
    [[nodiscard]] std::optional<bool> boolOrNull(const char *column) const;
    [[nodiscard]] std::optional<QDateTime> dateTimeOrNull(const char *column) const;

    [[nodiscard]] QString text(const char *column) const { return required(column, textOrNull(column)); }
    [[nodiscard]] qint64 integer(const char *column) const { return required(column, integerOrNull(column)); }
    [[nodiscard]] double real(const char *column) const { return required(column, realOrNull(column)); }
    [[nodiscard]] bool boolean(const char *column) const { return required(column, boolOrNull(column)); }
    [[nodiscard]] QDateTime dateTime(const char *column) const {
        return required(column, dateTimeOrNull(column));
    }

    // NULL leaves early and is not an error here, but a number outside the enumeration is. With
    // three members, 0 to 2 pass, while 3 or -1 fails.
    template<typename E>
    requires std::is_enum_v<E> std::optional<E> enumerationOrNull(const char *column)
    const {
        const std::optional<qint64> index = integerOrNull(column);
        if (!index)
            return std::nullopt;
        const std::optional<E> member = sqlvalue::enumAt<E>(*index);
        if (!member)
            fail(column, QStringLiteral("index %1 outside %2").arg(*index).arg(sqlvalue::enumTypeName<E>()));
        return member;
    }
    template<typename E>
    requires std::is_enum_v<E> E enumeration(const char *column)
    const { return required(column, enumerationOrNull<E>(column)); }

private:
    // Takes the optional by value, so moving the content out touches only this local copy. The
    // dereference relies on fail() not returning.
    template<typename T>
    T required(const char *column, std::optional<T> v) const {
        if (!v)
            fail(column, QStringLiteral("NULL in a NOT NULL column"));
        return std::move(*v);
    }
    [[noreturn]] void fail(const char *column, const QString &why) const;
    [[nodiscard]] int indexOf(const char *column) const;

    // Held by reference, so the statement must outlive the reader.
    const SQLite::Statement &m_statement;
    QString m_table;
    QString m_prefix;
};
