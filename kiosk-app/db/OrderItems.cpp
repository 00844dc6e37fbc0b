/*
 * Describes the columns of "order_items" to TableInfo and turns a result row into an OrderItemDB.
 * The constructor's list and map name the same columns separately, so a change to one has to be
 * made in the other and in the record. RowReader looks columns up by name, so their order in a
 * query does not matter.
 */
#include "db/OrderItems.h"

#include "db/RowReader.h"

using namespace Qt::StringLiterals;
using K = ColumnKind;

// The flag true marks the columns that map reads with an ...OrNull reader. 36 is the length of a
// uuid written without braces, as toOrderItemCompanion creates it.
OrderItems::OrderItems()
    : TableInfo(u"order_items"_s,
                {
                    {u"uuid"_s, K::Text, false, 36, 36},
                    {u"order_id"_s, K::Text, false, 36, 36},
                    {u"modified_event_id"_s, K::Text, true},
                    {u"product_id"_s, K::Text, false, 36, 36},
                    {u"quantity"_s, K::Integer},
                    {u"unit_price"_s, K::Integer},
                    {u"product"_s, K::Text},
                    {u"pager_num"_s, K::Text, true},
                    {u"note"_s, K::Text, true},
                    {u"options"_s, K::Text, true},
                    {u"measured_value"_s, K::Real, true},
                    {u"print_zone"_s, K::Text, true},
                    {u"status"_s, K::Enum, true},
                    {u"discount"_s, K::Integer},
                    {u"amount_paid_in_split_payment"_s, K::Integer},
                    {u"quantity_paid_in_split_payment"_s, K::Integer},
                    {u"same_item"_s, K::Text, true},
                },
                u"uuid"_s) {}

// With the prefix "i" the uuid is looked up as "i.uuid". A nullable column still has to be in the
// result, as a missing one throws.
OrderItemDB OrderItems::map(const SQLite::Statement &row, const QString &prefix) const {
    const RowReader r(row, actualTableName(), prefix);
    OrderItemDB i;
    i.uuid = r.text("uuid");
    i.orderId = r.text("order_id");
    i.modifiedEventId = r.textOrNull("modified_event_id");
    i.productId = r.text("product_id");
    i.quantity = r.integer("quantity");
    i.unitPrice = r.integer("unit_price");
    i.product = r.text("product");
    i.pagerNum = r.textOrNull("pager_num");
    i.note = r.textOrNull("note");
    i.options = r.textOrNull("options");
    i.measuredValue = r.realOrNull("measured_value");
    i.printZone = r.textOrNull("print_zone");
    i.status = r.enumerationOrNull<OrderItemStatus>("status");
    i.discount = r.integer("discount");
    i.amountPaidInSplitPayment = r.integer("amount_paid_in_split_payment");
    i.quantityPaidInSplitPayment = r.integer("quantity_paid_in_split_payment");
    i.sameItem = r.textOrNull("same_item");
    return i;
}
