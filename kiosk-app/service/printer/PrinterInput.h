#pragma once

#include <QString>

#include <chrono>
#include <optional>
#include <variant>

// What a network connect needs. Printers are always dialled on the raw-printing port.
struct TcpPrinterInput {
    QString ipAddress;
    quint16 port = 9100;
    std::chrono::milliseconds timeout = std::chrono::seconds(5);
};

// What a USB connect needs: the device name; without one the connector's default is used.
struct UsbPrinterInput {
    std::optional<QString> name;
};

using BasePrinterInput = std::variant<TcpPrinterInput, UsbPrinterInput>;

// A printer found by discovery; only the name is known on this platform.
struct PrinterDevice {
    QString name;
};
