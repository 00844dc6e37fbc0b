/*
 * Converts printer records to and from JSON and wraps the printer list for storage. Reading fills
 * in defaults for the type, the mode and the two switches, and leaves other absent fields unset.
 * Enum names are matched without regard to case on reading and written in their declared spelling,
 * so "Usb" comes back as "usb". Writing keeps an unset list apart from an empty one.
 */
#include "models/printing/CustomerPrinter.h"

#include <QJsonArray>

namespace {

// The fallback covers only an absent value; an unknown name is an error and does not turn into the
// fallback.
template<typename E>
E enumOr(const JsonReader &r, const QString &key, E fallback) {
    return r.optEnumeration<E>(key, Qt::CaseInsensitive).value_or(fallback);
}

} // namespace

// An empty object gives a network printer in RECEIPT mode with both switches false. That is not
// equal to a default-constructed CustomerPrinter, where these four are unset.
CustomerPrinter CustomerPrinter::fromJson(const JsonReader &r) {
    CustomerPrinter p;
    p.name = r.optString(QStringLiteral("name"));
    p.type = enumOr(r, QStringLiteral("type"), PrinterType::network);
    p.ipAddress = r.optString(QStringLiteral("ipAddress"));
    p.port = r.optTruncated<int>(QStringLiteral("port"));
    p.printNoZoneItems = r.optBoolean(QStringLiteral("printNoZoneItems")).value_or(false);
    p.printKitchenOrderSplitItem = r.optBoolean(QStringLiteral("printKitchenOrderSplitItem")).value_or(false);
    p.printerMode = enumOr(r, QStringLiteral("printerMode"), PrinterMode::RECEIPT);
    // The array is walked by hand so that an error can name the exact element: for ["INVOICE", 5]
    // the failing key is "printTypes[1]".
    if (const std::optional<QJsonArray> types = r.optArray(QStringLiteral("printTypes"))) {
        QList<PrintType> list;
        for (qsizetype i = 0; i < types->size(); ++i) {
            const QString key = QStringLiteral("printTypes[%1]").arg(i);
            const QJsonValue v = types->at(i);
            // A non-string element is treated like an unknown name, and the message below then
            // reports its JSON type in place of its text.
            const std::optional<PrintType> t =
                v.isString() ? EnumText<PrintType>::fromName(v.toString(), Qt::CaseInsensitive)
                             : std::nullopt;
            // The dereference of `t` further down relies on fail throwing and not returning.
            if (!t)
                r.fail(key, QStringLiteral("expected one of ") + EnumText<PrintType>::names().join(u", ") +
                                QStringLiteral(", got ") +
                                (v.isString() ? v.toString() : JsonReader::typeName(v)));
            list.append(*t);
        }
        // Assigned even when the array is empty. takes() answers false for both an empty and an
        // unset list, but toJson writes them differently.
        p.printTypes = list;
    }
    p.vendorId = r.optString(QStringLiteral("vendorId"));
    p.productId = r.optString(QStringLiteral("productId"));
    p.language = r.optEnumeration<PrinterLanguage>(QStringLiteral("language"), Qt::CaseInsensitive);
    p.printZones = r.optList(QStringLiteral("printZones"), &PrintZone::fromJson);
    return p;
}

OrderedJson CustomerPrinter::toJson() const {
    // This lambda hides the member `name` within the function, which is why the printer's own name
    // is written as this->name.
    auto name = [](auto e) {
        return EnumText<decltype(e)>::name(e);
    };
    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("name"), this->name);
    o.insert(QStringLiteral("type"), type ? OrderedJson(name(*type)) : OrderedJson());
    o.insert(QStringLiteral("ipAddress"), ipAddress);
    o.insert(QStringLiteral("port"), port);
    o.insert(QStringLiteral("printNoZoneItems"), printNoZoneItems);
    o.insert(QStringLiteral("printKitchenOrderSplitItem"), printKitchenOrderSplitItem);
    o.insert(QStringLiteral("printerMode"), printerMode ? OrderedJson(name(*printerMode)) : OrderedJson());
    // Stays null unless the list is set; a set but empty list becomes []. The zones below follow
    // the same rule.
    OrderedJson types;
    if (printTypes) {
        types = OrderedJson::array();
        for (PrintType t : *printTypes)
            types.append(name(t));
    }
    o.insert(QStringLiteral("printTypes"), types);
    o.insert(QStringLiteral("vendorId"), vendorId);
    o.insert(QStringLiteral("productId"), productId);
    o.insert(QStringLiteral("language"), language ? OrderedJson(name(*language)) : OrderedJson());
    OrderedJson zones;
    if (printZones) {
        zones = OrderedJson::array();
        for (const PrintZone &z : *printZones)
            zones.append(z.toJson());
    }
    o.insert(QStringLiteral("printZones"), zones);
    return o;
}

// Keeps the printers in list order, and with no printers still writes the key with an empty array.
OrderedJson PersistPrintingData::toJson() const {
    OrderedJson list = OrderedJson::array();
    for (const CustomerPrinter &p : printers)
        list.append(p.toJson());
    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("printers"), list);
    return o;
}
