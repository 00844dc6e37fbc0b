#include "PendingSecretStore.h"

PendingSecretStore::PendingSecretStore(QFuture<std::unique_ptr<SecretStore>> opening)
    : m_opening(std::move(opening)) {}

PendingSecretStore::~PendingSecretStore() {
    // The worker's store is destroyed here, not left behind in the finished task.
    if (!m_store && m_opening.isValid())
        m_opening.waitForFinished();
}

SecretStore &PendingSecretStore::store() const {
    if (!m_store) {
        m_store = m_opening.takeResult();
        // An opening that produced nothing still leaves a usable, empty store.
        if (!m_store)
            m_store = std::make_unique<MemorySecretStore>();
    }
    return *m_store;
}

std::optional<QString> PendingSecretStore::get(const QString &key) const {
    return store().get(key);
}

bool PendingSecretStore::set(const QString &key, const QString &value) {
    return store().set(key, value);
}

bool PendingSecretStore::remove(const QString &key) {
    return store().remove(key);
}

bool PendingSecretStore::clear() {
    return store().clear();
}
