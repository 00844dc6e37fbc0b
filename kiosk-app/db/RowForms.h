#pragma once

#include "db/ModificationEventDB.h"
#include "db/ModificationEventsCompanion.h"
#include "db/OrderDB.h"
#include "db/OrderItemDB.h"
#include "db/OrderItemsCompanion.h"
#include "db/OrdersCompanion.h"
#include "db/TransactionDB.h"
#include "models/ModificationEvent.h"
#include "models/Order.h"
#include "models/OrderItem.h"
#include "models/Transaction.h"

#include <QList>
#include <QString>

// The database-row forms of the order records: rows to records (fromDB) and records to value
// sets (to...Companion). A row whose JSON columns cannot be read fails with a DatabaseError
// naming the column.

// An order from its row and, when given, its line and transaction rows.
Order fromDB(const OrderDB &row, const QList<OrderItemDB> &items = {}, const QList<TransactionDB> &txs = {});
// A line as an order read from the database carries it (uuid, status and the split-payment
// columns are not read).
OrderItem fromDB(const OrderItemDB &row);
Transaction fromDB(const TransactionDB &row);
ModificationEvent fromDB(const ModificationEventDB &row);

// The row of an order the backend sent: refundable amount 0, PENDING without a status, a blank
// note as " ", the optional columns only when the order has them.
OrdersCompanion toOrdersCompanion(const Order &order);
// The row of a backend line under orderId: a new uuid when the line has none, the product's own
// price and print zone first, empty texts and zeros for what the line lacks.
OrderItemsCompanion toOrderItemCompanion(const OrderItem &item, const QString &orderId);
// Throws std::invalid_argument for an event without uuid or device.
ModificationEventsCompanion toModificationEventsCompanion(const ModificationEvent &event,
                                                          const QString &orderId);
