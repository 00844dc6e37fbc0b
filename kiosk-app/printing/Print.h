#pragma once

#include "models/Order.h"
#include "models/StoreDetail.h"
#include "models/printing/CustomerPrinter.h"
#include "printing/PrinterSnapshot.h"

#include <QCoroTask>
#include <QString>
#include <QTimeZone>

#include <optional>

class UiServices;

// Prints documents on the configured printers that take them, one printer after another:
// connect, build the whole stream, send, disconnect. A printer that fails gets a toast and the
// run moves on to the next. The tasks copy what they need, so a Print may be dropped while its
// task still runs.
class Print {
public:
    static constexpr int kToastMs = 3000;
    static inline const QString kConnectError =
        QStringLiteral("Can't connect printer, please check your printer.");
    static inline const QString kPrintError = QStringLiteral("Printing Error");
    static inline const QString kLabelError = QStringLiteral("Printing Error, please check your printer.");

    // `printers` are the ones the runs visit; `store` heads the customer receipt (without one the
    // receipt fails on each printer); `zone` is where order times are read.
    Print(UiServices &ui, PrinterSnapshot printers, std::optional<StoreDetail> store = std::nullopt,
          QTimeZone zone = QTimeZone::systemTimeZone());

    // The customer receipt on every INVOICE printer.
    QCoro::Task<> printOrder(Order order);
    // The kitchen tickets on every ORDER printer.
    QCoro::Task<> printKitchenOrder(Order order);
    // One label per unit on every LABEL printer.
    QCoro::Task<> printOrderLabel(Order order);
    // The card terminal's slip on every EFTPOS printer.
    QCoro::Task<> printPaymentReceipt(QString receipt);
    // The test page on one printer: false when it could not be connected. A failure after the
    // connect is thrown, so the caller can tell it from success.
    QCoro::Task<bool> printTest(CustomerPrinter printer);

    struct Context {
        UiServices *ui;
        PrinterSnapshot printers;
        std::optional<StoreDetail> store;
        QTimeZone zone;
    };

private:
    Context m_context;
};
