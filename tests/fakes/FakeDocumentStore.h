#pragma once

#include "service/DocumentStore.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>

// The document store in process: tests push snapshots and stream failures to the live listenings,
// and read back every delete and write. Deletes and writes can be made to fail.
class FakeDocumentStore : public DocumentStore {
public:
    struct Write {
        QStringList path;
        OrderedJson fields;
    };

    std::unique_ptr<DocumentSubscription> listen(const QStringList &collection) override;
    QCoro::Task<> deleteDocument(QStringList document) override;
    QCoro::Task<> setDocument(QStringList document, OrderedJson fields) override;

    // Delivers a snapshot of `ids` (fields per id, else empty) to every live listening.
    void push(const QList<StoreDocument> &documents);
    // Ends every live listening with a failure.
    void failStream(const QString &reason = QStringLiteral("stream broken"));
    [[nodiscard]] int liveSubscriptions() const;

    static StoreDocument document(const QString &storeId, const QString &id, const QJsonObject &fields);

    QList<QStringList> listened;
    QList<QStringList> deleted;
    QList<Write> written;
    bool failDeletes = false;
    bool failWrites = false;

private:
    QList<QPointer<DocumentSubscription>> m_live;
};
