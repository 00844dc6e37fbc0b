/*
 * Builds the terminal settings from the installation config, keeping the struct's defaults where a
 * value is absent or unusable. Bad values are logged and do not stop the start.
 */
#include "ThumbzUpSettingsFromConfig.h"

#include "utils/Constants.h"

#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcThumbzUpConfig, "vornex.thumbzup")

payspi::ThumbzUpSettings thumbzUpSettingsFromConfig() {
    payspi::ThumbzUpSettings settings;
    // Without a loaded config the defaults are returned untouched.
    if (!Constants::isSet())
        return settings;
    settings.terminalDomain = Constants::value(QStringLiteral("THUMBZUP_DOMAIN")).value_or(QString());
    if (const std::optional<QString> port = Constants::value(QStringLiteral("THUMBZUP_PORT"))) {
        bool ok = false;
        const uint value = port->toUInt(&ok);
        // The range is checked on the wider type first; a direct cast to quint16 would turn 70000
        // into 4464.
        if (ok && value > 0 && value <= 65535)
            settings.port = quint16(value);
        else
            qCWarning(lcThumbzUpConfig) << "THUMBZUP_PORT is no port number; using" << settings.port;
    }
    if (const std::optional<QString> path = Constants::value(QStringLiteral("THUMBZUP_CA_FILE"))) {
        QFile file(*path);
        // Caps the file at 1 MiB before reading it into memory. A missing file has size 0 and
        // fails at open instead. The early return keeps the domain and port already set.
        if (file.size() > 1024 * 1024 || !file.open(QIODevice::ReadOnly)) {
            qCWarning(lcThumbzUpConfig) << "Thumbzup CA file unreadable:" << *path;
            return settings;
        }
        settings.caCertificates = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
        if (settings.caCertificates.isEmpty())
            qCWarning(lcThumbzUpConfig) << "no certificate in the Thumbzup CA file" << *path;
    }
    return settings;
}
