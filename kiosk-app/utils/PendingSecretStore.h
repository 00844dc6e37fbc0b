#pragma once

#include "utils/SecretStore.h"

#include <QFuture>

#include <memory>

// The secret store while it is still being opened on a worker (the keyring may take a while to
// answer): the first read or change waits for it, so start-up only waits when it needs a secret.
// Used from the main thread only.
class PendingSecretStore : public SecretStore {
public:
    explicit PendingSecretStore(QFuture<std::unique_ptr<SecretStore>> opening);
    ~PendingSecretStore() override;
    PendingSecretStore(const PendingSecretStore &) = delete;
    PendingSecretStore &operator=(const PendingSecretStore &) = delete;

    [[nodiscard]] std::optional<QString> get(const QString &key) const override;
    bool set(const QString &key, const QString &value) override;
    bool remove(const QString &key) override;
    bool clear() override;

    // True once the opened store has been waited for.
    [[nodiscard]] bool isOpen() const { return m_store != nullptr; }

protected:
    // Every change goes to the opened store, which keeps it.
    bool persist(const QHash<QString, QString> &) override { return false; }

private:
    SecretStore &store() const;

    mutable QFuture<std::unique_ptr<SecretStore>> m_opening;
    mutable std::unique_ptr<SecretStore> m_store;
};
