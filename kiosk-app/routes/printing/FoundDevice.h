#pragma once

#include "models/printing/CustomerPrinter.h"

#include <QList>
#include <QString>

// A printer found by the search, before it is saved. USB discovery knows only the name, so both
// identifications stay empty.
struct FoundDevice {
    QString name;
    QString vendorId;
    QString productId;
    PrinterType type = PrinterType::usb;

    // The record the edit dialog starts from: the device's name and type, port 9100, RECEIPT,
    // its identifications, and nothing else.
    [[nodiscard]] CustomerPrinter savePrinter() const;
    // Whether a saved printer, of any type, carries this device's name.
    [[nodiscard]] bool isInUse(const QList<CustomerPrinter> &saved) const;
    // The device name, followed by " (saved name)" when the first saved USB printer with the same
    // identifications is saved under another, non-empty name.
    [[nodiscard]] QString displayName(const QList<CustomerPrinter> &saved) const;

    bool operator==(const FoundDevice &) const = default;
};
