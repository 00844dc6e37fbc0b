#pragma once

#include "utils/ui/Navigator.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>

class Dialogs;
class QQmlEngine;
class QJSEngine;

// Counts down while an ordering page shows, warns with a dialog near the end and, at zero, hands
// the kiosk back to the next customer: order cancelled, cart emptied, English, first page.
class TimeoutRouteObserver : public QObject, public RouteObserver {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int secondsLeft READ secondsLeft NOTIFY changed)
public:
    static constexpr int kSeconds = 120;
    static constexpr int kWarnAt = 10;
    static inline const QString kWarningDialog = QStringLiteral("OrderingTimeoutDialog");

    TimeoutRouteObserver(Navigator &navigator, Dialogs &dialogs,
                         std::chrono::milliseconds tick = std::chrono::seconds(1), QObject *parent = nullptr);
    ~TimeoutRouteObserver() override;
    static TimeoutRouteObserver *create(QQmlEngine *, QJSEngine *);

    // What the time-out does besides navigation: cancel the order, empty the cart, English.
    void setTimeoutAction(std::function<void()> action) { m_timeoutAction = std::move(action); }
    // Dialogs during which the count holds still (a payment in progress must not be cut off).
    void setPausingDialogs(QSet<QString> names) { m_pausingDialogs = std::move(names); }
    // The length of one counted second (test tooling runs it faster).
    void setTick(std::chrono::milliseconds tick) { m_timer.setInterval(tick); }

    [[nodiscard]] int secondsLeft() const { return m_secondsLeft; }
    [[nodiscard]] bool isCounting() const { return m_timer.isActive(); }
    Q_INVOKABLE void resetTimeout();

    static bool isPausedRoute(const QString &name);

    void didPush(const RouteInfo &route, const RouteInfo *previous) override;
    void didPop(const RouteInfo &route, const RouteInfo *previous) override;

signals:
    void changed();

private:
    void _handleRouteChange(const RouteInfo *route);
    void _resumeTimeout();
    void _onTimeoutTick();
    void _showTimeoutDialog();
    void _performTimeoutAction();
    void stop();

    QPointer<Navigator> m_navigator;
    QPointer<Dialogs> m_dialogs;
    QTimer m_timer;
    int m_secondsLeft = kSeconds;
    bool m_context = false; // a route change has been seen, so the navigator is known
    int m_heldSeconds = -1; // count kept while a pausing dialog is open
    int m_pausingOpen = 0;
    QSet<QString> m_pausingDialogs;
    std::function<void()> m_timeoutAction;
};
