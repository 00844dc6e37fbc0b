/*
 * Routes each printer call to one of two connectors, chosen by the type passed with that call: usb
 * goes to the USB connector, anything else to the TCP one. The manager does not remember which
 * type was connected, so the caller has to pass the same type to connect, send and disconnect.
 * Answers and exceptions of the connectors pass through unchanged.
 */
#include "service/printer/PrinterManager.h"

#include "utils/print/PrintError.h"

// g++ 12 mishandles temporaries inside `co_return co_await f(...)` (a copy or a conversion there
// can be destroyed twice): every call here awaits into a named local, its argument a named local.

PrinterManager::PrinterManager(std::unique_ptr<TcpPrinterConnector> tcp,
                               std::unique_ptr<UsbPrinterConnector> usb)
    : m_tcp(tcp ? std::move(tcp) : std::make_unique<TcpPrinterConnector>())
    , m_usb(usb ? std::move(usb) : std::make_unique<UsbPrinterConnector>()) {}

// The type picks the connector and the input only has to match it. The check comes before any
// connector call, so a mismatch throws while an earlier connection stays as it was.
QCoro::Task<bool> PrinterManager::connect(BasePrinterInput input, PrinterType type) {
    if (type == PrinterType::usb) {
        if (!std::holds_alternative<UsbPrinterInput>(input))
            throw PrintError(QStringLiteral("model must be type of UsbPrinterInput"));
        UsbPrinterInput usb = std::get<UsbPrinterInput>(std::move(input));
        const bool connected = co_await m_usb->connect(std::move(usb));
        co_return connected;
    }
    if (!std::holds_alternative<TcpPrinterInput>(input))
        throw PrintError(QStringLiteral("model must be type of TcpPrinterInput"));
    TcpPrinterInput tcp = std::get<TcpPrinterInput>(std::move(input));
    const bool connected = co_await m_tcp->connect(std::move(tcp));
    co_return connected;
}

QCoro::Task<bool> PrinterManager::send(QByteArray bytes, PrinterType type) {
    bool sent = false;
    if (type == PrinterType::usb)
        sent = co_await m_usb->send(std::move(bytes));
    else
        sent = co_await m_tcp->send(std::move(bytes));
    co_return sent;
}

QCoro::Task<bool> PrinterManager::disconnect(PrinterType type) {
    bool closed = false;
    if (type == PrinterType::usb)
        closed = co_await m_usb->disconnect();
    else
        closed = co_await m_tcp->disconnect();
    co_return closed;
}

QCoro::Task<QList<PrinterDevice>> PrinterManager::discovery(PrinterType type) {
    QList<PrinterDevice> devices;
    // For any other type the list stays empty and no connector is asked.
    if (type == PrinterType::usb)
        devices = co_await m_usb->discovery();
    co_return devices;
}
