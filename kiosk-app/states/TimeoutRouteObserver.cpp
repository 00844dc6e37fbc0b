/*
 * Runs the idle countdown from the navigator's push and pop callbacks. Page changes go through
 * _handleRouteChange, which starts or stops m_timer a moment later, while registered pausing
 * dialogs only park and restore the count. The shared state is m_timer, m_secondsLeft and
 * m_heldSeconds, where a held value above zero means a count is parked. The tick opens the warning
 * and at zero runs the timeout action, closes the dialogs and returns to the first page.
 */
#include "TimeoutRouteObserver.h"

#include "AppRoot.h"
#include "utils/ui/Dialogs.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTimeout, "vornex.timeout")

namespace {
const QSet<QString> kPausedRoutes = {
    QStringLiteral("/setting"),      QStringLiteral("/printing"), QStringLiteral("/eftposSetting"),
    QStringLiteral("/history"),      QStringLiteral("/home"),     QStringLiteral("/login"),
    QStringLiteral("/select_store"),
};
}

TimeoutRouteObserver::TimeoutRouteObserver(Navigator &navigator, Dialogs &dialogs,
                                           std::chrono::milliseconds tick, QObject *parent)
    : QObject(parent)
    , m_navigator(&navigator)
    , m_dialogs(&dialogs) {
    m_timer.setInterval(tick);
    connect(&m_timer, &QTimer::timeout, this, &TimeoutRouteObserver::_onTimeoutTick);
    navigator.addObserver(this);
}

TimeoutRouteObserver::~TimeoutRouteObserver() {
    if (m_navigator)
        m_navigator->removeObserver(this);
}

TimeoutRouteObserver *TimeoutRouteObserver::create(QQmlEngine *, QJSEngine *) {
    return AppRoot::qmlInstance(AppRoot::current()->timeoutObserver());
}

bool TimeoutRouteObserver::isPausedRoute(const QString &name) {
    // An empty name counts as paused, so no countdown starts while the navigator has no named
    // route.
    return name.isEmpty() || kPausedRoutes.contains(name);
}

void TimeoutRouteObserver::didPush(const RouteInfo &route, const RouteInfo *) {
    if (route.kind == RouteInfo::Kind::Dialog) {
        // The counter rises for each registered dialog even when the timer is idle, but only the
        // first one parks the count. With 57 seconds left, a first dialog holds 57 and a second
        // one on top changes nothing.
        if (m_pausingDialogs.contains(route.name) && m_pausingOpen++ == 0 && m_timer.isActive()) {
            m_heldSeconds = m_secondsLeft;
            m_timer.stop();
        }
        return;
    }
    _handleRouteChange(&route);
}

void TimeoutRouteObserver::didPop(const RouteInfo &route, const RouteInfo *previous) {
    if (route.kind == RouteInfo::Kind::Dialog) {
        if (m_pausingDialogs.contains(route.name) && m_pausingOpen > 0 && --m_pausingOpen == 0 &&
            m_heldSeconds > 0) {
            // Taking the held value also resets it to -1; left above zero, it would make
            // _resumeTimeout return early from then on.
            m_secondsLeft = std::exchange(m_heldSeconds, -1);
            emit changed();
            m_timer.start();
        }
        return;
    }
    // The page that shows again decides; a dialog below it does not count.
    if (previous && previous->kind == RouteInfo::Kind::Page)
        _handleRouteChange(previous);
    else if (m_navigator && m_navigator->depth() > 0)
        _handleRouteChange(nullptr);
}

void TimeoutRouteObserver::_handleRouteChange(const RouteInfo *route) {
    QString name;
    if (route)
        name = route->name;
    else if (m_navigator)
        name = m_navigator->currentRoute();
    const bool pause = isPausedRoute(name);
    qCDebug(lcTimeout).noquote() << "Route changed to " + name + ", shouldPauseTimeout: " << pause;
    // The work waits for the event loop, so it runs after the navigator's callback has returned.
    // Passing this as context drops the call if the observer is destroyed first.
    QTimer::singleShot(0, this, [this, pause] {
        m_context = true;
        if (pause) {
            m_heldSeconds = -1;
            m_timer.stop();
        } else {
            _resumeTimeout();
        }
    });
}

void TimeoutRouteObserver::_resumeTimeout() {
    // A running count carries on across ordering pages: moving on with 45 seconds left keeps 45. A
    // parked count is left for didPop to restore.
    if (!m_context || m_timer.isActive() || m_heldSeconds > 0)
        return;
    m_secondsLeft = kSeconds;
    emit changed();
    m_timer.start();
}

void TimeoutRouteObserver::resetTimeout() {
    m_timer.stop();
    m_heldSeconds = -1;
    m_secondsLeft = kSeconds;
    emit changed();
    if (!m_context)
        return;
    if (m_pausingOpen == 0)
        m_timer.start();
    else
        m_heldSeconds = kSeconds; // the fresh count starts when the payment dialog closes
}

void TimeoutRouteObserver::stop() {
    m_timer.stop();
    m_heldSeconds = -1;
}

void TimeoutRouteObserver::_onTimeoutTick() {
    --m_secondsLeft;
    emit changed();
    if (m_secondsLeft <= 0) {
        // Stopped before the action, so no further tick can arrive while it runs.
        stop();
        _performTimeoutAction();
        return;
    }
    if (m_secondsLeft == kWarnAt)
        _showTimeoutDialog();
}

void TimeoutRouteObserver::_showTimeoutDialog() {
    if (m_context && m_dialogs)
        m_dialogs->open(kWarningDialog);
}

void TimeoutRouteObserver::_performTimeoutAction() {
    if (!m_context || !m_navigator)
        return;
    if (m_timeoutAction)
        m_timeoutAction();
    // The action is arbitrary code and may have restarted the count through resetTimeout, so it is
    // stopped again.
    stop();
    m_secondsLeft = kSeconds;
    if (m_dialogs) {
        // Every dialog over the ordering pages goes with them.
        for (const QString &name : m_dialogs->openDialogs())
            m_dialogs->closeByName(name);
    }
    m_navigator->popUntilFirst();
}
