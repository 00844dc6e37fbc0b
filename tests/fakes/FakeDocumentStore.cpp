/*
 * Keeps a document store's traffic in memory. listen hands out subscriptions and remembers them,
 * push and failStream emit on those still alive, and deletes and writes land in public lists
 * unless their fail flag is set, in which case they throw.
 */
#include "FakeDocumentStore.h"

#include <stdexcept>

namespace {
// Lets the fake emit the subscription's signals.
class FakeSubscription : public DocumentSubscription {
public:
    void deliver(const QList<StoreDocument> &documents) { emit snapshot(documents); }
    void breakDown(const QString &reason) { emit failed(reason); }
};
} // namespace

std::unique_ptr<DocumentSubscription> FakeDocumentStore::listen(const QStringList &collection) {
    listened << collection;
    auto subscription = std::make_unique<FakeSubscription>();
    // The caller owns the subscription; the QPointer turns null when it is destroyed, so entries
    // are skipped later rather than removed.
    m_live << QPointer<DocumentSubscription>(subscription.get());
    return subscription;
}

QCoro::Task<> FakeDocumentStore::deleteDocument(QStringList document) {
    // In a coroutine the exception is kept in the task and comes out where it is awaited; nothing
    // is recorded.
    if (failDeletes)
        throw std::runtime_error("delete refused");
    deleted << document;
    co_return;
}

QCoro::Task<> FakeDocumentStore::setDocument(QStringList document, OrderedJson fields) {
    if (failWrites)
        throw std::runtime_error("write refused");
    written << Write{document, fields};
    co_return;
}

void FakeDocumentStore::push(const QList<StoreDocument> &documents) {
    // The copy keeps the loop valid when a slot calls listen; the new subscription misses this
    // snapshot.
    const auto live = m_live;
    for (const QPointer<DocumentSubscription> &s : live)
        if (s)
            static_cast<FakeSubscription *>(s.data())->deliver(documents);
}

// A failed subscription still counts in liveSubscriptions until its owner destroys it.
void FakeDocumentStore::failStream(const QString &reason) {
    const auto live = m_live;
    for (const QPointer<DocumentSubscription> &s : live)
        if (s)
            static_cast<FakeSubscription *>(s.data())->breakDown(reason);
}

int FakeDocumentStore::liveSubscriptions() const {
    int n = 0;
    for (const QPointer<DocumentSubscription> &s : m_live)
        if (s)
            ++n;
    return n;
}

StoreDocument FakeDocumentStore::document(const QString &storeId, const QString &id,
                                          const QJsonObject &fields) {
    return StoreDocument{
        id, {QStringLiteral("stores"), storeId, QStringLiteral("notifications"), id}, fields};
}
