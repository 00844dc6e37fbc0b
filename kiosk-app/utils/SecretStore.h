#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

// Secrets at rest (access token, terminal and wallet secrets). Values are loaded into memory at
// start so reads stay synchronous; they are never logged.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    [[nodiscard]] std::optional<QString> get(const QString &key) const;
    void set(const QString &key, const QString &value);
    void remove(const QString &key);
    void clear();

protected:
    // Writes the whole set to the backing store; called after every change.
    virtual void persist(const QHash<QString, QString> &values) = 0;
    QHash<QString, QString> m_values;
};

// Keeps secrets in memory only (tests).
class MemorySecretStore : public SecretStore {
protected:
    void persist(const QHash<QString, QString> &) override {}
};

// A JSON file readable only by the kiosk user, for machines without a keyring.
class FileSecretStore : public SecretStore {
public:
    explicit FileSecretStore(QString path);
    bool load();

protected:
    void persist(const QHash<QString, QString> &values) override;

private:
    QString m_path;
};

// The operating system's keyring (through QtKeychain), one entry holding every secret.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(QString service);
    // Blocks until the keyring answers (at most `timeoutMs`); false when no keyring is usable.
    bool load(int timeoutMs = 5000);

protected:
    void persist(const QHash<QString, QString> &values) override;

private:
    QString m_service;
};

// The production store: the keyring, or the private file where a machine has none.
std::unique_ptr<SecretStore> openSecretStore(const QString &appSupportDir);
