/*
 * Maps printer types to their names and back. name() holds the spellings, and textForm and
 * fromName both build on it, so a new type needs a case in the switch and an entry in fromName's
 * list.
 */
#include "models/printing/PrinterType.h"

namespace PrinterTypes {

QString name(PrinterType type) {
    switch (type) {
    case PrinterType::bluetooth:
        return QStringLiteral("bluetooth");
    case PrinterType::usb:
        return QStringLiteral("usb");
    case PrinterType::network:
        return QStringLiteral("network");
    case PrinterType::sunmi:
        return QStringLiteral("sunmi");
    }
    // Reached only for a value outside the enumeration, which gets an empty name.
    return {};
}

QString textForm(PrinterType type) {
    return QStringLiteral("PrinterType.") + name(type);
}

// The match is exact: "usb" is found, while "USB" and the text form "PrinterType.usb" give
// nullopt.
std::optional<PrinterType> fromName(const QString &text) {
    for (PrinterType t :
         {PrinterType::bluetooth, PrinterType::usb, PrinterType::network, PrinterType::sunmi}) {
        if (name(t) == text)
            return t;
    }
    return std::nullopt;
}

} // namespace PrinterTypes
