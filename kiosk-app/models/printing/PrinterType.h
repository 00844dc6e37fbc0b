#pragma once

#include <QString>

#include <optional>

// How a printer is reached. Records store the lower-case name ("usb"); the text form is
// "PrinterType.usb".
enum class PrinterType { bluetooth, usb, network, sunmi };

namespace PrinterTypes {
[[nodiscard]] QString name(PrinterType type);
[[nodiscard]] QString textForm(PrinterType type);
// Exact lower-case name; anything else is no type.
[[nodiscard]] std::optional<PrinterType> fromName(const QString &name);
} // namespace PrinterTypes
