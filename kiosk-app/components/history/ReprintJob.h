#pragma once

#include "models/Order.h"
#include "models/Transaction.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class UiServices;

// The documents a reprint prints again. Each printer reports its own printer problems; what it
// throws ends the reprint.
class ReprintPrinter {
public:
    virtual ~ReprintPrinter() = default;
    virtual QCoro::Task<> printPaymentReceipt(QString receipt) = 0;
    virtual QCoro::Task<> printOrder(Order order) = 0;
    virtual QCoro::Task<> printKitchenOrder(Order order) = 0;
    virtual QCoro::Task<> printOrderLabel(Order order) = 0;
};

// A new printer for every document; null when printing is not available.
using ReprintPrinterFactory = std::function<std::unique_ptr<ReprintPrinter>()>;

// Prints a stored order's documents again: the terminal receipt of its last successful payment
// that has one, then the customer receipt, the kitchen tickets and the labels, each after the
// previous one. One reprint runs at a time; the first step that fails ends it with a toast.
class ReprintJob : public QObject {
    Q_OBJECT
public:
    ReprintJob(ReprintPrinterFactory printer, UiServices *ui, QObject *parent = nullptr);

    [[nodiscard]] bool running() const { return m_running; }

    // Starts the reprint without waiting for it; false (and nothing printed) while one runs.
    bool start(const Order &order, const QList<Transaction> &transactions);
    // The same, awaited.
    QCoro::Task<bool> run(Order order, QList<Transaction> transactions);

    // The receipt text the reprint starts with, when there is one.
    [[nodiscard]] static std::optional<QString> terminalReceipt(const QList<Transaction> &transactions);

signals:
    void runningChanged();

private:
    void setRunning(bool running);

    ReprintPrinterFactory m_printer;
    UiServices *m_ui;
    bool m_running = false;
};
