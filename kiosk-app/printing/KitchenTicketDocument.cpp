/*
 * Builds the kitchen tickets for one printer from an order. build() splits the lines with
 * groupByZone() and calls ticket() for the groups this printer serves, joining the results in
 * group order. ticket() writes the head, the items with their chosen options and notes, the client
 * note and a cut, so each ticket comes off separately. All tickets share one Generator, so styles
 * left by one are known when the next begins.
 */
#include "printing/KitchenTicketDocument.h"

#include "printing/OrderGrouping.h"
#include "printing/PrintAmounts.h"
#include "printing/PrintTime.h"
#include "utils/print/PrintError.h"

namespace {

const QString kCp1252 = QStringLiteral("CP1252");

PosStyles big() {
    return PosStyles{}.withSize(2);
}

QByteArray ticket(Generator &g, const Order &order, const QList<OrderItem> &items, bool zoneTicket,
                  const QTimeZone &zone) {
    QString place = order.tableCode ? *order.tableCode : QStringLiteral("In-Store");
    // Take-away wins over a table code, so an order that has both is headed Take-Away.
    if (order.type == OrderType::TAKEAWAY)
        place = QStringLiteral("Take-Away");
    QByteArray out = g.row({PosColumn(place, 6, big().withCodeTable(kCp1252), true),
                            PosColumn(QStringLiteral("# ") + QString::number(order.orderNumber), 6,
                                      big().withAlign(PosAlign::right).withCodeTable(kCp1252))});
    // Both cells are printed as plain Latin-1, unlike the place and the item names, which use
    // mixed runs.
    out += g.row({PosColumn(customerNames(order), 6), PosColumn(PrintTime::clockAndDay(order.createdAt, zone),
                                                                6, PosStyles{}.withAlign(PosAlign::right))});
    out += g.feed(1);
    out += g.hr();
    // Zone tickets show options at double size without prices; the no-zone ticket shows them at
    // normal size with the price.
    const PosStyles optionStyles = zoneTicket ? big() : PosStyles{};
    for (const OrderItem &item : items) {
        // On 80 mm paper a double-size cell of 8 has (371 - 5) / 23.25 = 15 columns, and mixed
        // text stops one short, so a name wraps after 14 Latin or 7 wide characters.
        out += g.row({PosColumn(item.product.name, 8, big().withCodeTable(kCp1252), true),
                      PosColumn(u'X' + QString::number(item.quantity), 4,
                                big().withAlign(PosAlign::right).withCodeTable(kCp1252), true)});
        if (item.options) {
            for (const OptionState &option : *item.options) {
                if (!option.optionValuesState)
                    throw PrintError(
                        QStringLiteral("an option of \"%1\" has no values").arg(item.product.name));
                const QList<OptionValueState> &values = *option.optionValuesState;
                // An option whose values all have quantity 0 or less is left out with its heading;
                // an empty list counts as such.
                if (std::none_of(values.begin(), values.end(),
                                 [](const OptionValueState &v) { return v.quantity > 0; }))
                    continue;
                // The empty first cell is the indent: 1 + 11 for the option name and 2 + 10 for
                // its values, both adding up to the 12 that row() demands.
                out += g.row({PosColumn(QString(), 1),
                              PosColumn(option.option.name.value_or(QString()), 11, optionStyles, true)});
                for (const OptionValueState &v : values) {
                    if (v.quantity <= 0)
                        continue;
                    const QString text =
                        zoneTicket ? v.optionValue.name + QStringLiteral(" X") + QString::number(v.quantity)
                                   : v.optionValue.name + QStringLiteral(" ($") +
                                         PrintAmounts::shortForm(v.optionValue.price) +
                                         QStringLiteral(") X") + QString::number(v.quantity);
                    out += g.row({PosColumn(QString(), 2), PosColumn(text, 10, optionStyles, true)});
                }
            }
        }
        if (item.note && !item.note->isEmpty()) {
            // Mixed mode, so a note in any script reaches the kitchen.
            out += g.text(QStringLiteral("  Note:"), big(), true);
            out += g.text(QStringLiteral("    ") + *item.note, big(), true);
        }
        out += g.hr();
    }
    // A client note of exactly one space counts as no note.
    if (order.clientNote && !order.clientNote->isEmpty() && *order.clientNote != u" ") {
        out += g.text(QStringLiteral("Note: "), big(), true);
        out += g.text(QStringLiteral("  ") + *order.clientNote, big(), true);
    }
    out += g.cut();
    return out;
}

} // namespace

namespace KitchenTicketDocument {

QByteArray build(Generator &g, const Order &order, const CustomerPrinter &printer, const QTimeZone &zone) {
    QByteArray out;
    for (const ZoneGroup &group : groupByZone(order.items)) {
        // Both settings are checked inside the loop, for every group whatever its kind. An order
        // without items therefore returns empty bytes even from an incomplete printer, while a
        // single zoned line already needs the no-zone switch. A throw discards the tickets built
        // so far.
        if (!printer.printZones)
            throw PrintError(QStringLiteral("the kitchen printer has no print zones"));
        const QList<PrintZone> &zones = *printer.printZones;
        if (std::any_of(zones.begin(), zones.end(),
                        [&](const PrintZone &z) { return z.name == group.zoneName; }))
            out += ticket(g, order, group.items, true, zone);
        if (!printer.printNoZoneItems)
            throw PrintError(QStringLiteral("the kitchen printer has no no-zone switch"));
        // The group without a zone name depends on this switch, and its ticket is the one built
        // with zoneTicket false.
        if (*printer.printNoZoneItems && !group.zoneName && !group.items.isEmpty())
            out += ticket(g, order, group.items, false, zone);
    }
    return out;
}

} // namespace KitchenTicketDocument
