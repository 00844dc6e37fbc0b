/*
 * Declares the columns of the order table and turns a result row into a DunmereOrderDB. The
 * constructor fixes each column's kind, nullability and length limits; map then picks the reader
 * that fits each of them, so both have to change together. Enumerations are stored as integers and
 * come back as their own enum types.
 */
#include "db/DunmereOrders.h"

#include "db/RowReader.h"

using namespace Qt::StringLiterals;
using K = ColumnKind;

// The two 36s are the minimum and maximum length, so uuid must have exactly 36 UTF-16 units, the
// length of a hyphenated UUID. That limit does not appear in the column's SQL definition. The Enum
// columns are NOT NULL but not counted as required on insert, so leaving one out is refused by
// SQLite, not by the check before the write.
DunmereOrders::DunmereOrders()
    : TableInfo(u"dunmere_orders"_s,
                {
                    {u"uuid"_s, K::Text, false, 36, 36},
                    {u"order_id"_s, K::Text},
                    {u"external_id"_s, K::Text, true},
                    {u"type"_s, K::Enum},
                    {u"collected"_s, K::Enum},
                    {u"source"_s, K::Enum},
                    {u"user_id"_s, K::Text},
                    {u"serial_number"_s, K::Integer},
                    {u"merchant_id"_s, K::Text},
                    {u"shop_id"_s, K::Text},
                    {u"shop_name"_s, K::Text, true},
                    {u"sale_amount"_s, K::Integer},
                    {u"actual_amount"_s, K::Integer},
                    {u"description"_s, K::Text, true},
                    {u"status"_s, K::Enum},
                    {u"card_brand"_s, K::Text, true},
                    {u"card_number"_s, K::Text, true},
                    {u"created_time"_s, K::DateTime},
                    {u"lastmod_time"_s, K::DateTime},
                    {u"paid_time"_s, K::DateTime, true},
                    {u"closed_time"_s, K::DateTime, true},
                    {u"order_number"_s, K::Integer},
                },
                u"order_id"_s) {}

// The template argument of each enumeration call must be the type of the member it fills, as the
// stored integer does not say which enum it belongs to.
DunmereOrderDB DunmereOrders::map(const SQLite::Statement &row, const QString &prefix) const {
    const RowReader r(row, actualTableName(), prefix);
    DunmereOrderDB o;
    o.uuid = r.text("uuid");
    o.order_id = r.text("order_id");
    o.external_id = r.textOrNull("external_id");
    o.type = r.enumeration<DunmereOrderType>("type");
    o.collected = r.enumeration<FEStatus>("collected");
    o.source = r.enumeration<OrderSource>("source");
    o.user_id = r.text("user_id");
    o.serial_number = r.integer("serial_number");
    o.merchant_id = r.text("merchant_id");
    o.shop_id = r.text("shop_id");
    o.shop_name = r.textOrNull("shop_name");
    o.sale_amount = r.integer("sale_amount");
    o.actual_amount = r.integer("actual_amount");
    o.description = r.textOrNull("description");
    o.status = r.enumeration<DunmereOrderStatus>("status");
    o.card_brand = r.textOrNull("card_brand");
    o.card_number = r.textOrNull("card_number");
    o.created_time = r.dateTime("created_time");
    o.lastmod_time = r.dateTime("lastmod_time");
    o.paid_time = r.dateTimeOrNull("paid_time");
    o.closed_time = r.dateTimeOrNull("closed_time");
    // Reads order_number, the column name; the record's own visit calls the same field
    // orderNumber.
    o.orderNumber = r.integer("order_number");
    return o;
}
