#pragma once

#include "models/Order.h"
#include "models/printing/CustomerPrinter.h"
#include "printing/LabelTextRow.h"

#include <QByteArray>
#include <QList>
#include <QTimeZone>

// Item labels: one TSPL stream per unit of every line the printer serves, each sent on its own.
// Throws PrintError when the printer lacks the switch or zone list it needs, or an option has
// no values.
namespace LabelDocument {

// The lines a printer labels, in ticket-zone order, and the number of labels they make.
struct LabelPlan {
    QList<OrderItem> items;
    int total = 0;
};
[[nodiscard]] LabelPlan plan(const Order &order, const CustomerPrinter &printer);
// The stream of label k of n for one unit of a line.
[[nodiscard]] QByteArray label(const Order &order, const OrderItem &item, int k, int n,
                               const QTimeZone &zone);
// The rows of one label, padded to a multiple of 8.
[[nodiscard]] QList<LabelTextRow> rows(const Order &order, const OrderItem &item, int k, int n,
                                       const QTimeZone &zone);

} // namespace LabelDocument
