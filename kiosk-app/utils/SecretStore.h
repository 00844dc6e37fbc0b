#pragma once

#include "utils/PrivateFile.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

// Secrets at rest (access token, terminal and wallet secrets). Values are loaded into memory at
// start so reads stay synchronous; they are never logged.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    [[nodiscard]] virtual std::optional<QString> get(const QString &key) const;
    // Each change is kept in memory; false when it could not be stored (the previous stored
    // set stays as it was).
    virtual bool set(const QString &key, const QString &value);
    virtual bool remove(const QString &key);
    virtual bool clear();

protected:
    // Writes the whole set to the backing store; called after every change.
    virtual bool persist(const QHash<QString, QString> &values) = 0;
    QHash<QString, QString> m_values;
};

// Keeps secrets in memory only (tests).
class MemorySecretStore : public SecretStore {
protected:
    bool persist(const QHash<QString, QString> &) override { return true; }
};

// A JSON file readable only by the kiosk user, for machines without a keyring.
class FileSecretStore : public SecretStore {
public:
    // saveFile makes the file each write goes through (tests inject failures).
    explicit FileSecretStore(QString path, PrivateFile::SaveFileFactory saveFile = {});
    // Reads the file, taking others' rights off it.
    bool load();

protected:
    bool persist(const QHash<QString, QString> &values) override;

private:
    QString m_path;
    PrivateFile::SaveFileFactory m_saveFile;
};

// The operating system's keyring (through QtKeychain), one entry holding every secret.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(QString service);
    // Blocks until the keyring answers (at most `timeoutMs`); false when no keyring is usable.
    bool load(int timeoutMs = 5000);

protected:
    // The keyring answers later: a failure is logged then; true once the write is started.
    bool persist(const QHash<QString, QString> &values) override;

private:
    QString m_service;
};

// The production store: the keyring, or the private file where a machine has none.
std::unique_ptr<SecretStore> openSecretStore(const QString &appSupportDir);
