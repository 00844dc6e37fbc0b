#pragma once

#include "RequestFailureInfo.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

// A backend request that failed. `Kind` tells a reply with an error status from no reply at all,
// and a time-out (ours) from other transport failures.
class ApiError : public std::runtime_error {
public:
    enum class Kind {
        HttpStatus, // the backend answered with a status outside 200..299
        NoResponse, // no connection, connection closed, reply too large
        Timeout,    // no complete answer within the transfer time-out
    };

    ApiError(Kind kind, QString message, int statusCode = 0, QByteArray body = {},
             std::optional<RequestFailureInfo> failure = std::nullopt);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] bool hasResponse() const { return m_kind == Kind::HttpStatus; }
    // 0 without a response.
    [[nodiscard]] int statusCode() const { return m_statusCode; }
    [[nodiscard]] const QByteArray &body() const { return m_body; }
    // The text shown in the toast after the status: the body's "reason", "error" or "Network Error".
    [[nodiscard]] const QString &message() const { return m_message; }
    [[nodiscard]] const std::optional<RequestFailureInfo> &failure() const { return m_failure; }

private:
    Kind m_kind;
    QString m_message;
    int m_statusCode;
    QByteArray m_body;
    std::optional<RequestFailureInfo> m_failure;
};
