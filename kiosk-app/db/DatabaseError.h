#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

// Any failure of the local database: opening, upgrading, a statement, or a row that cannot be read.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString &message);
    [[nodiscard]] QString message() const { return QString::fromUtf8(what()); }
};

// A value set broke a column rule; raised before any SQL runs. Each entry names the column and why.
class DataValidationError : public DatabaseError {
public:
    DataValidationError(const QString &table, const QStringList &problems);
    [[nodiscard]] const QStringList &problems() const { return m_problems; }

private:
    QStringList m_problems;
};
