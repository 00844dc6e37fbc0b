#include "service/printer/PrinterManager.h"

#include "utils/print/PrintError.h"

PrinterManager::PrinterManager(std::unique_ptr<TcpPrinterConnector> tcp,
                               std::unique_ptr<UsbPrinterConnector> usb)
    : m_tcp(tcp ? std::move(tcp) : std::make_unique<TcpPrinterConnector>())
    , m_usb(usb ? std::move(usb) : std::make_unique<UsbPrinterConnector>()) {}

QCoro::Task<bool> PrinterManager::connect(BasePrinterInput input, PrinterType type) {
    if (type == PrinterType::usb) {
        if (!std::holds_alternative<UsbPrinterInput>(input))
            throw PrintError(QStringLiteral("model must be type of UsbPrinterInput"));
        co_return co_await m_usb->connect(std::get<UsbPrinterInput>(input));
    }
    if (!std::holds_alternative<TcpPrinterInput>(input))
        throw PrintError(QStringLiteral("model must be type of TcpPrinterInput"));
    co_return co_await m_tcp->connect(std::get<TcpPrinterInput>(input));
}

QCoro::Task<bool> PrinterManager::send(QByteArray bytes, PrinterType type) {
    if (type == PrinterType::usb)
        co_return co_await m_usb->send(std::move(bytes));
    co_return co_await m_tcp->send(std::move(bytes));
}

QCoro::Task<bool> PrinterManager::disconnect(PrinterType type) {
    if (type == PrinterType::usb)
        co_return co_await m_usb->disconnect();
    co_return co_await m_tcp->disconnect();
}

QCoro::Task<QList<PrinterDevice>> PrinterManager::discovery(PrinterType type) {
    if (type == PrinterType::usb)
        co_return co_await m_usb->discovery();
    co_return QList<PrinterDevice>{};
}
