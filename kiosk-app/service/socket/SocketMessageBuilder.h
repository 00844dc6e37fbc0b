#pragma once

#include "service/socket/SocketMessageType.h"
#include "utils/json/OrderedJson.h"

#include <QString>

#include <functional>

// Builds the envelope every message of the kiosk travels in: type, messageId, timestamp, payload.
class SocketMessageBuilder {
public:
    // Microseconds since the Unix epoch; the id and the timestamp come from one reading.
    using Clock = std::function<qint64()>;

    explicit SocketMessageBuilder(Clock nowMicros = systemMicros);

    [[nodiscard]] OrderedJson build(const QString &prefix, OrderedJson payload, SocketMessageType type) const;
    [[nodiscard]] QString generateMessageId(const QString &prefix) const;

    static qint64 systemMicros();

private:
    Clock m_nowMicros;
};
