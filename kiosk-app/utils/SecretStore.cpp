/*
 * Holds secrets in an in-memory map and passes the full map to a backing store after a change. The
 * base class does the lookups and edits, and each subclass here supplies persist(): a file written
 * atomically, or one keyring entry written asynchronously. Both use the same encoding, a flat JSON
 * object of strings. openSecretStore() tries the keyring first and falls back to the file, loading
 * either before returning it, so get() can answer from memory.
 */
#include "SecretStore.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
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
    // Entries that are not text are skipped rather than failing the load.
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

bool SecretStore::set(const QString &key, const QString &value) {
    m_values.insert(key, value);
    return persist(m_values);
}

bool SecretStore::remove(const QString &key) {
    // Only a key that was present causes a write; removing an absent one succeeds without touching
    // the backing store.
    if (m_values.remove(key))
        return persist(m_values);
    return true;
}

bool SecretStore::clear() {
    m_values.clear();
    return persist(m_values);
}

FileSecretStore::FileSecretStore(QString path, PrivateFile::SaveFileFactory saveFile)
    : m_path(std::move(path))
    , m_saveFile(std::move(saveFile)) {}

bool FileSecretStore::load() {
    QFile file(m_path);
    if (!file.exists())
        return true;
    PrivateFile::tighten(m_path);
    if (!file.open(QIODevice::ReadOnly) || !decode(file.readAll(), m_values)) {
        qCWarning(lcSecrets) << "secret file unreadable, starting without stored secrets";
        return false;
    }
    return true;
}

bool FileSecretStore::persist(const QHash<QString, QString> &values) {
    QString why;
    if (!PrivateFile::writeAtomically(m_path, encode(values), &why, m_saveFile)) {
        qCWarning(lcSecrets) << "cannot write the secret file, the previous file is kept:" << why;
        return false;
    }
    return true;
}

KeychainSecretStore::KeychainSecretStore(QString service)
    : m_service(std::move(service)) {}

bool KeychainSecretStore::load(int timeoutMs) {
    QKeychain::ReadPasswordJob job(m_service);
    // The job lives on this stack frame, so it must not delete itself when done.
    job.setAutoDelete(false);
    job.setKey(kEntry);
    QEventLoop loop;
    // Both the answer and the timeout end the loop; this flag tells them apart.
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
    // A keyring without the entry works and simply has nothing stored yet, so the store starts
    // empty and is still used.
    if (job.error() == QKeychain::EntryNotFound)
        return true;
    if (job.error() != QKeychain::NoError) {
        qCWarning(lcSecrets) << "keyring unavailable:" << job.errorString();
        return false;
    }
    // Undecodable data returns false as well, which sends openSecretStore() to the file.
    return decode(job.binaryData(), m_values);
}

bool KeychainSecretStore::persist(const QHash<QString, QString> &values) {
    auto *job = new QKeychain::WritePasswordJob(m_service);
    // The job outlives this call, so it is heap-allocated and deletes itself after finishing.
    job->setAutoDelete(true);
    job->setKey(kEntry);
    job->setBinaryData(encode(values));
    QObject::connect(job, &QKeychain::Job::finished, job, [job] {
        if (job->error() != QKeychain::NoError)
            qCWarning(lcSecrets) << "keyring write failed:" << job->errorString();
    });
    job->start();
    return true;
}

std::unique_ptr<SecretStore> openSecretStore(const QString &appSupportDir) {
    auto keychain = std::make_unique<KeychainSecretStore>(QStringLiteral("Vornex"));
    if (keychain->load())
        return keychain;
    qCWarning(lcSecrets) << "no keyring on this machine: secrets kept in a file readable only by this user";
    auto file = std::make_unique<FileSecretStore>(appSupportDir + QStringLiteral("/secrets.json"));
    // The result is ignored because a failed load still leaves a usable, empty store.
    file->load();
    return file;
}
