/*
 * Builds the exception texts; toStdString encodes them as UTF-8, which message() decodes again, so
 * non-ASCII text survives.
 */
#include "db/DatabaseError.h"

DatabaseError::DatabaseError(const QString &message)
    : std::runtime_error(message.toStdString()) {}

DataValidationError::DataValidationError(const QString &table, const QStringList &problems)
    : DatabaseError(QStringLiteral("invalid data for %1: %2").arg(table, problems.join(QStringLiteral("; "))))
    , m_problems(problems) {}
