#pragma once

#include <QString>

#include <stdexcept>

namespace payspi {

// A map from a transport that does not have the form its record needs.
class PayspiParseError : public std::runtime_error {
public:
    explicit PayspiParseError(const QString &what)
        : std::runtime_error(what.toStdString()) {}
};

// The transport does not offer the operation, or the native side answered "not implemented".
class PayspiNotImplemented : public std::runtime_error {
public:
    explicit PayspiNotImplemented(const QString &operation)
        : std::runtime_error(QStringLiteral("not implemented: %1").arg(operation).toStdString()) {}
};

// The native side answered a call with an error.
class PayspiCallError : public std::runtime_error {
public:
    PayspiCallError(const QString &code, const QString &message)
        : std::runtime_error(QStringLiteral("%1: %2").arg(code, message).toStdString())
        , m_code(code)
        , m_message(message) {}
    [[nodiscard]] QString code() const { return m_code; }
    [[nodiscard]] QString message() const { return m_message; }

private:
    QString m_code;
    QString m_message;
};

} // namespace payspi
