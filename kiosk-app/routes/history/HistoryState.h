#pragma once

#include "HistoryOrdersModel.h"
#include "components/history/OrderCardState.h"
#include "models/Order.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class AppDatabase;
class UiServices;

// What the history page reads and prints through.
struct HistoryPeers {
    AppDatabase *database = nullptr;
    UiServices *ui = nullptr;
    OrderPrinterFactory printer;
    std::function<QString()> language; // product names on the card
    std::function<QDateTime()> clock;  // now; the current time unless a test gives one
    QTimeZone zone = QTimeZone::systemTimeZone();
};

// The order history: the orders of one calendar day from the local database, newest stored
// first, filtered by order type and payment status, and the selected order with its
// transactions on the order card. Changing a filter keeps the day and drops the selection;
// changing the day resets both filters and the selection.
class HistoryState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The tiles of the orders shown.
    Q_PROPERTY(HistoryOrdersModel *orders READ orders CONSTANT)
    /// The selected order's card.
    Q_PROPERTY(OrderCardState *card READ card CONSTANT)
    /// Whether an order is selected.
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY changed)
    /// Number of orders shown.
    Q_PROPERTY(int total READ total NOTIFY changed)
    /// The selected day as "dd-MM-yyyy".
    Q_PROPERTY(QString dayText READ dayText NOTIFY changed)
    /// String-table keys of the order-type entries, in menu order.
    Q_PROPERTY(QStringList orderTypeKeys READ orderTypeKeys CONSTANT)
    /// String-table keys of the payment-status entries, in menu order.
    Q_PROPERTY(QStringList paymentStatusKeys READ paymentStatusKeys CONSTANT)
    /// The chosen order-type entry.
    Q_PROPERTY(int orderTypeEntry READ orderTypeEntry NOTIFY changed)
    /// The chosen payment-status entry.
    Q_PROPERTY(int paymentStatusEntry READ paymentStatusEntry NOTIFY changed)
public:
    // The first day the date picker offers.
    [[nodiscard]] static QDate firstPickableDay() { return {2020, 1, 1}; }
    static inline const QString kDatePicker = QStringLiteral("DatePickerDialog");

    // The page's own: the database, printers and screen of the application root.
    explicit HistoryState(QObject *parent = nullptr);
    explicit HistoryState(HistoryPeers peers, QObject *parent = nullptr);

    [[nodiscard]] HistoryOrdersModel *orders() { return &m_model; }
    [[nodiscard]] OrderCardState *card() { return &m_card; }
    [[nodiscard]] bool hasSelection() const { return m_selected.has_value(); }
    [[nodiscard]] int total() const { return int(m_orders.size()); }
    [[nodiscard]] QString dayText() const;
    [[nodiscard]] QStringList orderTypeKeys() const;
    [[nodiscard]] QStringList paymentStatusKeys() const;
    [[nodiscard]] int orderTypeEntry() const;
    [[nodiscard]] int paymentStatusEntry() const;

    [[nodiscard]] const QList<OrderSummary> &shownOrders() const { return m_orders; }
    [[nodiscard]] const std::optional<Order> &selectedOrder() const { return m_selected; }
    [[nodiscard]] const QList<Transaction> &selectedTransactions() const { return m_selectedTransactions; }
    [[nodiscard]] QDateTime selectedDay() const { return m_selectedDay; }
    [[nodiscard]] OrderType orderTypeFilter() const { return m_orderType; }
    [[nodiscard]] std::optional<PaymentStatus> paymentStatusFilter() const { return m_paymentStatus; }
    // The last day the picker offers: today.
    [[nodiscard]] QDate lastPickableDay() const;

    // Reads the selected order again (keeping its transactions) and the day's orders.
    Q_INVOKABLE void refresh();
    void changePaymentStatus(std::optional<PaymentStatus> status);
    void changeOrderType(OrderType type);
    void changeDate(const QDateTime &day);
    // The picker's answer, a local midnight: a day outside the offered range, or the selected
    // day itself, changes nothing.
    void pickDate(const QDate &date);
    // Selects the order of that tile, read again with its lines and transactions.
    Q_INVOKABLE void selectOrder(int row);
    void selectOrderById(const QString &uuid);

    // Menu entries as the page offers them.
    Q_INVOKABLE void chooseOrderTypeEntry(int entry);
    Q_INVOKABLE void choosePaymentStatusEntry(int entry);
    // Opens the date picker on the selected day.
    Q_INVOKABLE void showDatePicker();

signals:
    void changed();

private:
    QCoro::Task<> _showDatePicker();
    QList<OrderSummary> loadDay();
    void applyFilters(QList<OrderSummary> day);
    void clearSelection();
    [[nodiscard]] QDateTime now() const;

    HistoryPeers m_peers;
    HistoryOrdersModel m_model;
    OrderCardState m_card;
    QList<OrderSummary> m_orders;
    std::optional<Order> m_selected;
    QList<Transaction> m_selectedTransactions;
    QDateTime m_selectedDay;
    OrderType m_orderType = OrderType::ALLTYPE;
    std::optional<PaymentStatus> m_paymentStatus;
};
