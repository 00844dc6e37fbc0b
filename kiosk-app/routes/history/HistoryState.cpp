/*
 * Drives the history page: it loads one day's orders, filters them in memory and hands them to the
 * grid model, and keeps the selected order on the card. Each change of day or filter clears the
 * selection, updates its own field and ends in refresh, which reads the day again and emits
 * changed. Database errors are logged and not passed on: a failed day shows as empty, a failed
 * selection leaves the previous one standing. The menus work by entry number, so the value lists
 * and the key lists must keep the same order.
 */
#include "HistoryState.h"

#include "db/AppDatabase.h"
#include "states/AppRoot.h"
#include "states/AppState.h"
#include "states/OrderPrinter.h"
#include "utils/DateTimeUtil.h"
#include "utils/Task.h"
#include "utils/ui/Dialogs.h"
#include "utils/ui/UiServices.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcHistory, "vornex.history")

namespace {
const QString kDayFormat = QStringLiteral("dd-MM-yyyy");
const QString kIsoDay = QStringLiteral("yyyy-MM-dd");

// Menu entries: the page offers these, in this order.
const QList<OrderType> kTypeEntries{OrderType::ALLTYPE, OrderType::DINEIN, OrderType::TAKEAWAY,
                                    OrderType::DELIVERY};
// Positions must match paymentStatusKeys, because the page hands back only an index: entry 0 is
// nullopt and means no payment filter, entry 2 is UNPAID.
const QList<std::optional<PaymentStatus>> kStatusEntries{std::nullopt, PaymentStatus::PAID,
                                                         PaymentStatus::UNPAID, PaymentStatus::REFUNDED};

HistoryPeers rootPeers() {
    HistoryPeers peers;
    AppRoot *root = AppRoot::current();
    if (!root)
        return peers;
    AppState *app = root->appState();
    peers.database = &root->database();
    peers.ui = &root->ui();
    // The two lambdas below can be called after the AppState is gone; the guard then turns null
    // and they answer with no store and "en" instead of reading a dead object.
    QPointer<AppState> guard(app);
    peers.printer = makePrintFactory(root->ui(), *root->printerState(),
                                     [guard] { return guard ? guard->storeDetail() : std::nullopt; });
    peers.language = [guard] {
        return guard ? guard->localeCode() : QStringLiteral("en");
    };
    return peers;
}
} // namespace

HistoryState::HistoryState(QObject *parent)
    : HistoryState(rootPeers(), parent) {}

// Members are initialised in the order they are declared, so m_peers must stay declared ahead of
// m_model and m_card, which read from it here.
HistoryState::HistoryState(HistoryPeers peers, QObject *parent)
    : QObject(parent)
    , m_peers(std::move(peers))
    , m_model(m_peers.zone)
    , m_card(m_peers.printer, m_peers.ui, m_peers.language, m_peers.zone) {
    m_selectedDay = now();
    refresh();
}

QDateTime HistoryState::now() const {
    return m_peers.clock ? m_peers.clock() : QDateTime::currentDateTime();
}

QString HistoryState::dayText() const {
    return m_selectedDay.toTimeZone(m_peers.zone).toString(kDayFormat);
}

QStringList HistoryState::orderTypeKeys() const {
    return {QStringLiteral("allType"), QStringLiteral("DINEIN"), QStringLiteral("TAKEAWAY"),
            QStringLiteral("DELIVERY")};
}

QStringList HistoryState::paymentStatusKeys() const {
    return {QStringLiteral("allPaymentStatus"), QStringLiteral("PAID"), QStringLiteral("UNPAID"),
            QStringLiteral("REFUNDED")};
}

int HistoryState::orderTypeEntry() const {
    return int(kTypeEntries.indexOf(m_orderType));
}

int HistoryState::paymentStatusEntry() const {
    // Gives -1 for a status that has no menu entry, such as PARTIALLYPAID set through
    // changePaymentStatus.
    return int(kStatusEntries.indexOf(m_paymentStatus));
}

QDate HistoryState::lastPickableDay() const {
    return now().toTimeZone(m_peers.zone).date();
}

QList<OrderSummary> HistoryState::loadDay() {
    if (!m_peers.database)
        return {};
    try {
        // The bounds are worked out from m_selectedDay in the page's zone, so it may hold any time
        // of that day. Neither menu filter goes into the query; applyFilters handles both
        // afterwards.
        return m_peers.database->getOrderSummaries(
            DateTimeUtil::getStartOfThisDay(m_selectedDay, m_peers.zone),
            DateTimeUtil::getEndOfThisDay(m_selectedDay, m_peers.zone),
            {PaymentStatus::UNPAID, PaymentStatus::PARTIALLYPAID, PaymentStatus::OVERPAID,
             PaymentStatus::PAID, PaymentStatus::REFUNDED});
    } catch (const std::exception &e) {
        qCWarning(lcHistory) << "reading the orders of" << dayText() << "failed:" << e.what();
        return {};
    }
}

