#pragma once

#include <QString>

#include <chrono>
#include <stdexcept>

// Failures of the station link. Callers catch `SocketError`; the two subclasses let them tell a
// link that was never up, or a station that stayed silent, from a refusal.
class SocketError : public std::runtime_error {
public:
    explicit SocketError(const QString &message)
        : std::runtime_error(message.toStdString()) {}
    [[nodiscard]] QString message() const { return QString::fromStdString(what()); }
};

// The link is in the wrong state for the call ("Socket is not connected").
class SocketStateError : public SocketError {
public:
    using SocketError::SocketError;
};

// Nothing came within the limit; carries the limit that ran out.
class SocketTimeoutError : public SocketError {
public:
    SocketTimeoutError(const QString &message, std::chrono::milliseconds limit)
        : SocketError(message)
        , m_limit(limit) {}
    [[nodiscard]] std::chrono::milliseconds limit() const { return m_limit; }

private:
    std::chrono::milliseconds m_limit;
};
