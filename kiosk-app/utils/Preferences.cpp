#include "Preferences.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSaveFile>

#include <cmath>
#include <limits>

Q_LOGGING_CATEGORY(lcPrefs, "vornex.preferences")

namespace {
constexpr qint64 kMaxFileSize = 8 * 1024 * 1024;
}

Preferences::Preferences(QString filePath)
    : m_path(std::move(filePath)) {}

bool Preferences::load() {
    m_values = {};
    if (m_path.isEmpty() || !QFileInfo::exists(m_path))
        return true;
    QFile file(m_path);
    QString problem;
    if (!file.open(QIODevice::ReadOnly)) {
        problem = file.errorString();
    } else if (file.size() > kMaxFileSize) {
        problem = QStringLiteral("file too large");
    } else {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        if (error.error != QJsonParseError::NoError)
            problem = error.errorString();
        else if (!doc.isObject())
            problem = QStringLiteral("not a JSON object");
        else
            m_values = doc.object();
    }
    file.close();
    if (problem.isEmpty())
        return true;
    const QString aside = m_path + QStringLiteral(".corrupt-") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    QFile::rename(m_path, aside);
    qCWarning(lcPrefs) << "preference file" << m_path << "unreadable (" << problem << "), kept as" << aside
                       << "and starting empty";
    return false;
}

std::optional<QString> Preferences::getString(const QString &key) const {
    const QJsonValue v = m_values.value(key);
    if (v.isString())
        return v.toString();
    return std::nullopt;
}

std::optional<bool> Preferences::getBool(const QString &key) const {
    const QJsonValue v = m_values.value(key);
    if (v.isBool())
        return v.toBool();
    return std::nullopt;
}

std::optional<qint64> Preferences::getInt(const QString &key) const {
    const QJsonValue v = m_values.value(key);
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // Only whole numbers that fit; anything else is not an integer preference.
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9007199254740992.0)
        return std::nullopt;
    return static_cast<qint64>(d);
}

std::optional<double> Preferences::getDouble(const QString &key) const {
    const QJsonValue v = m_values.value(key);
    if (v.isDouble())
        return v.toDouble();
    return std::nullopt;
}

std::optional<QStringList> Preferences::getStringList(const QString &key) const {
    const QJsonValue v = m_values.value(key);
    if (!v.isArray())
        return std::nullopt;
    QStringList out;
    for (const QJsonValue &item : v.toArray()) {
        if (!item.isString())
            return std::nullopt;
        out << item.toString();
    }
    return out;
}

void Preferences::setString(const QString &key, const QString &value) {
    set(key, value);
}
void Preferences::setBool(const QString &key, bool value) {
    set(key, value);
}
void Preferences::setInt(const QString &key, qint64 value) {
    set(key, static_cast<double>(value));
}
void Preferences::setDouble(const QString &key, double value) {
    set(key, value);
}
void Preferences::setStringList(const QString &key, const QStringList &value) {
    set(key, QJsonArray::fromStringList(value));
}

void Preferences::remove(const QString &key) {
    if (!m_values.contains(key))
        return;
    m_values.remove(key);
    flush();
}

void Preferences::clear() {
    m_values = {};
    flush();
}

void Preferences::set(const QString &key, const QJsonValue &value) {
    m_values.insert(key, value);
    flush();
}

bool Preferences::flush() {
    if (m_path.isEmpty())
        return true;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcPrefs) << "cannot write preferences:" << file.errorString();
        return false;
    }
    file.write(QJsonDocument(m_values).toJson(QJsonDocument::Compact));
    if (!file.commit()) {
        qCWarning(lcPrefs) << "cannot write preferences:" << file.errorString();
        return false;
    }
    return true;
}
