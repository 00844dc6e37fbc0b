/*
 * Declares the columns of the order line table and turns a result row into a DunmereOrderItemDB.
 * The constructor's column list and map describe the same columns, so a renamed column or a
 * changed nullability has to be altered in both places.
 */
#include "db/DunmereOrderItems.h"

#include "db/RowReader.h"

using namespace Qt::StringLiterals;
using K = ColumnKind;

// A third value of true marks a column nullable. For example, product_sku_id is defined as
// "product_sku_id" TEXT NULL and may be omitted on insert, while quantity becomes "quantity"
// INTEGER NOT NULL and must be given.
DunmereOrderItems::DunmereOrderItems()
    : TableInfo(u"dunmere_order_items"_s,
                {
                    {u"order_id"_s, K::Text},
                    {u"item_id"_s, K::Text},
                    {u"product_id"_s, K::Text},
                    {u"product_name"_s, K::Text},
                    {u"product_image_list"_s, K::Text, true},
                    {u"product_sku_id"_s, K::Text, true},
                    {u"product_sku_name"_s, K::Text},
                    {u"original_price"_s, K::Integer},
                    {u"sale_price"_s, K::Integer},
                    {u"quantity"_s, K::Integer},
                    {u"original_amount"_s, K::Integer},
                    {u"sale_amount"_s, K::Integer},
                    {u"available_quantity"_s, K::Integer},
                },
                u"order_id"_s) {}

// Columns declared nullable are read with textOrNull into optional members, the others with the
// plain readers.
DunmereOrderItemDB DunmereOrderItems::map(const SQLite::Statement &row, const QString &prefix) const {
    const RowReader r(row, actualTableName(), prefix);
    DunmereOrderItemDB i;
    i.order_id = r.text("order_id");
    i.item_id = r.text("item_id");
    i.product_id = r.text("product_id");
    i.product_name = r.text("product_name");
    i.product_image_list = r.textOrNull("product_image_list");
    i.product_sku_id = r.textOrNull("product_sku_id");
    i.product_sku_name = r.text("product_sku_name");
    i.original_price = r.integer("original_price");
    i.sale_price = r.integer("sale_price");
    i.quantity = r.integer("quantity");
    i.original_amount = r.integer("original_amount");
    i.sale_amount = r.integer("sale_amount");
    i.available_quantity = r.integer("available_quantity");
    return i;
}
