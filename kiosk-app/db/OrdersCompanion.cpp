/*
 * Builds the value set of a new order from its required values and whichever optional ones the
 * caller has; toOrdersCompanion goes through here. Columns without a parameter, such as
 * amountPaid, deliveryFee and shortUrl, stay absent.
 */
#include "db/OrdersCompanion.h"

OrdersCompanion OrdersCompanion::insert(QString uuid, qint64 orderNumber, OrderType type, QDateTime createdAt,
                                        qint64 amount, qint64 subtotal, PaymentStatus paymentStatus,
                                        qint64 gstAmount, OrderStatus status, QString storeId,
                                        Value<QString> clientNote, Value<qint64> numOfPeople,
                                        Value<QString> deliveryDetail, Value<QString> takeAwayDetail,
                                        Value<QString> tableCode, Value<bool> syncFailed,
                                        Value<QString> tableId) {
    OrdersCompanion c;
    // The parameter is already the function's own copy, so moving it saves a second one.
    c.uuid = std::move(uuid);
    c.orderNumber = orderNumber;
    c.type = type;
    c.createdAt = std::move(createdAt);
    c.amount = amount;
    // The one column set without a parameter: a new order starts with nothing refundable.
    c.refundableAmount = qint64(0);
    c.subtotal = subtotal;
    c.paymentStatus = paymentStatus;
    c.gstAmount = gstAmount;
    c.status = status;
    c.storeId = std::move(storeId);
    c.clientNote = std::move(clientNote);
    c.numOfPeople = numOfPeople;
    c.deliveryDetail = std::move(deliveryDetail);
    c.takeAwayDetail = std::move(takeAwayDetail);
    c.tableCode = std::move(tableCode);
    c.syncFailed = syncFailed;
    c.tableId = std::move(tableId);
    return c;
}
