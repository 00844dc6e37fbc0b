/*
 * Keeps a JSON object in memory as the working copy and mirrors it to a file. The typed getters
 * read only that object and yield nothing for a missing key or a value of another JSON type. Each
 * setter goes through set(), which updates the object and then has flush() rewrite the whole file.
 * Memory changes first, so after a failed write it stays ahead of the disk until a later flush
 * succeeds. Call load() before changing anything, because it discards what memory holds.
 */
#include "Preferences.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <cmath>
#include <limits>

Q_LOGGING_CATEGORY(lcPrefs, "vornex.preferences")

namespace {
// Upper bound in bytes, checked before reading so that an oversized file is not pulled into
// memory.
constexpr qint64 kMaxFileSize = 8 * 1024 * 1024;
}

Preferences::Preferences(QString filePath, PrivateFile::SaveFileFactory saveFile)
    : m_path(std::move(filePath))
    , m_saveFile(std::move(saveFile)) {}

bool Preferences::load() {
    // Dropped first, so a failed reload leaves an empty store rather than the old values.
    m_values = {};
    if (m_path.isEmpty() || !QFileInfo::exists(m_path))
        return true;
    PrivateFile::tighten(m_path);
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
    // Moving the file away keeps its contents for inspection; left in place, the next flush()
    // would overwrite it.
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
    // JSON has a single number type, so whole numbers also report isDouble(). A stored 3.0 comes
    // back as 3, while 3.5 and anything beyond 2^53 in magnitude give nothing.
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
        // One element that is not text voids the whole list, so callers never get a shortened one.
        if (!item.isString())
            return std::nullopt;
        out << item.toString();
    }
    return out;
}

bool Preferences::setString(const QString &key, const QString &value) {
    return set(key, value);
}
bool Preferences::setBool(const QString &key, bool value) {
    return set(key, value);
}
bool Preferences::setInt(const QString &key, qint64 value) {
    // Held as a double, which is exact for whole numbers up to 2^53 in magnitude, the same limit
    // getInt() accepts.
    return set(key, static_cast<double>(value));
}
bool Preferences::setDouble(const QString &key, double value) {
    return set(key, value);
}
bool Preferences::setStringList(const QString &key, const QStringList &value) {
    return set(key, QJsonArray::fromStringList(value));
}

bool Preferences::remove(const QString &key) {
    // Nothing would change, so the disk write is skipped and the call counts as success.
    if (!m_values.contains(key))
        return true;
    m_values.remove(key);
    return flush();
}

bool Preferences::clear() {
    m_values = {};
    return flush();
}

bool Preferences::set(const QString &key, const QJsonValue &value) {
    m_values.insert(key, value);
    return flush();
}

bool Preferences::flush() {
    if (m_path.isEmpty())
        return true;
    QString why;
    if (!PrivateFile::writeAtomically(m_path, QJsonDocument(m_values).toJson(QJsonDocument::Compact), &why,
                                      m_saveFile)) {
        qCWarning(lcPrefs) << "cannot write preferences, the previous file is kept:" << why;
        return false;
    }
    return true;
}
