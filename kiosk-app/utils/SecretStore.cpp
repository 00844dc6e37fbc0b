#include "SecretStore.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QTimer>

#include <qt6keychain/keychain.h>

Q_LOGGING_CATEGORY(lcSecrets, "vornex.secrets")

namespace {
const QString kEntry = QStringLiteral("secrets");

QByteArray encode(const QHash<QString, QString> &values) {
    QJsonObject o;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        o.insert(it.key(), it.value());
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

bool decode(const QByteArray &data, QHash<QString, QString> &out) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (it.value().isString())
            out.insert(it.key(), it.value().toString());
    }
    return true;
}
} // namespace

std::optional<QString> SecretStore::get(const QString &key) const {
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

void SecretStore::set(const QString &key, const QString &value) {
    m_values.insert(key, value);
    persist(m_values);
}

void SecretStore::remove(const QString &key) {
    if (m_values.remove(key))
        persist(m_values);
}

void SecretStore::clear() {
    m_values.clear();
    persist(m_values);
}

FileSecretStore::FileSecretStore(QString path)
    : m_path(std::move(path)) {}

bool FileSecretStore::load() {
    QFile file(m_path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly) || !decode(file.readAll(), m_values)) {
        qCWarning(lcSecrets) << "secret file unreadable, starting without stored secrets";
        return false;
    }
    return true;
}

void FileSecretStore::persist(const QHash<QString, QString> &values) {
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcSecrets) << "cannot write the secret file:" << file.errorString();
        return;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(encode(values));
    if (!file.commit())
        qCWarning(lcSecrets) << "cannot write the secret file:" << file.errorString();
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

KeychainSecretStore::KeychainSecretStore(QString service)
    : m_service(std::move(service)) {}

bool KeychainSecretStore::load(int timeoutMs) {
    QKeychain::ReadPasswordJob job(m_service);
    job.setAutoDelete(false);
    job.setKey(kEntry);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    if (!finished) {
        qCWarning(lcSecrets) << "keyring did not answer in time";
        return false;
    }
    if (job.error() == QKeychain::EntryNotFound)
        return true;
    if (job.error() != QKeychain::NoError) {
        qCWarning(lcSecrets) << "keyring unavailable:" << job.errorString();
        return false;
    }
    return decode(job.binaryData(), m_values);
}

void KeychainSecretStore::persist(const QHash<QString, QString> &values) {
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setAutoDelete(true);
    job->setKey(kEntry);
    job->setBinaryData(encode(values));
    QObject::connect(job, &QKeychain::Job::finished, job, [job] {
        if (job->error() != QKeychain::NoError)
            qCWarning(lcSecrets) << "keyring write failed:" << job->errorString();
    });
    job->start();
}

std::unique_ptr<SecretStore> openSecretStore(const QString &appSupportDir) {
    auto keychain = std::make_unique<KeychainSecretStore>(QStringLiteral("Vornex"));
    if (keychain->load())
        return keychain;
    qCWarning(lcSecrets) << "no keyring on this machine: secrets kept in a file readable only by this user";
    auto file = std::make_unique<FileSecretStore>(appSupportDir + QStringLiteral("/secrets.json"));
    file->load();
    return file;
}
