#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// The kiosk's key-value preference store: typed values in one JSON file, read from memory and
// written whole and atomically after every change, so a crash mid-write never leaves half a file.
class Preferences {
public:
    // An empty path keeps everything in memory (tests).
    explicit Preferences(QString filePath = {});

    // Reads the file. A missing file is an empty store; an unreadable or corrupt one is moved
    // aside (".corrupt-<time>") and the store starts empty. Returns false only in that case.
    bool load();

    [[nodiscard]] std::optional<QString> getString(const QString &key) const;
    [[nodiscard]] std::optional<bool> getBool(const QString &key) const;
    [[nodiscard]] std::optional<qint64> getInt(const QString &key) const;
    [[nodiscard]] std::optional<double> getDouble(const QString &key) const;
    [[nodiscard]] std::optional<QStringList> getStringList(const QString &key) const;
    [[nodiscard]] bool contains(const QString &key) const { return m_values.contains(key); }
    [[nodiscard]] QStringList keys() const { return m_values.keys(); }

    void setString(const QString &key, const QString &value);
    void setBool(const QString &key, bool value);
    void setInt(const QString &key, qint64 value);
    void setDouble(const QString &key, double value);
    void setStringList(const QString &key, const QStringList &value);
    void remove(const QString &key);
    void clear();

    // Writes the file now; false when it could not be written (the values stay in memory).
    bool flush();
    [[nodiscard]] const QString &filePath() const { return m_path; }

private:
    void set(const QString &key, const QJsonValue &value);

    QString m_path;
    QJsonObject m_values;
};
