/*
 * Describes the kiosk as one JSON object, from the platform texts fixed at construction and the
 * connection data given to build(). Texts pass through a helper that leaves out empty ones, while
 * the protocol version, the local mode flag and the port are written in every case.
 */
#include "service/socket/SocketIdentificationPayloadBuilder.h"

#include "Version.h"

#include <QSysInfo>

SocketIdentificationPayloadBuilder::SocketIdentificationPayloadBuilder(Platform platform)
    : m_platform(std::move(platform)) {}

SocketIdentificationPayloadBuilder::Platform SocketIdentificationPayloadBuilder::currentPlatform() {
    return {QSysInfo::prettyProductName(), QStringLiteral(VORNEX_VERSION),
            QStringLiteral(VORNEX_BUILD_NUMBER)};
}

OrderedJson SocketIdentificationPayloadBuilder::build(std::optional<qint64> connectedAt,
                                                      const QString &deviceId, const QString &deviceName,
                                                      bool isLocalMode, const QString &posHost, int posPort,
                                                      const QString &storeId) const {
    // Keys go in by the order of the calls below, so moving one changes the wire order.
    OrderedJson payload = OrderedJson::object();
    const auto text = [&payload](const char *key, const QString &value) {
        if (!value.isEmpty())
            payload.insert(QLatin1String(key), value);
    };
    text("deviceId", deviceId);
    text("deviceType", QLatin1String(kDeviceType));
    text("deviceName", deviceName);
    payload.insert(QStringLiteral("protocolVersion"), 1);
    // The station's protocol names the kiosk's platform this way on every install.
    text("platform", QStringLiteral("windows"));
    text("osVersion", m_platform.osVersion);
    text("appVersion", m_platform.appVersion);
    text("buildNumber", m_platform.buildNumber);
    text("storeId", storeId);
    payload.insert(QStringLiteral("isLocalMode"), isLocalMode);
    text("posHost", posHost);
    payload.insert(QStringLiteral("posPort"), posPort);
    // Only an unset time is left out: a connectedAt of 0 is still sent, as is a port of 0.
    if (connectedAt)
        payload.insert(QStringLiteral("connectedAt"), *connectedAt);
    return payload;
}
