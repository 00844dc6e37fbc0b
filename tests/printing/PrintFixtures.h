/*
 * Builds complete model values for printing: a store, printers and two orders, put together from
 * small helpers for option values, options, lines and transactions. Prices are in cents, and dates
 * are fixed in UTC, so the same input always gives the same document. Each function returns a new
 * value, which a caller can change without affecting other tests. The two orders divide the cases
 * between them: one covers zones, options and notes, the other wrapping and awkward text.
 */
#pragma once

#include "models/Order.h"
#include "models/StoreDetail.h"
#include "models/printing/CustomerPrinter.h"

#include <QTimeZone>

// Orders, stores and printers the document tests and the benchmark print.
namespace printfixtures {

// Needs the system's time zone data; without it the zone is invalid, and local times cannot be
// worked out from it.
inline QTimeZone sydney() {
    return QTimeZone(QByteArrayLiteral("Australia/Sydney"));
}

inline StoreDetail store() {
    StoreDetail s;
    s.abn = QStringLiteral("12 345 678 901");
    s.phone = QStringLiteral("02 9000 0000");
    s.address.address1 = QStringLiteral("1 George St");
    s.address.city = QStringLiteral("Sydney");
    s.address.state = QStringLiteral("NSW");
    s.address.postCode = QStringLiteral("2000");
    return s;
}

// A quantity of 0 is kept as it is, which is how the orders list a value that is offered but not
// taken.
inline OptionValueState value(const QString &name, qint64 price, int quantity) {
    OptionValueState v;
    v.optionValue.name = name;
    v.optionValue.price = price;
    v.quantity = quantity;
    return v;
}

inline OptionState option(const QString &name, QList<OptionValueState> values) {
    OptionState o;
    o.option.name = name;
    o.optionValuesState = std::move(values);
    return o;
}

inline OrderItem line(const QString &name, qint64 unitPrice, int quantity,
                      std::optional<QString> zone = std::nullopt,
                      std::optional<QList<OptionState>> options = std::nullopt,
                      std::optional<QString> note = std::nullopt) {
    OrderItem item;
    item.product.name = name;
    item.unitPrice = unitPrice;
    item.quantity = quantity;
    // The zone's name also makes its id, so "Bar" becomes "uuid-Bar" and equal names give equal
    // zones. Without a name the line has no zone at all.
    if (zone)
        item.printZone = PrintZone{QStringLiteral("uuid-") + *zone, zone};
    item.options = std::move(options);
    item.note = std::move(note);
    return item;
}

// A missing fee stays unset, which is different from a fee of 0.
inline Transaction transaction(PaymentMethod method, TransactionStatus status,
                               std::optional<qint64> surcharge = {}, std::optional<qint64> tradeFee = {}) {
    Transaction t;
    t.method = method;
    t.status = status;
    t.surcharge = surcharge;
    t.tradeFee = tradeFee;
    return t;
}

// A take-away order with options, a line note, a client note and a terminal surcharge.
inline Order takeAway() {
    Order o;
    o.uuid = QStringLiteral("0b5c2f4e-8f0d-4c5e-9a51-1d2b3c4d5e6f");
    o.type = OrderType::TAKEAWAY;
    o.tableCode = QStringLiteral("T12");
    o.orderNumber = 57;
    o.createdAt = QDateTime(QDate(2026, 3, 14), QTime(1, 5), QTimeZone::utc()); // 12:05 in Sydney
    o.takeAwayDetail = TakeAwayDetail{};
    o.takeAwayDetail->customerName = QStringLiteral("Ann");
    // Only spaces, so a last name is present but has nothing to show.
    o.takeAwayDetail->customerLastName = QStringLiteral("  ");
    // Milk has one value taken and one not, while Sugar has none taken at all. Water has no zone,
    // and the laksa mixes Latin and Chinese text.
    o.items = {line(QStringLiteral("Flat White"), 550, 2, QStringLiteral("Bar"),
                    QList<OptionState>{
                        option(QStringLiteral("Milk"),
                               {value(QStringLiteral("Oat"), 80, 1), value(QStringLiteral("Skim"), 0, 0)}),
                        option(QStringLiteral("Extras"), {value(QStringLiteral("Extra shot"), 50, 2)}),
                        option(QStringLiteral("Sugar"), {value(QStringLiteral("One"), 0, 0)})},
                    QStringLiteral("extra hot")),
               line(QStringLiteral("Chicken Laksa 鸡肉叻沙"), 1850, 1, QStringLiteral("Kitchen")),
               line(QStringLiteral("Water"), 300, 1)};
    o.subtotal = 3330;
    o.amount = 3330;
    o.paymentStatus = PaymentStatus::PAID;
    // The surcharge of 150 is kept on the transaction and is not part of the order's amount.
    o.transactions = {transaction(PaymentMethod::ASSEMBLYPAYMENT, TransactionStatus::SUCCEEDED, 150)};
    o.clientNote = QStringLiteral("No cutlery 不要餐具");
    return o;
}

// A dine-in order whose lines wrap: a long Latin name, a long Chinese name with an emoji where
// the line breaks, a long option value, free and negative prices, notes with controls and CR LF.
inline Order longLines() {
    Order o;
    o.uuid = QStringLiteral("5d1e0c9a-3b7f-4e21-8c64-0f9a8b7c6d5e");
    o.type = OrderType::DINEIN;
    o.tableCode = QStringLiteral("A7");
    o.orderNumber = 1203;
    // Sydney is 11 hours ahead here, so the local date is already 5 April. One minute later the
    // clocks go back to 02:00.
    o.createdAt =
        QDateTime(QDate(2026, 4, 4), QTime(15, 59), QTimeZone::utc()); // 02:59, summer time's last hour
    // The emoji takes two QChar units, so a wrap that counts single units could cut it in half.
    // The first note mixes CR LF with a tab.
    o.items = {line(QStringLiteral("Grilled Barramundi with Lemon Butter, Chips and Garden Salad"), 0, 1,
                    std::nullopt,
                    QList<OptionState>{
                        option(QStringLiteral("Sauce"), {value(QStringLiteral("Tartare"), 0, 0)}),
                        option(QStringLiteral("Sides"),
                               {value(QStringLiteral("Extra chips with rosemary salt and aioli"), 450, 3)})},
                    QStringLiteral("no lemon\r\nsauce on the side\tplease")),
               line(QString(14, QChar(0x9999)) + QStringLiteral("\U0001F600 spicy"), 2390, 1),
               line(QStringLiteral("Loyalty discount"), -250, 1)};
    // The free first line, 2390 and the discount of 250 make 2140.
    o.subtotal = 2140;
    o.amount = 2140;
    o.paymentStatus = PaymentStatus::PAID;
    // The reverse of takeAway(): a trade fee and no surcharge.
    o.transactions = {transaction(PaymentMethod::CARD, TransactionStatus::SUCCEEDED, std::nullopt, 30)};
    // Puts a raw escape character into text typed by a customer. The hex escape ends before the @,
    // which is not a hex digit.
    o.clientNote = QStringLiteral("Table by the window \x1b@ thanks");
    return o;
}

// Starts with no zones and with both kitchen options off, so a test switches on only what it needs
// in the returned copy.
inline CustomerPrinter networkPrinter(const QString &address, QList<PrintType> types) {
    CustomerPrinter p;
    p.name = QStringLiteral("Printer ") + address;
    p.type = PrinterType::network;
    p.ipAddress = address;
    p.port = 9100;
    p.printNoZoneItems = false;
    p.printKitchenOrderSplitItem = false;
    p.printerMode = PrinterMode::RECEIPT;
    p.printTypes = std::move(types);
    p.printZones = QList<PrintZone>{};
    return p;
}

} // namespace printfixtures
