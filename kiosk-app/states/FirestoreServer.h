#pragma once

#include "service/DocumentStore.h"
#include "service/FirestoreMessageModel.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class MessageModel;
class NotificationWatermark;

// Listens to the store's cloud notifications: every document that arrives is deleted from the
// collection, each new one is copied to the history collection and applied. Order events go to the
// notification model, Linkly Cloud answers to the session the kiosk waits on. One notification that
// fails is logged and the rest of its batch goes on; a failing stream is listened to again after a
// pause that doubles from one second up to thirty.
class FirestoreServer : public QObject {
    Q_OBJECT
public:
    // What the listener does with each kind of notification; an absent action ignores the kind.
    struct Handlers {
        std::function<QCoro::Task<>(QString orderUuid)> orderItemUpdate;
        std::function<QCoro::Task<>(QString orderUuid)> order;
        std::function<QCoro::Task<>(QString orderUuid)> orderStatusUpdate;
        // The Linkly Cloud session the kiosk is waiting on, none when it waits on none.
        std::function<std::optional<QString>()> linklySession;
        std::function<QCoro::Task<>(QString body)> linklyPayment;

        // The three order events through the notification model.
        static Handlers forModel(MessageModel &model);
    };
    using Clock = std::function<qint64()>; // epoch milliseconds
    static constexpr std::chrono::milliseconds kMinBackoff{1000};
    static constexpr std::chrono::milliseconds kMaxBackoff{30000};
    static inline const QString kUnsupportedPlatform = QStringLiteral("Unsupported platform");

    // `store` null: `initFirestore` takes the process's client from the installation config.
    // `watermark` null: the process-wide one.
    explicit FirestoreServer(Handlers handlers, DocumentStore *store = nullptr,
                             NotificationWatermark *watermark = nullptr, Clock clock = {},
                             std::chrono::milliseconds minBackoff = kMinBackoff,
                             std::chrono::milliseconds maxBackoff = kMaxBackoff, QObject *parent = nullptr);
    ~FirestoreServer() override;

    // Makes sure there is a document store client; false, logged, when the installation has none.
    bool initFirestore();
    // Listens to stores/{storeId}/notifications, replacing any earlier listening. When `page` is
    // given the listening ends with it.
    void subscribeToNotification(QString storeId, QObject *page = nullptr);
    void unsubscribe();
    [[nodiscard]] bool isSubscribed() const { return m_subscription != nullptr; }
    [[nodiscard]] std::chrono::milliseconds nextBackoff() const { return m_backoff; }

    // One snapshot: new documents join the batch, every document is deleted, then the batch is
    // archived and applied in order.
    QCoro::Task<> handleMsg(QList<StoreDocument> documents, QString storeId);

signals:
    void batchFinished();
    void resubscribed();

private:
    void listen();
    void dropSubscription(bool later);
    void onSnapshot(const QList<StoreDocument> &documents);
    void onFailed(const QString &reason);
    QCoro::Task<> apply(FirestoreMessageModel notification);
    QCoro::Task<> handleLinklyCloudPayment(const FirestoreMessageModel &notification);

    Handlers m_handlers;
    DocumentStore *m_store;
    NotificationWatermark *m_watermark;
    Clock m_clock;
    std::chrono::milliseconds m_minBackoff;
    std::chrono::milliseconds m_maxBackoff;
    std::chrono::milliseconds m_backoff;
    std::unique_ptr<DocumentSubscription> m_subscription;
    QString m_storeId;
    QPointer<QObject> m_page;
    QMetaObject::Connection m_pageGone;
    QTimer m_retry;
};
