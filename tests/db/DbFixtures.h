/*
 * Builds the value sets for an order, its lines and its payments from small integers, so a test
 * can predict the ids it will meet in the database. Rows are tied together by number alone: a line
 * or transaction belongs to the order whose number is passed as orderN, and a line derives its
 * product and unit ids from its own n. Nothing here opens a database; callers pass the results on.
 */
#pragma once

#include "db/OrderItemsCompanion.h"
#include "db/OrdersCompanion.h"
#include "db/TransactionsCompanion.h"
#include "models/Product.h"

#include <QDateTime>
#include <QString>

// Rows as the order flow writes them, with readable ids: id(n) is a 36-character UUID text.
namespace fixtures {

inline QString id(int n) {
    // Pads n with zeros to 12 decimal digits after a 24-character prefix, so id(42) ends in
    // 000000000042.
    return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QChar(u'0'));
}
inline const QString kStore = QStringLiteral("5f0e8a11-0000-4000-8000-0000000000aa");

inline Product product(int n, qint64 price) {
    Product p;
    p.id = id(9000 + n);
    p.name = QStringLiteral("Product %1").arg(n);
    p.price = price;
    return p;
}

inline OrdersCompanion order(int n, const QDateTime &createdAt,
                             PaymentStatus status = PaymentStatus::UNPAID) {
    return OrdersCompanion::insert(
        id(n), n, OrderType::TAKEAWAY, createdAt, 1100, 1100, status, 100, OrderStatus::PENDING, kStore,
        QStringLiteral("no onion"), {}, {},
        QStringLiteral("{\"customerLastName\":\"Li\",\"customerName\":\"Bo\",\"phone\":null,"
                       "\"pickUpTime\":null,\"deliveryProvider\":null}"));
}

// A line of `quantity` units, each with its own unit id.
inline OrderItemsCompanion line(int n, int orderN, int quantity = 1) {
    OrderItemsCompanion c;
    c.uuid = id(n);
    c.orderId = id(orderN);
    const Product p = product(n, 500);
    c.productId = p.id;
    c.quantity = qint64(quantity);
    c.unitPrice = p.price;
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

inline TransactionsCompanion transaction(int n, int orderN, PaymentMethod method = PaymentMethod::CARD) {
    TransactionsCompanion c;
    c.uuid = id(n);
    c.orderId = id(orderN);
    c.createdAt = QDateTime::fromSecsSinceEpoch(1700000000);
    c.amount = qint64(1100);
    c.surcharge = qint64(15);
    c.method = method;
    c.status = TransactionStatus::INITIATED;
    c.currency = Currency::AUD;
    return c;
}

} // namespace fixtures
