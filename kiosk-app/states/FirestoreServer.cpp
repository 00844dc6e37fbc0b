/*
 * Keeps a listener on one store's notification collection and turns each snapshot into a batch of
 * notifications to apply. A snapshot goes from onSnapshot to handleMsg, which filters by
 * watermark, deletes, archives and passes each entry to apply, where its type picks the handler. A
 * failed stream is dropped and m_retry calls listen() again for the same m_storeId. Call
 * initFirestore() before subscribeToNotification() when no store was given to the constructor, as
 * subscribing without one only logs a warning.
 */
#include "FirestoreServer.h"

#include "MessageModel.h"
#include "service/FirestoreRestStore.h"
#include "service/NotificationWatermark.h"
#include "utils/Task.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcFirestore, "vornex.notifications")

namespace {
QStringList notificationsOf(const QString &storeId) {
    return {QStringLiteral("stores"), storeId, QStringLiteral("notifications")};
}
} // namespace

FirestoreServer::Handlers FirestoreServer::Handlers::forModel(MessageModel &model) {
    QPointer<MessageModel> m(&model);
    // Wraps a model method so that it runs only while the model exists. The wrapper is a plain
    // function, so with the model gone it throws at the call itself, and handleMsg() catches that
    // and logs the notification as not applied.
    auto call = [m](QCoro::Task<> (MessageModel::*op)(QString)) {
        return [m, op](QString uuid) -> QCoro::Task<> {
            if (!m)
                throw std::runtime_error("notification model is gone");
            return (m.data()->*op)(std::move(uuid));
        };
    };
    Handlers h;
    h.orderItemUpdate = call(&MessageModel::updateOrderFromAPI);
    h.order = call(&MessageModel::fetchPendingOrderByOrderID);
    h.orderStatusUpdate = call(&MessageModel::updateOrderStatusFromAPI);
    return h;
}

FirestoreServer::FirestoreServer(Handlers handlers, DocumentStore *store, NotificationWatermark *watermark,
                                 Clock clock, std::chrono::milliseconds minBackoff,
                                 std::chrono::milliseconds maxBackoff, QObject *parent)
    : QObject(parent)
    , m_handlers(std::move(handlers))
    , m_store(store)
    , m_watermark(watermark ? watermark : &NotificationWatermark::process())
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); }))
    , m_minBackoff(minBackoff)
    , m_maxBackoff(maxBackoff)
    , m_backoff(minBackoff) {
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        // An empty m_storeId means the listening was ended, and a live subscription means it was
        // already replaced. In both cases a second listen() would be wrong, so the timeout does
        // nothing.
        if (m_storeId.isEmpty() || m_subscription)
            return;
        listen();
        emit resubscribed();
    });
}

FirestoreServer::~FirestoreServer() {
    unsubscribe();
}

bool FirestoreServer::initFirestore() {
    if (m_store)
        return true;
    m_store = FirestoreRestStore::processClient();
    if (!m_store) {
        qCWarning(lcFirestore) << "no document store configured; cloud notifications are off";
        return false;
    }
    qCDebug(lcFirestore) << "Firestore initialised";
    return true;
}

void FirestoreServer::subscribeToNotification(QString storeId, QObject *page) {
    // Must come first: unsubscribe() clears m_storeId and m_page, so calling it after they are set
    // would wipe the new values. It also means that the earlier listening ends even when there is
    // no store to listen to.
    unsubscribe();
    if (!m_store) {
        qCWarning(lcFirestore) << "no document store client; not listening";
        return;
    }
    qCDebug(lcFirestore) << "Subscribing to firestore stream.";
    m_storeId = std::move(storeId);
    m_page = page;
    if (page)
        m_pageGone = connect(page, &QObject::destroyed, this, &FirestoreServer::unsubscribe);
    listen();
}

void FirestoreServer::listen() {
    m_subscription = m_store->listen(notificationsOf(m_storeId));
    connect(m_subscription.get(), &DocumentSubscription::snapshot, this, &FirestoreServer::onSnapshot);
    connect(m_subscription.get(), &DocumentSubscription::failed, this, &FirestoreServer::onFailed);
}

void FirestoreServer::dropSubscription(bool later) {
    if (!m_subscription)
        return;
    // Disconnecting first keeps a dying subscription from delivering another snapshot or failure
    // to this object. Either branch leaves m_subscription null, which the retry timer relies on.
    m_subscription->disconnect(this);
    if (later) // it sent the signal being handled: it goes once that returns
        m_subscription.release()->deleteLater();
    else
        m_subscription.reset();
}

void FirestoreServer::unsubscribe() {
    m_retry.stop();
    // Without this, the destruction of an earlier page would end the listening that a later page
    // had started.
    disconnect(m_pageGone);
    m_pageGone = {};
    m_page.clear();
    m_storeId.clear();
    dropSubscription(false);
}

void FirestoreServer::onSnapshot(const QList<StoreDocument> &documents) {
    // Any snapshot, even an empty one, shows that the stream works, so the next failure waits the
    // minimum again.
    m_backoff = m_minBackoff;
    if (documents.isEmpty())
        return;
    // The store id is handed over as a copy, because unsubscribe() may clear m_storeId while the
    // batch is still being applied.
    detach(handleMsg(documents, m_storeId), "notification batch");
}

