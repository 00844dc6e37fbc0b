/*
 * Gathers the column values of one order line, as toOrderItemCompanion fills them in. A Value
 * keeps "not given" apart from "given as NULL", which the std::optional members of OrderItemDB
 * cannot do. The visit method pairs each value with its names and leaves rowid out.
 */
#pragma once

#include "db/CompanionForms.h"
#include "db/Value.h"
#include "models/OrderEnums.h"

#include <QString>

// A value set for "order_items": each column absent, present, or present and NULL.
struct OrderItemsCompanion {
    Value<QString> uuid;
    Value<QString> orderId;
    // toOrderItemCompanion leaves this one absent.
    Value<QString> modifiedEventId;
    Value<QString> productId;
    Value<qint64> quantity;
    Value<qint64> unitPrice;
    Value<QString> product;
    Value<QString> pagerNum;
    Value<QString> note;
    Value<QString> options;
    Value<double> measuredValue;
    Value<QString> printZone;
    Value<OrderItemStatus> status;
    Value<qint64> discount;
    Value<qint64> amountPaidInSplitPayment;
    Value<qint64> quantityPaidInSplitPayment;
    Value<QString> sameItem;
    Value<qint64> rowid; // never set by the kiosk

    // The column name comes first and the member name second; mixing them up shows only where they
    // differ, as in "order_id" and "orderId".
    template<typename V>
    void visit(V &&v) const {
        v("uuid", "uuid", uuid);
        v("order_id", "orderId", orderId);
        v("modified_event_id", "modifiedEventId", modifiedEventId);
        v("product_id", "productId", productId);
        v("quantity", "quantity", quantity);
        v("unit_price", "unitPrice", unitPrice);
        v("product", "product", product);
        v("pager_num", "pagerNum", pagerNum);
        v("note", "note", note);
        v("options", "options", options);
        v("measured_value", "measuredValue", measuredValue);
        v("print_zone", "printZone", printZone);
        v("status", "status", status);
        v("discount", "discount", discount);
        v("amount_paid_in_split_payment", "amountPaidInSplitPayment", amountPaidInSplitPayment);
        v("quantity_paid_in_split_payment", "quantityPaidInSplitPayment", quantityPaidInSplitPayment);
        v("same_item", "sameItem", sameItem);
    }

    // Compares rowid as well, although visit skips it.
    bool operator==(const OrderItemsCompanion &) const = default;
    [[nodiscard]] QString toString() const { return companionText(*this, "OrderItemsCompanion"); }
};
