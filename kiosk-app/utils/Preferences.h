#pragma once

#include "utils/PrivateFile.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// The kiosk's key-value preference store: typed values in one JSON file, read from memory and
// written whole and atomically after every change, so a crash mid-write never leaves half a file.
// A write that fails (full disk, I/O error) keeps the previous file; the setters say so.
class Preferences {
public:
    // An empty path keeps everything in memory (tests). saveFile makes the file each write goes
    // through (tests inject failures).
    explicit Preferences(QString filePath = {}, PrivateFile::SaveFileFactory saveFile = {});

    // Reads the file, taking others' rights off it. A missing file is an empty store; an
    // unreadable or corrupt one is moved
    // aside (".corrupt-<time>") and the store starts empty. Returns false only in that case.
    bool load();

    [[nodiscard]] std::optional<QString> getString(const QString &key) const;
    [[nodiscard]] std::optional<bool> getBool(const QString &key) const;
    [[nodiscard]] std::optional<qint64> getInt(const QString &key) const;
    [[nodiscard]] std::optional<double> getDouble(const QString &key) const;
    [[nodiscard]] std::optional<QStringList> getStringList(const QString &key) const;
    [[nodiscard]] bool contains(const QString &key) const { return m_values.contains(key); }
    [[nodiscard]] QStringList keys() const { return m_values.keys(); }

    // Each change is kept in memory; false when the file could not be written.
    bool setString(const QString &key, const QString &value);
    bool setBool(const QString &key, bool value);
    bool setInt(const QString &key, qint64 value);
    bool setDouble(const QString &key, double value);
    bool setStringList(const QString &key, const QStringList &value);
    bool remove(const QString &key);
    bool clear();

    // Writes the file now; false when it could not be written (the values stay in memory).
    bool flush();
    [[nodiscard]] const QString &filePath() const { return m_path; }

private:
    bool set(const QString &key, const QJsonValue &value);

    QString m_path;
    PrivateFile::SaveFileFactory m_saveFile;
    QJsonObject m_values;
};
