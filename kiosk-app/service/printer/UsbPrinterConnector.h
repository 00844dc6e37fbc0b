#pragma once

#include "service/printer/PrinterInput.h"
#include "service/printer/UsbPrinterChannel.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>

#include <memory>

// USB printers by device name through the printer plugin. The plugin holds the opened printer,
// so this side keeps nothing between calls.
class UsbPrinterConnector {
public:
    explicit UsbPrinterConnector(
        std::unique_ptr<UsbPrinterChannel> channel = UsbPrinterChannel::createDefault());

    // True exactly when the plugin answers the integer 1; a failed call is false.
    QCoro::Task<bool> connect(UsbPrinterInput input);
    // A failed call closes the printer and answers false.
    QCoro::Task<bool> send(QByteArray bytes);
    QCoro::Task<bool> disconnect();
    // The printers the plugin lists, in its order; entries without a name text are skipped.
    QCoro::Task<QList<PrinterDevice>> discovery();

private:
    static bool isSuccess(const QVariant &reply);

    std::unique_ptr<UsbPrinterChannel> m_channel;
    QString m_defaultName;
};
