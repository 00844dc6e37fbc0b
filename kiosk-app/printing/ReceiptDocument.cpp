/*
 * Builds printer byte streams by appending what the generator returns for each row, in the order
 * it appears on paper. The customer receipt runs from the store header through the item lines and
 * totals to the payment state and note, then the cut. Small helpers supply the styles, the
 * address, the item lines and the transaction that decides the surcharge. Amounts stay integer
 * cents until they are formatted. The terminal slip and the test page need no order.
 */
#include "printing/ReceiptDocument.h"

#include "printing/OrderGrouping.h"
#include "printing/PrintAmounts.h"
#include "printing/PrintTime.h"
#include "utils/print/PrintError.h"

#include <QStringBuilder>

using namespace PrintAmounts;

namespace {

const QString kCp1252 = QStringLiteral("CP1252");

// Each style helper returns a new value, so a withSize or withUnderline added by a caller affects
// that one use.
PosStyles centre() {
    return PosStyles{}.withAlign(PosAlign::center).withCodeTable(kCp1252);
}
PosStyles leftBig() {
    return PosStyles{}.withSize(2).withCodeTable(kCp1252);
}
PosStyles rightBig() {
    return PosStyles{}.withAlign(PosAlign::right).withSize(2).withCodeTable(kCp1252);
}
PosStyles right() {
    return PosStyles{}.withAlign(PosAlign::right);
}

// Tests that each part is present, not that it has text: an empty city passes and leaves two
// spaces in a row.
QString addressLine(const StoreDetail *store) {
    if (!store)
        throw PrintError(QStringLiteral("no store detail for the receipt header"));
    const Address &a = store->address;
    if (!a.address1 || !a.city || !a.state || !a.postCode)
        throw PrintError(QStringLiteral("the store address is incomplete"));
    return *a.address1 % u' ' % *a.city % u' ' % *a.state % u' ' % *a.postCode;
}

// A note of exactly one space counts as blank; a note of two spaces still prints.
bool isBlankNote(const std::optional<QString> &note) {
    return !note || note->isEmpty() || *note == u" ";
}

// The column widths of each row add up to 12: 8 + 4 for the product, 1 + 11 for an option name, 2
// + 10 for a value. The empty first column makes the indent.
QByteArray orderLine(Generator &g, const OrderItem &item) {
    QByteArray out = g.row({PosColumn(item.product.name, 8, PosStyles{}.withCodeTable(kCp1252), true),
                            PosColumn(u'$' % shortForm(item.unitPrice), 4, right().withCodeTable(kCp1252))});
    if (item.options) {
        for (const OptionState &option : *item.options) {
            if (!option.optionValuesState)
                throw PrintError(QStringLiteral("an option of \"%1\" has no values").arg(item.product.name));
            const QList<OptionValueState> &values = *option.optionValuesState;
            // An option with nothing chosen is left out together with its heading.
            if (std::none_of(values.begin(), values.end(),
                             [](const OptionValueState &v) { return v.quantity > 0; }))
                continue;
            out += g.row(
                {PosColumn(QString(), 1), PosColumn(option.option.name.value_or(QString()), 11, {}, true)});
            for (const OptionValueState &v : values) {
                if (v.quantity < 1)
                    continue;
                // A value priced 150 cents and chosen twice ends in " ($1.5) X2".
                out += g.row(
                    {PosColumn(QString(), 2),
                     PosColumn(v.optionValue.name % QStringLiteral(" ($") % shortForm(v.optionValue.price) %
                                   QStringLiteral(") X") % QString::number(v.quantity),
                               10, {}, true)});
            }
        }
    }
    if (item.note && !item.note->isEmpty() && *item.note != u" ")
        out += g.text(QStringLiteral("Note: ") % *item.note, {}, true);
    return out;
}

// The pointer refers into the order's own list, so it is valid while that order lives and its
// transactions are unchanged. Null when none matches.
const Transaction *firstSucceeded(const Order &order, PaymentMethod method) {
    for (const Transaction &t : order.transactions) {
        if (t.method == method && t.status == TransactionStatus::SUCCEEDED)
            return &t;
    }
    return nullptr;
}

} // namespace

