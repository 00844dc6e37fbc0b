#pragma once

#include "models/Order.h"
#include "models/Transaction.h"
#include "states/OrderPrinter.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

class UiServices;

// Prints a stored order's documents again: the terminal receipt of its last successful payment
// that has one, then the customer receipt, the kitchen tickets and the labels, each after the
// previous one, each on a new printer from the factory (null when printing is not available). One
// reprint runs at a time; the first step that fails ends it with a toast.
class ReprintJob : public QObject {
    Q_OBJECT
public:
    ReprintJob(OrderPrinterFactory printer, UiServices *ui, QObject *parent = nullptr);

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

    OrderPrinterFactory m_printer;
    UiServices *m_ui;
    bool m_running = false;
};
