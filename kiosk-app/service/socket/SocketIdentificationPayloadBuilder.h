#pragma once

#include "utils/json/OrderedJson.h"

#include <QString>

#include <optional>

// What the kiosk tells the station about itself after each connect ("device_info").
class SocketIdentificationPayloadBuilder {
public:
    // The platform's own descriptions; empty texts are left off the payload.
    struct Platform {
        QString osVersion;
        QString appVersion;
        QString buildNumber;
    };

    static constexpr const char *kDeviceType = "STATION";

    explicit SocketIdentificationPayloadBuilder(Platform platform = currentPlatform());

    // Keys in wire order; entries that are none or empty texts are dropped.
    [[nodiscard]] OrderedJson build(std::optional<qint64> connectedAt, const QString &deviceId,
                                    const QString &deviceName, bool isLocalMode, const QString &posHost,
                                    int posPort, const QString &storeId) const;

    static Platform currentPlatform();

private:
    Platform m_platform;
};
