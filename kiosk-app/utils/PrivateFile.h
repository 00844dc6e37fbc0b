#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <functional>
#include <memory>

// Files and folders the kiosk writes, readable by its own user only (files 0600, folders 0700):
// the preference file holds the PIN digest, the database the day's orders and customer names.
class PrivateFile {
public:
    // Makes the save file a write goes through; tests hand in one that fails on purpose.
    using SaveFileFactory = std::function<std::unique_ptr<QSaveFile>(const QString &path)>;

    // Creates the folder and its missing parents owner-only; existing folders are left as they
    // are (a documents folder is the user's). False when it cannot be created.
    static bool makeDir(const QString &dir);
    // Takes group and other rights off an existing file (0600) or folder (0700); a missing one
    // is left alone.
    static void tighten(const QString &path);
    // Creates the file empty and owner-only when it is missing, tightens it otherwise.
    static bool ensure(const QString &path);

    // Replaces the file with data in one step: every write and the flush are checked before the
    // commit, and on any failure the write is cancelled and the previous file stays as it was.
    // On failure *error (when given) says why.
    static bool writeAtomically(const QString &path, const QByteArray &data, QString *error = nullptr,
                                const SaveFileFactory &factory = {});

    static constexpr QFileDevice::Permissions kFileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    static constexpr QFileDevice::Permissions kDirMode =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
};
