#pragma once

#include "models/Order.h"
#include "models/StoreDetail.h"
#include "printing/Generator.h"

#include <QByteArray>
#include <QTimeZone>

// The customer's tax invoice, the card-terminal receipt and the printer test page, each the
// whole stream of one send. Builders throw PrintError (missing store address part, an option
// without values, a code table the profile lacks).
namespace ReceiptDocument {

[[nodiscard]] QByteArray build(Generator &g, const Order &order, const StoreDetail *store,
                               const QTimeZone &zone);
[[nodiscard]] QByteArray terminalReceipt(Generator &g, const QString &receipt);
[[nodiscard]] QByteArray testPage(Generator &g);

} // namespace ReceiptDocument
