#pragma once

#include "FakeBackend.h"

#include <QAbstractHttpServer>
#include <QJsonObject>
#include <QMap>

// The document store's REST calls on 127.0.0.1 (ephemeral port): list a collection (ascending by
// name, paged), delete a document, write a whole document. Documents are kept in the store's typed
// value form under their full resource name; every request is recorded. The next answers can be
// forced to an error status, and a wrong or missing API key is refused with 403.
class FakeDocumentStoreRest : public QAbstractHttpServer {
    Q_OBJECT
public:
    FakeDocumentStoreRest(QString projectId, QString apiKey, QObject *parent = nullptr);

    bool start(quint16 port = 0);
    [[nodiscard]] QString baseUrl() const;
    [[nodiscard]] QString root() const; // "projects/<p>/databases/(default)/documents"

    // Puts a document at `relativePath` ("stores/s1/notifications/17..."), fields in typed form.
    void put(const QString &relativePath, const QJsonObject &typedFields);
    [[nodiscard]] bool has(const QString &relativePath) const;
    [[nodiscard]] QJsonObject fieldsOf(const QString &relativePath) const;

    void failNext(int status, int count = 1);

    [[nodiscard]] const QList<RecordedRequest> &requests() const { return m_requests; }
    int pageSize = 0; // overrides the client's page size when set, to force paging

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}

private:
    QString m_projectId;
    QString m_apiKey;
    quint16 m_port = 0;
    QMap<QString, QJsonObject> m_documents; // full name -> typed fields
    QList<RecordedRequest> m_requests;
    QList<int> m_failures;
};
