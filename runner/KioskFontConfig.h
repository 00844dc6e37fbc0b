#pragma once

#include <QString>
#include <QStringList>

// The kiosk's own font configuration: only the fonts it ships and the CJK and icon fonts it is
// installed with. Every machine then draws the same text, and start-up skips reading the
// system's font configuration and its cache of every installed font.
class KioskFontConfig {
public:
    // Writes the configuration into `cacheDir` (when it changed) and points fontconfig at it,
    // unless the environment already names a configuration. Call before the application object.
    static void install(const QString &cacheDir, const QStringList &fontDirs);
    // The configuration text for those folders, with fontconfig's cache kept in `cacheDir`.
    static QByteArray text(const QString &cacheDir, const QStringList &fontDirs);
};
