/*
 * Carries one order line as stored, from OrderItems::map to fromDB, which builds an OrderItem from
 * it. Product, options and print zone stay raw JSON text here, so a malformed value shows up only
 * at that conversion, not when the row is read.
 */
#pragma once

#include "db/FieldText.h"
#include "models/OrderEnums.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// One row of "order_items", field by field in column order.
struct OrderItemDB {
    QString uuid;
    QString orderId;
    std::optional<QString> modifiedEventId;
    QString productId;
    qint64 quantity = 0;
    qint64 unitPrice = 0;
    QString product;
    std::optional<QString> pagerNum;
    std::optional<QString> note;
    // NULL fits here, but fromDB rejects a line without options.
    std::optional<QString> options;
    std::optional<double> measuredValue;
    std::optional<QString> printZone;
    std::optional<OrderItemStatus> status;
    qint64 discount = 0;
    qint64 amountPaidInSplitPayment = 0;
    qint64 quantityPaidInSplitPayment = 0;
    // Parts joined by "|"; fromDB splits "a|b" into "a" and "b" and turns NULL into an empty list.
    std::optional<QString> sameItem;

    // Visitors get the fields under their member names, not the column names.
    template<typename V>
    void visit(V &&v) const {
        v("uuid", uuid);
        v("orderId", orderId);
        v("modifiedEventId", modifiedEventId);
        v("productId", productId);
        v("quantity", quantity);
        v("unitPrice", unitPrice);
        v("product", product);
        v("pagerNum", pagerNum);
        v("note", note);
        v("options", options);
        v("measuredValue", measuredValue);
        v("printZone", printZone);
        v("status", status);
        v("discount", discount);
        v("amountPaidInSplitPayment", amountPaidInSplitPayment);
        v("quantityPaidInSplitPayment", quantityPaidInSplitPayment);
        v("sameItem", sameItem);
    }

    bool operator==(const OrderItemDB &) const = default;
    [[nodiscard]] QString toString() const { return recordText(*this, "OrderItemDB"); }
    [[nodiscard]] QJsonObject toJson() const { return recordJson(*this); }
};

inline size_t qHash(const OrderItemDB &r, size_t seed = 0) {
    return recordHash(r, seed);
}
