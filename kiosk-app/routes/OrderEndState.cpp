/*
 * Counts down on a timer and leaves for the first route once, and supplies the order's customer
 * name and receipt address as text. `start` runs the timer, each `tick` lowers the seconds, and
 * reaching 0 calls `_backToHome`, which a button can also call directly. `m_wentHome` joins both
 * paths: once set, it is not reset, and later starts, ticks and calls do nothing.
 */
#include "OrderEndState.h"

#include "states/AppState.h"
#include "states/RouteArguments.h"
#include "utils/Constants.h"
#include "utils/ui/Navigator.h"

using namespace std::chrono_literals;

OrderEndState::OrderEndState(QObject *parent)
    : QObject(parent) {
    m_timer.setInterval(1s);
    connect(&m_timer, &QTimer::timeout, this, &OrderEndState::tick);
}

void OrderEndState::setApp(AppState *app) {
    if (m_app != app) {
        m_app = app;
        emit changed();
    }
}

void OrderEndState::setNavigator(Navigator *navigator) {
    if (m_navigator != navigator) {
        m_navigator = navigator;
        emit changed();
    }
}

void OrderEndState::setSeconds(int seconds) {
    if (m_seconds != seconds) {
        m_seconds = seconds;
        emit secondsChanged();
    }
}

void OrderEndState::setOrder(const QVariant &order) {
    // Accepts the route's argument bundle or a bare order; a variant of another kind leaves the
    // present order and emits nothing.
    if (order.canConvert<OrderCompleteArguments>())
        setOrder(order.value<OrderCompleteArguments>().order);
    else if (order.canConvert<Order>())
        setOrder(order.value<Order>());
}

void OrderEndState::setOrder(const Order &order) {
    m_order = order;
    emit changed();
}

QString OrderEndState::customerNameOf(const Order &order) {
    // Each half of the name falls back on its own, and blanks count as missing: first name "Ann "
    // with a blank last name, and a take-away last name "Lee", give "Ann Lee".
    auto part = [](const std::optional<QString> &own, const std::optional<QString> &fallback) {
        const QString trimmed = own.value_or(QString()).trimmed();
        return trimmed.isEmpty() ? fallback.value_or(QString()).trimmed() : trimmed;
    };
    const std::optional<TakeAwayDetail> &detail = order.takeAwayDetail;
    const QString first = part(order.firstName, detail ? detail->customerName : std::nullopt);
    const QString last = part(order.lastName, detail ? detail->customerLastName : std::nullopt);
    QStringList parts;
    if (!first.isEmpty())
        parts << first;
    if (!last.isEmpty())
        parts << last;
    // Joining only the parts that exist avoids a stray space when one is missing.
    return parts.join(u' ');
}

QString OrderEndState::eReceiptUrl(const Order &order) {
    return Constants::apiUri() + QStringLiteral("/store/v2/") + order.storeId + QStringLiteral("/order/") +
           order.uuid + QStringLiteral("/receipt");
}

QString OrderEndState::customerName() const {
    return customerNameOf(m_order);
}

QString OrderEndState::receiptUrl() const {
    return eReceiptUrl(m_order);
}

void OrderEndState::start() {
    if (!m_wentHome)
        m_timer.start();
}

void OrderEndState::tick() {
    if (m_wentHome)
        return;
    // Goes through the setter so that `secondsChanged` fires, for 0 too, before the page is left.
    // From 15 the fifteenth tick goes home.
    setSeconds(m_seconds - 1);
    // Also covers a start value of 0 or less, which goes home on the first tick.
    if (m_seconds <= 0)
        _backToHome();
}

void OrderEndState::_backToHome() {
    if (m_wentHome)
        return;
    // Set before the calls below, so that a second call arriving while they run returns at once.
    m_wentHome = true;
    m_timer.stop();
    // The table is cleared before the navigation; without an app this step is skipped and the page
    // still goes home.
    if (m_app && m_app->setting().clearTableAfterOrderPlaced)
        m_app->assignTable(std::nullopt);
    if (m_navigator)
        m_navigator->popUntilFirst();
}
