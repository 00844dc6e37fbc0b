#pragma once

#include "models/Order.h"
#include "models/printing/CustomerPrinter.h"
#include "printing/Generator.h"

#include <QByteArray>
#include <QTimeZone>

// The kitchen tickets of one printer: one ticket per print zone it serves, plus one for the
// lines without a zone when it prints those, all in one stream (possibly empty). Throws
// PrintError when the printer has no zone list or no no-zone switch, or an option has no values.
namespace KitchenTicketDocument {

[[nodiscard]] QByteArray build(Generator &g, const Order &order, const CustomerPrinter &printer,
                               const QTimeZone &zone);

} // namespace KitchenTicketDocument
