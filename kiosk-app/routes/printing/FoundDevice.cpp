/*
 * Matches a discovered printer against the saved ones: by name for the in-use mark, by type and
 * both identifications for the title.
 */
#include "FoundDevice.h"

CustomerPrinter FoundDevice::savePrinter() const {
    CustomerPrinter p;
    p.name = name;
    p.type = type;
    p.port = 9100;
    p.printerMode = PrinterMode::RECEIPT;
    p.vendorId = vendorId;
    p.productId = productId;
    return p;
}

bool FoundDevice::isInUse(const QList<CustomerPrinter> &saved) const {
    for (const CustomerPrinter &p : saved) {
        if (p.name == name)
            return true;
    }
    return false;
}

QString FoundDevice::displayName(const QList<CustomerPrinter> &saved) const {
    for (const CustomerPrinter &p : saved) {
        if (p.type != PrinterType::usb || p.vendorId != vendorId || p.productId != productId)
            continue;
        if (p.name && !p.name->isEmpty() && *p.name != name)
            return name + QStringLiteral(" (") + *p.name + u')';
        // The first match decides even when its name adds nothing, so a later one is not
        // consulted.
        break;
    }
    return name;
}
