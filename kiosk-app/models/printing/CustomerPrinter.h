#pragma once

#include "models/PrintZone.h"
#include "models/printing/PrintingEnums.h"
#include "utils/json/JsonReader.h"
#include "utils/json/OrderedJson.h"

#include <QList>
#include <QString>

#include <optional>

// One configured printer: how it is reached, which documents and kitchen zones it takes. Every
// field may be absent. Records in the printer list are replaced whole, never changed in place.
struct CustomerPrinter {
    std::optional<QString> name; // for a usb printer also the device name
    std::optional<PrinterType> type;
    std::optional<QString> ipAddress;
    std::optional<int> port; // shown only; printers are always dialled on 9100
    std::optional<bool> printNoZoneItems;
    std::optional<bool> printKitchenOrderSplitItem;
    std::optional<PrinterMode> printerMode;
    std::optional<QList<PrintType>> printTypes;
    std::optional<QString> vendorId;
    std::optional<QString> productId;
    std::optional<PrinterLanguage> language;
    std::optional<QList<PrintZone>> printZones;

    // Missing "type" reads as network, "printerMode" as RECEIPT and the two switches as false.
    // Throws JsonReadError for a value of the wrong kind or an unknown name.
    static CustomerPrinter fromJson(const JsonReader &r);
    // All twelve keys in declaration order, an absent value as null.
    [[nodiscard]] OrderedJson toJson() const;

    [[nodiscard]] bool takes(PrintType printType) const {
        return printTypes && printTypes->contains(printType);
    }
    bool operator==(const CustomerPrinter &other) const = default;
};

// The stored printer list: {"printers": [...]} in list order.
struct PersistPrintingData {
    QList<CustomerPrinter> printers;
    [[nodiscard]] OrderedJson toJson() const;
};
