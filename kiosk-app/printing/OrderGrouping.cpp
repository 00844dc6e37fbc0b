/*
 * Sorts order lines into zone groups and joins customer names for the kitchen and label documents.
 * Lines keep their order within a group.
 */
#include "printing/OrderGrouping.h"

#include <algorithm>

QList<ZoneGroup> groupByZone(const QList<OrderItem> &items) {
    QList<ZoneGroup> groups;
    for (const OrderItem &item : items) {
        const std::optional<QString> name = item.printZone ? item.printZone->name : std::nullopt;
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const ZoneGroup &g) { return g.zoneName == name; });
        if (it == groups.end()) {
            groups.append({name, {}});
            // Taken afresh because append() may move the list's storage.
            it = groups.end() - 1;
        }
        it->items.append(item);
    }
    // A missing name and an empty one compare equal here but remain separate groups; the stable
    // sort keeps them in order of first appearance.
    std::stable_sort(groups.begin(), groups.end(), [](const ZoneGroup &a, const ZoneGroup &b) {
        return a.zoneName.value_or(QString()) < b.zoneName.value_or(QString());
    });
    return groups;
}

QString customerNames(const Order &order) {
    QStringList parts;
    if (order.takeAwayDetail) {
        for (const std::optional<QString> &part :
             {order.takeAwayDetail->customerName, order.takeAwayDetail->customerLastName}) {
            if (part && !part->trimmed().isEmpty())
                parts.append(*part);
        }
    }
    return parts.join(u' ');
}
