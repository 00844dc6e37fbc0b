#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;
class AppDatabase;
class Services;

// Applies the backend's order notifications to the local database: each operation reads the order
// from the backend and inserts or refreshes the stored copy. Operations run one at a time, so two
// notifications about one order never interleave their writes.
class MessageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    // The loaded store's id; none while no store detail is loaded.
    using StoreIdSource = std::function<std::optional<QString>()>;
    // Plays the alert sound and completes when it has played.
    using AlertSound = std::function<QCoro::Task<>()>;

    MessageModel(Services &services, AppDatabase &database, StoreIdSource storeId, AlertSound alert = {},
                 QObject *parent = nullptr);
    // Not wired to a backend or database: every operation fails. Kept until the root passes both.
    explicit MessageModel(QObject *parent = nullptr);
    // The root's instance for QML; it stays owned by the root.
    static MessageModel *create(QQmlEngine *, QJSEngine *);

    // "orderStatusUpdate": inserts an unknown order, else writes only its status.
    QCoro::Task<> updateOrderStatusFromAPI(QString orderUuid);
    // "order": inserts the order, or replaces a stored one with its lines and events.
    QCoro::Task<> fetchPendingOrderByOrderID(QString orderUuid);
    // "orderItemUpdate": refreshes a stored order with its lines and events, then the alert sound.
    QCoro::Task<> updateOrderFromAPI(QString orderUuid);
    QCoro::Task<QJsonObject> _fetchOrderDetailsFromAPI(QString storeId, QString orderUuid);

signals:
    void changed();
    void released();

private:
    QCoro::Task<> acquire();
    void release();
    QCoro::Task<QJsonObject> fetchOrder(const QString &orderUuid);
    void refresh(const QJsonObject &reply);

    Services *m_services = nullptr;
    AppDatabase *m_database = nullptr;
    StoreIdSource m_storeId;
    AlertSound m_alert;
    bool m_busy = false;
};
