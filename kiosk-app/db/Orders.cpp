/*
 * Describes the columns of "orders" to TableInfo and turns a result row into an OrderDB. Each
 * column is named both in the constructor's list and in map, and the nullable flag in the list has
 * to agree with the reader used in map and with the member type in OrderDB. The JSON columns are
 * passed on as text and parsed later, in fromDB.
 */
#include "db/Orders.h"

#include "db/RowReader.h"

using namespace Qt::StringLiterals;
using K = ColumnKind;

// The two numbers of a text column bound its length. A blank note, which toOrdersCompanion stores
// as one space, just meets the lower bound 1 of "client_note".
Orders::Orders()
    : TableInfo(u"orders"_s,
                {
                    {u"uuid"_s, K::Text, false, 36, 36},
                    {u"order_number"_s, K::Integer},
                    {u"type"_s, K::Enum},
                    {u"created_at"_s, K::DateTime},
                    {u"amount"_s, K::Integer},
                    {u"amount_paid"_s, K::Integer, true},
                    {u"refundable_amount"_s, K::Integer},
                    {u"subtotal"_s, K::Integer},
                    {u"payment_status"_s, K::Enum},
                    {u"gst_amount"_s, K::Integer},
                    {u"status"_s, K::Enum},
                    {u"store_id"_s, K::Text, false, 36, 36},
                    {u"delivery_fee"_s, K::Integer, true},
                    {u"delivery_detail"_s, K::Text, true},
                    {u"take_away_detail"_s, K::Text, true},
                    {u"client_note"_s, K::Text, true, 1, 100},
                    {u"num_of_people"_s, K::Integer, true},
                    {u"table_code"_s, K::Text, true, 1, 20},
                    {u"surcharge"_s, K::Integer, true},
                    {u"custom_discount"_s, K::Integer, true},
                    {u"total_trade_fee"_s, K::Integer, true},
                    {u"short_url"_s, K::Text, true},
                    {u"source"_s, K::Text, true},
                    {u"sync_failed"_s, K::Bool, true},
                    {u"table_id"_s, K::Text, true},
                },
                u"uuid"_s) {}

// With the prefix "o" the uuid is looked up as "o.uuid", which lets a joined query carry columns
// of the same name from several tables.
OrderDB Orders::map(const SQLite::Statement &row, const QString &prefix) const {
    const RowReader r(row, actualTableName(), prefix);
    OrderDB o;
    o.uuid = r.text("uuid");
    o.orderNumber = r.integer("order_number");
    o.type = r.enumeration<OrderType>("type");
    // Stored as whole seconds since the epoch, so milliseconds do not survive a round trip.
    o.createdAt = r.dateTime("created_at");
    o.amount = r.integer("amount");
    // NULL stays unset instead of turning into 0.
    o.amountPaid = r.integerOrNull("amount_paid");
    o.refundableAmount = r.integer("refundable_amount");
    o.subtotal = r.integer("subtotal");
    o.paymentStatus = r.enumeration<PaymentStatus>("payment_status");
    o.gstAmount = r.integer("gst_amount");
    o.status = r.enumeration<OrderStatus>("status");
    o.storeId = r.text("store_id");
    o.deliveryFee = r.integerOrNull("delivery_fee");
    o.deliveryDetail = r.textOrNull("delivery_detail");
    o.takeAwayDetail = r.textOrNull("take_away_detail");
    o.clientNote = r.textOrNull("client_note");
    o.numOfPeople = r.integerOrNull("num_of_people");
    o.tableCode = r.textOrNull("table_code");
    o.surcharge = r.integerOrNull("surcharge");
    o.customDiscount = r.integerOrNull("custom_discount");
    o.totalTradeFee = r.integerOrNull("total_trade_fee");
    o.shortUrl = r.textOrNull("short_url");
    o.source = r.textOrNull("source");
    // 0 reads as false, any other integer as true, NULL as unset.
    o.syncFailed = r.boolOrNull("sync_failed");
    o.tableId = r.textOrNull("table_id");
    return o;
}
