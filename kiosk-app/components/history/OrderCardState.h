#pragma once

#include "OrderCardItemsModel.h"
#include "OrderCardTransactionsModel.h"
#include "ReprintJob.h"
#include "models/Order.h"

#include <QObject>
#include <QTimeZone>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// What the order card shows of one stored order: type and number, times, customer details,
// note, lines with options, totals and payment transactions; and its reprint. Money reads in the
// short form ("$12.5", "$12.0"). Texts follow the interface language.
class OrderCardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the history page")
    /// Whether an order is shown.
    Q_PROPERTY(bool hasOrder READ hasOrder NOTIFY changed)
    /// The type's name and the number: "Take Away (#57)".
    Q_PROPERTY(QString title READ title NOTIFY changed)
    /// Creation time "HH:mm dd/MM", with " (table)" for a dine-in order.
    Q_PROPERTY(QString timeLine READ timeLine NOTIFY changed)
    /// The customer's note, empty when there is none.
    Q_PROPERTY(QString note READ note NOTIFY changed)
    /// Pick-up detail rows of a take-away order, each {"kind": provider|time|person|phone, "text"};
    /// empty when the order has none.
    Q_PROPERTY(QVariantList pickupRows READ pickupRows NOTIFY changed)
    /// Delivery detail rows of a delivery order, {"kind": time|person|phone|place, "text"}.
    Q_PROPERTY(QVariantList deliveryRows READ deliveryRows NOTIFY changed)
    /// "3 item(s)".
    Q_PROPERTY(QString itemCountText READ itemCountText NOTIFY changed)
    /// "Total: $12.5".
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    /// A reprint is under way; the button waits for it.
    Q_PROPERTY(bool reprinting READ reprinting NOTIFY changed)
    Q_PROPERTY(OrderCardItemsModel *items READ items CONSTANT)
    Q_PROPERTY(OrderCardTransactionsModel *transactions READ transactions CONSTANT)
public:
    using Language = std::function<QString()>;

    // `language` gives the code product and option names are read in ("en", "zh").
    OrderCardState(OrderPrinterFactory printer, UiServices *ui, Language language,
                   QTimeZone zone = QTimeZone::systemTimeZone(), QObject *parent = nullptr);

    void setOrder(const std::optional<Order> &order, const QList<Transaction> &transactions);
    [[nodiscard]] const std::optional<Order> &order() const { return m_order; }
    [[nodiscard]] const QList<Transaction> &transactionList() const { return m_transactions; }

    [[nodiscard]] bool hasOrder() const { return m_order.has_value(); }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString timeLine() const;
    [[nodiscard]] QString note() const;
    [[nodiscard]] QVariantList pickupRows() const;
    [[nodiscard]] QVariantList deliveryRows() const;
    [[nodiscard]] QString itemCountText() const;
    [[nodiscard]] QString totalText() const;
    [[nodiscard]] bool reprinting() const { return m_reprint.running(); }
    [[nodiscard]] OrderCardItemsModel *items() { return &m_items; }
    [[nodiscard]] OrderCardTransactionsModel *transactions() { return &m_transactionsModel; }
    [[nodiscard]] ReprintJob &reprintJob() { return m_reprint; }

    // Prints the shown order's documents again; ignored while a reprint runs or with no order.
    Q_INVOKABLE void reprint();

signals:
    void changed();

private:
    void rebuildModels();

    Language m_language;
    QTimeZone m_zone;
    std::optional<Order> m_order;
    QList<Transaction> m_transactions;
    OrderCardItemsModel m_items;
    OrderCardTransactionsModel m_transactionsModel;
    ReprintJob m_reprint;
};