void HistoryState::applyFilters(QList<OrderSummary> day) {
    const auto dropped = [this](const OrderSummary &order) {
        // Statuses must match exactly, so the PAID filter leaves out OVERPAID orders, and those
        // appear only when no status is chosen.
        if (m_paymentStatus && order.paymentStatus != *m_paymentStatus)
            return true;
        // ALLTYPE means no type filter, yet an order that itself carries ALLTYPE is dropped even
        // then.
        if (m_orderType == OrderType::ALLTYPE)
            return order.type == OrderType::ALLTYPE;
        return order.type != m_orderType;
    };
    day.removeIf(dropped);
    // The database hands orders back as it stored them: the newest stored goes first.
    std::reverse(day.begin(), day.end());
    m_orders = std::move(day);
    m_model.setOrders(m_orders);
    // Marks the tile again after the reload, or clears the mark when nothing is selected. This
    // relies on m_selected being settled before applyFilters runs.
    m_model.setSelectedUuid(m_selected ? m_selected->uuid : QString());
}

void HistoryState::clearSelection() {
    m_selected.reset();
    m_selectedTransactions.clear();
    m_card.setOrder(std::nullopt, {});
}

void HistoryState::refresh() {
    // The selection is brought up to date before the list, since applyFilters passes its uuid to
    // the model. An order that no longer exists clears the card, while a failed read keeps the old
    // order on it.
    if (m_selected && m_peers.database) {
        try {
            std::optional<Order> again = m_peers.database->getOrderById(m_selected->uuid);
            if (again) {
                m_selected = std::move(again);
                m_card.setOrder(m_selected, m_selectedTransactions);
            } else {
                clearSelection();
            }
        } catch (const std::exception &e) {
            qCWarning(lcHistory) << "reading the selected order again failed:" << e.what();
        }
    }
    applyFilters(loadDay());
    emit changed();
}

void HistoryState::changePaymentStatus(std::optional<PaymentStatus> status) {
    m_paymentStatus = status;
    // With the selection cleared first, refresh skips reading an order that is about to leave the
    // card.
    clearSelection();
    refresh();
}

void HistoryState::changeOrderType(OrderType type) {
    m_orderType = type;
    clearSelection();
    refresh();
}

void HistoryState::changeDate(const QDateTime &day) {
    clearSelection();
    // Both filters are reset before the single refresh, so the new day is loaded once and shown
    // unfiltered.
    m_orderType = OrderType::ALLTYPE;
    m_paymentStatus.reset();
    m_selectedDay = day;
    refresh();
}

void HistoryState::pickDate(const QDate &date) {
    // Both ends are included: 1 January 2020 and today are accepted, tomorrow is not.
    if (!date.isValid() || date < firstPickableDay() || date > lastPickableDay())
        return;
    // Starts from noon because a clock change can skip midnight in some zones; the helper then
    // finds the start of that day.
    const QDateTime midnight =
        DateTimeUtil::getStartOfThisDay(QDateTime(date, QTime(12, 0), m_peers.zone), m_peers.zone);
    // Exact instants: the day of opening still carries its time, so picking today reloads it.
    if (midnight == m_selectedDay)
        return;
    changeDate(midnight);
}

void HistoryState::selectOrder(int row) {
    const QString uuid = m_model.uuidAt(row);
    if (!uuid.isEmpty())
        selectOrderById(uuid);
}

void HistoryState::selectOrderById(const QString &uuid) {
    if (!m_peers.database)
        return;
    try {
        // Both reads go into locals first. If the second throws, or the order is not found, the
        // earlier selection and its transactions stay together unchanged.
        std::optional<Order> order = m_peers.database->getOrderById(uuid);
        QList<Transaction> transactions = m_peers.database->getTransactionsByOrderId(uuid);
        if (!order)
            return;
        m_selected = std::move(order);
        m_selectedTransactions = std::move(transactions);
    } catch (const std::exception &e) {
        qCWarning(lcHistory) << "reading order" << uuid << "failed:" << e.what();
        return;
    }
    m_model.setSelectedUuid(uuid);
    m_card.setOrder(m_selected, m_selectedTransactions);
    emit changed();
}

void HistoryState::chooseOrderTypeEntry(int entry) {
    if (entry >= 0 && entry < kTypeEntries.size())
        changeOrderType(kTypeEntries.at(entry));
}

void HistoryState::choosePaymentStatusEntry(int entry) {
    if (entry >= 0 && entry < kStatusEntries.size())
        changePaymentStatus(kStatusEntries.at(entry));
}

void HistoryState::showDatePicker() {
    detach(_showDatePicker(), "history date picker");
}

QCoro::Task<> HistoryState::_showDatePicker() {
    if (!m_peers.ui)
        co_return;
    QPointer<HistoryState> self(this);
    const QVariantMap arguments{
        {QStringLiteral("initial"), m_selectedDay.toTimeZone(m_peers.zone).date().toString(kIsoDay)},
        {QStringLiteral("first"), firstPickableDay().toString(kIsoDay)},
        {QStringLiteral("last"), lastPickableDay().toString(kIsoDay)},
    };
    // The page can be destroyed while the dialog is open, so self is checked before any member is
    // used again.
    const QVariant picked = co_await m_peers.ui->dialogs().show(kDatePicker, arguments);
    if (!self)
        co_return;
    // An answer that is not a yyyy-MM-dd text, such as an empty one, gives an invalid date and
    // leaves the day as it was.
    const QDate date = QDate::fromString(picked.toString(), kIsoDay);
    if (date.isValid())
        pickDate(date);
}