void FirestoreServer::onFailed(const QString &reason) {
    qCWarning(lcFirestore) << "notification stream failed:" << reason << "- listening again in"
                           << m_backoff.count() << "ms";
    // Has to use the deferred form, since the failing subscription is the sender of the signal
    // being handled.
    dropSubscription(true);
    m_retry.start(m_backoff);
    // The pause is doubled after it has been used. With the default limits, failures in a row wait
    // 1000, 2000, 4000, 8000, 16000 and then 30000 ms, as 32000 is cut to the maximum.
    m_backoff = std::min(m_backoff * 2, m_maxBackoff);
}

QCoro::Task<> FirestoreServer::handleMsg(QList<StoreDocument> documents, QString storeId) {
    if (!m_store)
        throw std::logic_error("notifications handled without a document store client");
    QPointer<FirestoreServer> self(this);
    QList<FirestoreMessageModel> batch;
    // The mark moves before anything is awaited, so an overlapping snapshot that still lists these
    // documents does not apply them again.
    for (const StoreDocument &document : documents) {
        if (m_watermark->advance(document.id)) {
            batch.append(FirestoreMessageModel::fromMap(document.fields, document.id));
            qCDebug(lcFirestore) << "notification" << document.path.join(u'/')
                                 << QJsonDocument(document.fields).toJson(QJsonDocument::Compact);
        } else if (!NotificationWatermark::isNumericId(document.id)) {
            qCWarning(lcFirestore) << "notification id is not a time; deleted unapplied";
        }
        // Runs for skipped documents too, and before anything is applied. A notification whose
        // handler fails later is therefore not left in the collection to be delivered again.
        detach(m_store->deleteDocument(document.path), "notification delete");
    }
    for (const FirestoreMessageModel &notification : batch) {
        // Applying an entry suspends this coroutine, and the server may be destroyed meanwhile.
        // The check comes before m_store and m_clock are touched for the next entry.
        if (!self)
            co_return;
        detach(m_store->setDocument(
                   {QStringLiteral("stores"), storeId, QStringLiteral("noti_history"), notification.id},
                   notification.toMap(m_clock())),
               "notification history write");
        // Such an entry is already in the history at this point; it is just not applied.
        if (notification.deviceId == kUnsupportedPlatform)
            continue;
        try {
            co_await apply(notification);
        } catch (const std::exception &e) {
            qCWarning(lcFirestore) << "notification" << notification.id << "of type" << notification.type
                                   << "not applied:" << e.what();
        }
    }
    if (self)
        emit batchFinished();
}

QCoro::Task<> FirestoreServer::apply(FirestoreMessageModel notification) {
    const QString &type = notification.type;
    if (type == QLatin1String("orderItemUpdate") && m_handlers.orderItemUpdate) {
        qCDebug(lcFirestore) << "get ORDER_ITEM_UPDATE";
        co_await m_handlers.orderItemUpdate(notification.message);
    } else if (type == QLatin1String("order") && m_handlers.order) {
        qCDebug(lcFirestore) << "get ORDER";
        qCDebug(lcFirestore) << notification.message;
        co_await m_handlers.order(notification.message);
    } else if (type == QLatin1String("orderStatusUpdate") && m_handlers.orderStatusUpdate) {
        qCDebug(lcFirestore) << "get ORDER_STATUS_UPDATE";
        // Started without being awaited, unlike the other two order events, so the batch moves on
        // while the status update is still running.
        detach(m_handlers.orderStatusUpdate(notification.message), "order status notification");
    } else if (type == QLatin1String("LinklyPayment")) {
        co_await handleLinklyCloudPayment(notification);
    } else {
        qCDebug(lcFirestore).noquote()
            << "[TEMP_FIRESTORE_DEBUG][ignored] unsupported notification type='" + type + "'";
    }
}

QCoro::Task<> FirestoreServer::handleLinklyCloudPayment(const FirestoreMessageModel &notification) {
    // Anyone who can write the collection can write a payment answer: only one for the session this
    // kiosk is waiting on goes further.
    const std::optional<QString> waiting =
        m_handlers.linklySession ? m_handlers.linklySession() : std::nullopt;
    // An empty session id is refused as well. A body that is not a JSON object yields an empty
    // SessionId below, which would otherwise match an empty waiting id.
    if (!waiting || waiting->isEmpty() || !m_handlers.linklyPayment) {
        qCWarning(lcFirestore) << "Linkly Cloud answer while no session waits; ignored";
        co_return;
    }
    const QString body = notification.body.value_or(QString());
    const QJsonObject decoded = QJsonDocument::fromJson(body.toUtf8()).object();
    if (decoded.value(QLatin1String("SessionId")).toString() != *waiting) {
        qCWarning(lcFirestore) << "Linkly Cloud answer for another session; ignored";
        co_return;
    }
    co_await m_handlers.linklyPayment(body);
}
