/*
 * Builds what() as the status, a colon and the message, or the bare message for status 0, before
 * message is moved into its member.
 */
#include "ApiError.h"

ApiError::ApiError(Kind kind, QString message, int statusCode, QByteArray body,
                   std::optional<RequestFailureInfo> failure)
    : std::runtime_error(
          (statusCode ? QString::number(statusCode) + QStringLiteral(": ") + message : message).toStdString())
    , m_kind(kind)
    , m_message(std::move(message))
    , m_statusCode(statusCode)
    , m_body(std::move(body))
    , m_failure(std::move(failure)) {}
