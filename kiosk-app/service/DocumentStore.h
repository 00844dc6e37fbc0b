#pragma once

#include "utils/json/OrderedJson.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

// One document of a collection: its id (the last path segment), its path from the database root
// as segments, and its fields as plain JSON values.
struct StoreDocument {
    QString id;
    QStringList path;
    QJsonObject fields;
};

// A live listing of one collection. It reports the documents present each time it looks; after
// `failed` it reports nothing more. Destroying it stops the listening.
class DocumentSubscription : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void snapshot(const QList<StoreDocument> &documents);
    void failed(const QString &reason);
};

// The cloud document store the notifications come through. Paths are given as segments, so no id
// can reach into another collection.
class DocumentStore {
public:
    virtual ~DocumentStore() = default;

    // Starts listening to the collection at `collection`; snapshots list documents by ascending id.
    [[nodiscard]] virtual std::unique_ptr<DocumentSubscription> listen(const QStringList &collection) = 0;
    // Removes one document; a document already gone counts as removed. Throws on failure.
    virtual QCoro::Task<> deleteDocument(QStringList document) = 0;
    // Writes one whole document, replacing whatever was there. Throws on failure.
    virtual QCoro::Task<> setDocument(QStringList document, OrderedJson fields) = 0;
};
