/*
 * Declares the transactions columns and rebuilds a TransactionDB from a result row. The column
 * list, the reads in map() and the record's fields have to change together: a nullable column is
 * read with an OrNull call into an optional field, the others with the plain call that fails on
 * NULL.
 */
#include "db/Transactions.h"

#include "db/RowReader.h"

using namespace Qt::StringLiterals;
using K = ColumnKind;

// Both uuid and order_id must have exactly 36 characters, whereas refund_uuid may be NULL and has
// no length given here.
Transactions::Transactions()
    : TableInfo(u"transactions"_s,
                {
                    {u"uuid"_s, K::Text, false, 36, 36},
                    {u"order_id"_s, K::Text, false, 36, 36},
                    {u"created_at"_s, K::DateTime},
                    {u"finished_at"_s, K::DateTime, true},
                    {u"amount"_s, K::Integer},
                    {u"rounding"_s, K::Integer, true},
                    {u"discount"_s, K::Integer, true},
                    {u"surcharge"_s, K::Integer, true},
                    {u"method"_s, K::Enum},
                    {u"status"_s, K::Enum},
                    {u"trade_fee"_s, K::Integer, true},
                    {u"eftpos_receipt"_s, K::Text, true},
                    {u"refund_amount"_s, K::Integer, true},
                    {u"refund_uuid"_s, K::Text, true},
                    {u"currency"_s, K::Enum},
                },
                u"uuid"_s) {}

// The reader is local to this call, so it does not outlast the statement it refers to. Should a
// read throw, the half-filled record is dropped and the caller gets none.
TransactionDB Transactions::map(const SQLite::Statement &row, const QString &prefix) const {
    const RowReader r(row, actualTableName(), prefix);
    TransactionDB t;
    t.uuid = r.text("uuid");
    t.orderId = r.text("order_id");
    t.createdAt = r.dateTime("created_at");
    t.finishedAt = r.dateTimeOrNull("finished_at");
    t.amount = r.integer("amount");
    t.rounding = r.integerOrNull("rounding");
    t.discount = r.integerOrNull("discount");
    t.surcharge = r.integerOrNull("surcharge");
    // The stored number is a position, not the member's C++ value: index 1 gives the second
    // declared member.
    t.method = r.enumeration<PaymentMethod>("method");
    t.status = r.enumeration<TransactionStatus>("status");
    t.tradeFee = r.integerOrNull("trade_fee");
    t.eftposReceipt = r.textOrNull("eftpos_receipt");
    t.refundAmount = r.integerOrNull("refund_amount");
    t.refundUuid = r.textOrNull("refund_uuid");
    t.currency = r.enumeration<Currency>("currency");
    return t;
}
