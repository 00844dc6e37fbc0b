#pragma once

#include "models/printing/PrinterType.h"
#include "service/printer/BluetoothPrinterConnector.h"
#include "service/printer/PrinterInput.h"
#include "service/printer/TcpPrinterConnector.h"
#include "service/printer/UsbPrinterConnector.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>

#include <memory>

// The one printer transport of the run. usb goes to the USB connector; every other type to the
// TCP connector (there is no Bluetooth or SUNMI path).
class PrinterManager {
public:
    explicit PrinterManager(std::unique_ptr<TcpPrinterConnector> tcp = nullptr,
                            std::unique_ptr<UsbPrinterConnector> usb = nullptr);

    // Throws PrintError "model must be type of UsbPrinterInput" / "...TcpPrinterInput" when the
    // input does not suit the type's connector; otherwise whether the printer was reached.
    QCoro::Task<bool> connect(BasePrinterInput input, PrinterType type);
    QCoro::Task<bool> send(QByteArray bytes, PrinterType type);
    // Throws PrintError when a network printer's bytes cannot be flushed.
    QCoro::Task<bool> disconnect(PrinterType type);
    // USB printers the system offers; other types have no discovery and find nothing.
    QCoro::Task<QList<PrinterDevice>> discovery(PrinterType type);

private:
    std::unique_ptr<TcpPrinterConnector> m_tcp;
    std::unique_ptr<UsbPrinterConnector> m_usb;
    BluetoothPrinterConnector m_bluetooth;
};
