#pragma once

#include "DocumentStore.h"

#include <QByteArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <optional>
#include <stdexcept>

Q_DECLARE_LOGGING_CATEGORY(lcDocumentStore)

// A failed call of the document store: no answer, a bad answer, or an error status.
class DocumentStoreError : public std::runtime_error {
public:
    explicit DocumentStoreError(const QString &what, int status = 0)
        : std::runtime_error(what.toStdString())
        , m_status(status) {}
    [[nodiscard]] int status() const { return m_status; }

private:
    int m_status;
};

// Where the installation's document store lives. Every value comes from the installation config.
struct FirestoreRestConfig {
    static inline const QString kBaseKey = QStringLiteral("FIRESTORE_BASE_URL");
    static inline const QString kProjectKey = QStringLiteral("FIRESTORE_PROJECT_ID");
    static inline const QString kApiKeyKey = QStringLiteral("FIRESTORE_API_KEY");

    QString baseUrl; // e.g. "https://<host>", without "/v1"
    QString projectId;
    QString apiKey;

    // None, logged, when the config lacks a value or the address is not http(s).
    static std::optional<FirestoreRestConfig> fromConstants();
};

// The document store over its public REST API, without user sign-in: a listening is a listing of
// the collection every two seconds (ascending by id, all pages), deletes and whole-document writes
// are single calls. Every call has a time-out and a cap on the reply size; the API key travels in a
// header, never in an address that could be logged.
class FirestoreRestStore : public DocumentStore {
public:
    static constexpr std::chrono::milliseconds kPollInterval{2000};
    static constexpr std::chrono::milliseconds kTransferTimeout{30000};
    static constexpr qint64 kMaxReplyBytes = 1024 * 1024;
    static constexpr int kPageSize = 100;
    static constexpr int kMaxPages = 20;

    explicit FirestoreRestStore(FirestoreRestConfig config,
                                std::chrono::milliseconds pollInterval = kPollInterval,
                                std::chrono::milliseconds transferTimeout = kTransferTimeout,
                                qint64 maxReplyBytes = kMaxReplyBytes);
    ~FirestoreRestStore() override;

    // The one client of the process, made at its first use from the installation config; null,
    // logged, without a complete config.
    static FirestoreRestStore *processClient();

    std::unique_ptr<DocumentSubscription> listen(const QStringList &collection) override;
    QCoro::Task<> deleteDocument(QStringList document) override;
    QCoro::Task<> setDocument(QStringList document, OrderedJson fields) override;

    // One listing of the collection, every page.
    QCoro::Task<QList<StoreDocument>> list(QStringList collection);

    // The store's typed value form and back.
    static OrderedJson encodeFields(const OrderedJson &fields);
    static QJsonObject decodeFields(const QJsonObject &fields);

    // Invalid when a segment is empty, "." or "..", or holds a '/'.
    [[nodiscard]] QUrl documentUrl(const QStringList &segments) const;
    [[nodiscard]] std::chrono::milliseconds pollInterval() const { return m_pollInterval; }

private:
    QCoro::Task<QByteArray> call(QByteArray verb, QUrl url, QByteArray body);
    // The path of a document below the database root, from its full resource name.
    [[nodiscard]] std::optional<QStringList> relativePath(const QString &name) const;

    FirestoreRestConfig m_config;
    std::chrono::milliseconds m_pollInterval;
    std::chrono::milliseconds m_transferTimeout;
    qint64 m_maxReplyBytes;
    QNetworkAccessManager m_network;
};
