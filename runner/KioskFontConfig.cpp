/*
 * Builds a fontconfig file from the given folders, keeps it in the cache folder and names it in
 * FONTCONFIG_FILE, which fontconfig reads when it first loads its configuration.
 */
#include "KioskFontConfig.h"

#include "utils/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {
// Escapes the characters that would break the XML, so a folder named "a&b" is written as
// "a&amp;b".
QByteArray escaped(const QString &path) {
    return path.toHtmlEscaped().toUtf8();
}
} // namespace

QByteArray KioskFontConfig::text(const QString &cacheDir, const QStringList &fontDirs) {
    QByteArray out = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                     "<fontconfig>\n";
    for (const QString &dir : fontDirs)
        out += "  <dir>" + escaped(dir) + "</dir>\n";
    out +=
        "  <cachedir>" + escaped(cacheDir + QStringLiteral("/fontconfig")) + "</cachedir>\n</fontconfig>\n";
    return out;
}

void KioskFontConfig::install(const QString &cacheDir, const QStringList &fontDirs) {
    if (qEnvironmentVariableIsSet("FONTCONFIG_FILE") || cacheDir.isEmpty())
        return;
    const QString path = cacheDir + QStringLiteral("/fonts.conf");
    const QByteArray wanted = text(cacheDir, fontDirs);
    QFile current(path);
    // An unchanged file is left alone. Otherwise QSaveFile replaces it only on commit, so a failed
    // write leaves the old file whole, and the variable stays unset.
    if (!current.open(QIODevice::ReadOnly) || current.readAll() != wanted) {
        current.close();
        PrivateFile::makeDir(cacheDir);
        QSaveFile file(path);
        // Without the file fontconfig keeps the system's configuration: fonts still draw.
        if (!file.open(QIODevice::WriteOnly) || file.write(wanted) != wanted.size() || !file.commit())
            return;
    }
    qputenv("FONTCONFIG_FILE", QFile::encodeName(path));
}