namespace ReceiptDocument {

QByteArray build(Generator &g, const Order &order, const StoreDetail *store, const QTimeZone &zone) {
    // Resolved before anything is appended, so a missing store or address part throws before any
    // layout work.
    const QString address = addressLine(store);
    QByteArray out;
    out.reserve(640 + 320 * order.items.size()); // about what a receipt takes: grown once at most
    // The header prints in mixed mode so that a store name in any script cannot stop the receipt.
    out += g.text(QStringLiteral("TAX INVOICE"), centre().withSize(2), true);
    out += g.text(QStringLiteral("ABN: ") % store->abn, centre(), true);
    out += g.text(QStringLiteral("TEL: ") % store->phone, centre(), true);
    out += g.text(address, centre(), true);
    out += g.hr();

    // Takeaway wins over a table code; without either, a single space fills the column.
    QString place = order.tableCode && !order.tableCode->isEmpty() ? *order.tableCode : QStringLiteral(" ");
    if (order.type == OrderType::TAKEAWAY)
        place = QStringLiteral("Take-Away");
    out += g.row({PosColumn(place, 6, leftBig()),
                  PosColumn(QStringLiteral("# ") % order.identifyOrderNumber(), 6, rightBig())});
    out += g.row({PosColumn(customerNames(order), 6),
                  PosColumn(PrintTime::clockAndDay(order.createdAt, zone), 6, right())});
    out += g.hr();
    out += g.row({PosColumn(QStringLiteral("Product"), 8),
                  PosColumn(QStringLiteral("Price"), 4, right().withCodeTable(kCp1252))});
    out += g.hr();
    for (const OrderItem &item : order.items)
        out += orderLine(g, item);
    out += g.hr();

    out += g.text(QStringLiteral("Subtotal: $") % twoDecimals(order.subtotal), right(), true);
    // An ASSEMBLYPAYMENT transaction takes precedence, and the card fee is looked at when there is
    // none. With an amount of 1250 and a surcharge of 20, the lines read "0.2" and "12.70". An
    // ASSEMBLYPAYMENT without a surcharge still prints "0.00" and leaves the total at "12.5",
    // while a card fee below 1 prints no surcharge line.
    std::optional<QString> surcharge;
    QString total = shortForm(order.amount);
    if (const Transaction *t = firstSucceeded(order, PaymentMethod::ASSEMBLYPAYMENT)) {
        surcharge = t->surcharge ? shortForm(*t->surcharge) : QStringLiteral("0.00");
        if (t->surcharge)
            total = twoDecimals(order.amount + *t->surcharge);
    } else if (const Transaction *card = firstSucceeded(order, PaymentMethod::CARD);
               card && card->tradeFee && *card->tradeFee >= 1) {
        surcharge = shortForm(*card->tradeFee);
        total = twoDecimals(order.amount + *card->tradeFee);
    }
    if (surcharge)
        out += g.text(QStringLiteral("Card Surcharge: $") % *surcharge, right(), true);
    out += g.text(QStringLiteral("Total: $") % total, right().withUnderline(true), true);
    out += g.hr();

    // Any status other than these three prints no payment line.
    if (order.paymentStatus == PaymentStatus::UNPAID)
        out += g.text(QStringLiteral("Payment: ") %
                          (order.isPOD() ? QStringLiteral("Pay Later") : QStringLiteral("Unpaid")),
                      right(), true);
    else if (order.paymentStatus == PaymentStatus::PAID || order.paymentStatus == PaymentStatus::OVERPAID)
        out += g.text(QStringLiteral("Payment: ") % order.getPaymentMethodName(), right(), true);

    if (!isBlankNote(order.clientNote)) {
        out += g.text(QStringLiteral("Note: "), {}, true);
        out += g.text(QStringLiteral("  ") % *order.clientNote, {}, true);
    }
    out += g.cut();
    return out;
}

QByteArray terminalReceipt(Generator &g, const QString &receipt) {
    // The reset comes first, so the slip does not inherit styles left by an earlier document.
    QByteArray out = g.reset();
    // Mixed mode: a terminal may put any character on its slip.
    out += g.text(receipt, PosStyles{}.withAlign(PosAlign::center), true);
    out += g.cut();
    return out;
}

QByteArray testPage(Generator &g) {
    // Fixed ASCII text, so mixed mode is not asked for here.
    QByteArray out = g.text(QStringLiteral("Printer Connected!"), PosStyles{}.withAlign(PosAlign::center));
    out += g.feed(2);
    out += g.cut();
    return out;
}

} // namespace ReceiptDocument
