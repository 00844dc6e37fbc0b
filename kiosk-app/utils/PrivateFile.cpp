/*
 * Creates folders and files with owner-only rights and replaces files whole. writeAtomically()
 * first makes the parent folder, then writes through a QSaveFile and commits it over the target.
 * It finishes with tighten(), which narrows the rights if the committed file ended up with wider
 * ones.
 */
#include "PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool PrivateFile::makeDir(const QString &dir) {
    const QString absolute = QFileInfo(dir).absoluteFilePath();
    // Create one level at a time so that every folder made here is owner-only from the start.
    QStringList missing;
    QString at = absolute;
    while (!at.isEmpty() && !QFileInfo::exists(at)) {
        // With /a present, /a/b/c queues /a/b and then /a/b/c; prepending puts parents first, as
        // mkdir() makes a single level.
        missing.prepend(at);
        const QString parent = QFileInfo(at).absolutePath();
        if (parent == at)
            break;
        at = parent;
    }
    for (const QString &folder : missing) {
        // A failed mkdir() is accepted if the folder now exists, for instance because another
        // process just made it.
        if (!QDir().mkdir(folder, kDirMode) && !QFileInfo(folder).isDir())
            return false;
    }
    return QFileInfo(absolute).isDir();
}

void PrivateFile::tighten(const QString &path) {
    const QFileInfo info(path);
    // Changing rights through a link would alter its target, so links are skipped.
    if (!info.exists() || info.isSymLink())
        return;
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    if ((QFile::permissions(path) & others) != QFileDevice::Permissions{})
        QFile::setPermissions(path, info.isDir() ? kDirMode : kFileMode);
}

bool PrivateFile::ensure(const QString &path) {
    if (QFileInfo::exists(path)) {
        tighten(path);
        return true;
    }
    QFile file(path);
    // NewOnly refuses an existing file, so one that appears after the check above is not
    // truncated.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kFileMode))
        return QFileInfo::exists(path);
    file.close();
    return true;
}

bool PrivateFile::writeAtomically(const QString &path, const QByteArray &data, QString *error,
                                  const SaveFileFactory &factory) {
    const auto failed = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!makeDir(QFileInfo(path).absolutePath()))
        return failed(QStringLiteral("cannot create the folder of ") + path);
    std::unique_ptr<QSaveFile> file = factory ? factory(path) : std::make_unique<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly))
        return failed(file->errorString());
    // Set before the data goes in, so the contents are not first written under wider rights.
    file->setPermissions(kFileMode);
    // commit() alone is not enough: it has been seen to succeed after a write that failed for
    // lack of space, replacing the good file with a short one.
    const qint64 written = file->write(data);
    if (written != data.size() || !file->flush()) {
        const QString why = file->errorString();
        file->cancelWriting();
        return failed(why.isEmpty() ? QStringLiteral("short write") : why);
    }
    if (!file->commit())
        return failed(file->errorString());
    tighten(path);
    return true;
}
