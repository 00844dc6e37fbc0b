/*
 * Works out which order lines a printer labels and builds the stream for each label. plan() picks
 * the lines and the total n; the caller then asks label() for one unit at a time, counting k up to
 * n. label() puts the direction command in front of what Generator::labelText() makes of rows().
 */
#include "printing/LabelDocument.h"

#include "printing/Generator.h"
#include "printing/LabelCmd.h"
#include "printing/OrderGrouping.h"
#include "utils/print/PrintError.h"

namespace LabelDocument {

QList<LabelTextRow> rows(const Order &order, const OrderItem &item, int k, int n, const QTimeZone &zone) {
    QList<LabelTextRow> out;
    // The order number keeps its last three digits, padded to four places: 12345 prints as 0345.
    out.append({QStringLiteral("%1 %2        [%3/%4]")
                    .arg(order.orderNumber % 1000, 4, 10, QChar(u'0'))
                    .arg(order.createdAt.toTimeZone(zone).toString(QStringLiteral("HH:mm")))
                    .arg(k)
                    .arg(n)});
    out.append({item.product.name});
    if (item.options) {
        for (const OptionState &option : *item.options) {
            if (!option.optionValuesState)
                throw PrintError(QStringLiteral("an option of \"%1\" has no values").arg(item.product.name));
            for (const OptionValueState &v : *option.optionValuesState) {
                if (v.quantity > 0)
                    out.append({QStringLiteral("[*]") + v.optionValue.name + QStringLiteral(" X ") +
                                QString::number(v.quantity)});
            }
        }
    }
    if (item.note && !item.note->isEmpty())
        out.append({QStringLiteral("Note: ") + *item.note});
    // labelText() prints after every 8 rows, so 10 rows become 16 and fill two labels, with the
    // [k/n] head on the first.
    while (out.size() % 8 != 0)
        out.append({QStringLiteral(" ")});
    return out;
}

LabelPlan plan(const Order &order, const CustomerPrinter &printer) {
    LabelPlan result;
    for (const ZoneGroup &group : groupByZone(order.items)) {
        bool take = false;
        if (!group.zoneName) {
            // Each setting is demanded just by the kind of group that needs it, so a printer
            // without a zone list can still label lines that have no zone name.
            if (!printer.printNoZoneItems)
                throw PrintError(QStringLiteral("the label printer has no no-zone switch"));
            take = *printer.printNoZoneItems;
        } else {
            if (!printer.printZones)
                throw PrintError(QStringLiteral("the label printer has no print zones"));
            const QList<PrintZone> &zones = *printer.printZones;
            take = std::any_of(zones.begin(), zones.end(),
                               [&](const PrintZone &z) { return z.name == group.zoneName; });
        }
        if (take)
            result.items += group.items;
    }
    // A negative quantity counts as 0, matching a print loop that runs once per unit; otherwise n
    // would disagree with the labels sent.
    for (const OrderItem &item : result.items)
        result.total += std::max(0, item.quantity);
    return result;
}

QByteArray label(const Order &order, const OrderItem &item, int k, int n, const QTimeZone &zone) {
    LabelCmd head;
    head.addDirection();
    return head.bytes() + Generator::labelText(rows(order, item, k, n, zone));
}

} // namespace LabelDocument
