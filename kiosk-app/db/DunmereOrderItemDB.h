/*
 * Carries one order line between the table mapping and its text, JSON and hash forms.
 * DunmereOrderItems::map fills it, and visit feeds the fields to whichever builder is at work, so
 * the three forms share one field list and its order.
 */
#pragma once

#include "db/FieldText.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// One row of "dunmere_order_items" (one line per member-platform order). Part of the schema only.
struct DunmereOrderItemDB {
    QString order_id;
    QString item_id;
    QString product_id;
    QString product_name;
    std::optional<QString> product_image_list;
    std::optional<QString> product_sku_id;
    QString product_sku_name;
    qint64 original_price = 0;
    qint64 sale_price = 0;
    qint64 quantity = 0;
    qint64 original_amount = 0;
    qint64 sale_amount = 0;
    qint64 available_quantity = 0;

    // The names given here match the column names in DunmereOrderItems, so JSON keys and columns
    // agree for this record.
    template<typename V>
    void visit(V &&v) const {
        v("order_id", order_id);
        v("item_id", item_id);
        v("product_id", product_id);
        v("product_name", product_name);
        v("product_image_list", product_image_list);
        v("product_sku_id", product_sku_id);
        v("product_sku_name", product_sku_name);
        v("original_price", original_price);
        v("sale_price", sale_price);
        v("quantity", quantity);
        v("original_amount", original_amount);
        v("sale_amount", sale_amount);
        v("available_quantity", available_quantity);
    }

    bool operator==(const DunmereOrderItemDB &) const = default;
    [[nodiscard]] QString toString() const { return recordText(*this, "DunmereOrderItemDB"); }
    [[nodiscard]] QJsonObject toJson() const { return recordJson(*this); }
};

// Hashes the text form, where an empty product_sku_id and one holding the text "null" look the
// same; they collide, and operator== tells them apart.
inline size_t qHash(const DunmereOrderItemDB &r, size_t seed = 0) {
    return recordHash(r, seed);
}
