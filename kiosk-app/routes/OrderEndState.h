#pragma once

#include "models/Order.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>

#include "states/AppState.h"
#include "utils/ui/Navigator.h"

// The countdown of an end page (order completed or failed): one tick a second, then home once,
// whether the countdown or the button gets there first.
class OrderEndState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppState *app READ app WRITE setApp NOTIFY changed)
    Q_PROPERTY(Navigator *navigator READ navigator WRITE setNavigator NOTIFY changed)
    // 15 on the completed page, 10 on the failed page.
    Q_PROPERTY(int seconds READ seconds WRITE setSeconds NOTIFY secondsChanged)
    // The order the completed page shows (an Order in a QVariant; the route's argument).
    Q_PROPERTY(QVariant order READ order WRITE setOrder NOTIFY changed)
    // "K27".
    Q_PROPERTY(QString orderNumberText READ orderNumberText NOTIFY changed)
    // First and last name of the customer, or "" when there are none.
    Q_PROPERTY(QString customerName READ customerName NOTIFY changed)
    // Where the customer fetches the receipt; the QR code encodes it.
    Q_PROPERTY(QString receiptUrl READ receiptUrl NOTIFY changed)
public:
    explicit OrderEndState(QObject *parent = nullptr);

    [[nodiscard]] AppState *app() const { return m_app; }
    void setApp(AppState *app);
    [[nodiscard]] Navigator *navigator() const { return m_navigator; }
    void setNavigator(Navigator *navigator);
    [[nodiscard]] int seconds() const { return m_seconds; }
    void setSeconds(int seconds);
    [[nodiscard]] QVariant order() const { return QVariant::fromValue(m_order); }
    void setOrder(const QVariant &order);
    void setOrder(const Order &order);
    void setTickInterval(std::chrono::milliseconds interval) { m_timer.setInterval(interval); }

    [[nodiscard]] QString orderNumberText() const { return m_order.identifyOrderNumber(); }
    [[nodiscard]] QString customerName() const;
    [[nodiscard]] QString receiptUrl() const;
    [[nodiscard]] bool wentHome() const { return m_wentHome; }

    static QString customerNameOf(const Order &order);
    static QString eReceiptUrl(const Order &order);

    // Starts the countdown.
    Q_INVOKABLE void start();
    // Clears the table when the settings say so and pops to the first route; only the first call acts.
    Q_INVOKABLE void _backToHome();

signals:
    void changed();
    void secondsChanged();

private:
    void tick();

    QPointer<AppState> m_app;
    QPointer<Navigator> m_navigator;
    Order m_order;
    QTimer m_timer;
    int m_seconds = 15;
    bool m_wentHome = false;
};
