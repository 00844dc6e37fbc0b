/*
 * Builds database rows for the history tests from small integers. An order, its lines and its
 * transactions are tied together by number: each helper turns the number into a UUID text with
 * id(), so a line or transaction for order 1 points at the row stored for number 1. Values that a
 * test does not choose are fixed, which keeps results repeatable.
 */
#pragma once

#include "db/AppDatabase.h"
#include "db/OrdersCompanion.h"
#include "db/TransactionsCompanion.h"
#include "models/Product.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

// Orders as the kiosk stores them, with readable ids: id(n) is a 36-character UUID text.
namespace historyfixtures {

// A fixed zone keeps day boundaries the same on every machine. Qt must have data for this zone,
// otherwise the returned zone is invalid.
inline QTimeZone sydney() {
    return QTimeZone(QByteArrayLiteral("Australia/Sydney"));
}

inline QDateTime at(QDate day, QTime time) {
    return QDateTime(day, time, sydney());
}

// Pads n with zeros to twelve digits, so id(42) ends in "-000000000042". Orders, lines and
// transactions draw on this one series.
inline QString id(int n) {
    return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QChar(u'0'));
}

struct Stored {
    explicit Stored(int number, QDateTime createdAt, OrderType type = OrderType::TAKEAWAY,
                    PaymentStatus payment = PaymentStatus::PAID, OrderStatus status = OrderStatus::PENDING,
                    qint64 amount = 1250, std::optional<QString> tableCode = std::nullopt)
        : number(number)
        , createdAt(std::move(createdAt))
        , type(type)
        , payment(payment)
        , status(status)
        , amount(amount)
        , tableCode(std::move(tableCode)) {}
    int number;
    QDateTime createdAt;
    OrderType type;
    PaymentStatus payment;
    OrderStatus status;
    qint64 amount;
    std::optional<QString> tableCode;
};

// The amount is passed twice, followed by its eleventh part in integer division: 1250 gives 113.
inline OrdersCompanion orderValues(const Stored &s) {
    return OrdersCompanion::insert(id(s.number), s.number, s.type, s.createdAt, s.amount, s.amount, s.payment,
                                   s.amount / 11, s.status,
                                   QStringLiteral("5f0e8a11-0000-4000-8000-0000000000aa"), {}, {}, {}, {},
                                   s.tableCode ? Value<QString>(*s.tableCode) : Value<QString>());
}

inline void store(AppDatabase &db, const Stored &s, const QList<OrderItemsCompanion> &lines = {}) {
    db.insertOrder(orderValues(s), lines, false);
}

// Product and unit ids are derived from n. line(11, 1, name, 2, 550) uses product id(9011) and
// units id(1100) and id(1101), joined with '|'. A quantity above 100 would run into the unit ids
// of line n + 1.
inline OrderItemsCompanion line(int n, int orderNumber, const QString &name, int quantity, qint64 price) {
    Product p;
    p.id = id(9000 + n);
    p.name = name;
    p.price = price;
    OrderItemsCompanion c;
    c.uuid = id(n);
    c.orderId = id(orderNumber);
    c.productId = p.id;
    c.quantity = qint64(quantity);
    c.unitPrice = price;
    c.product = QString::fromUtf8(p.toJson().toJson());
    c.options = QStringLiteral("[]");
    c.printZone = Value<QString>::null();
    c.discount = qint64(0);
    c.amountPaidInSplitPayment = qint64(0);
    c.quantityPaidInSplitPayment = qint64(0);
    QStringList units;
    for (int u = 0; u < quantity; ++u)
        units << id(n * 100 + u);
    c.sameItem = units.join(u'|');
    return c;
}

// The amount is 1250 whatever the order's own amount is. Without a receipt, eftposReceipt is not
// assigned at all.
inline TransactionsCompanion transaction(int n, int orderNumber, TransactionStatus status,
                                         std::optional<QString> receipt = std::nullopt) {
    TransactionsCompanion c;
    c.uuid = id(n);
    c.orderId = id(orderNumber);
    c.createdAt = QDateTime::fromSecsSinceEpoch(1700000000);
    c.amount = qint64(1250);
    c.surcharge = qint64(0);
    c.method = PaymentMethod::CARD;
    c.status = status;
    c.currency = Currency::AUD;
    if (receipt)
        c.eftposReceipt = *receipt;
    return c;
}

} // namespace historyfixtures
