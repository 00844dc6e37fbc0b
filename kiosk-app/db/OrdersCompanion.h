/*
 * Gathers the column values of one order, with "absent" kept apart from "present and NULL". The
 * insert function starts a set from the values a new order must have, and single members can still
 * be assigned afterwards. The visit method passes each value on with its column name and member
 * name, leaving rowid out, while equality compares the members directly, rowid included.
 */
#pragma once

#include "db/CompanionForms.h"
#include "db/Value.h"
#include "models/OrderEnums.h"

#include <QDateTime>
#include <QString>

// A value set for "orders": each column absent, present, or present and NULL.
struct OrdersCompanion {
    Value<QString> uuid;
    Value<qint64> orderNumber;
    Value<OrderType> type;
    Value<QDateTime> createdAt;
    Value<qint64> amount;
    // No parameter of insert sets this, so it is absent until assigned.
    Value<qint64> amountPaid;
    Value<qint64> refundableAmount;
    Value<qint64> subtotal;
    Value<PaymentStatus> paymentStatus;
    Value<qint64> gstAmount;
    Value<OrderStatus> status;
    Value<QString> storeId;
    Value<qint64> deliveryFee;
    // JSON object text, the form that fromDB parses back into a DeliveryDetail.
    Value<QString> deliveryDetail;
    Value<QString> takeAwayDetail;
    // toOrdersCompanion puts a single space here for a missing or blank note, so the column is
    // present either way.
    Value<QString> clientNote;
    Value<qint64> numOfPeople;
    Value<QString> tableCode;
    Value<qint64> surcharge;
    Value<qint64> customDiscount;
    Value<qint64> totalTradeFee;
    Value<QString> shortUrl;
    Value<QString> source;
    // Absent, NULL and false are three different contents here, while an Order built by fromDB
    // only tells true from false.
    Value<bool> syncFailed;
    Value<QString> tableId;
    Value<qint64> rowid; // never set by the kiosk

    // The insert form: the required values given, refundableAmount 0, the optional entries as passed.
    static OrdersCompanion insert(QString uuid, qint64 orderNumber, OrderType type, QDateTime createdAt,
                                  qint64 amount, qint64 subtotal, PaymentStatus paymentStatus,
                                  qint64 gstAmount, OrderStatus status, QString storeId,
                                  Value<QString> clientNote = {}, Value<qint64> numOfPeople = {},
                                  Value<QString> deliveryDetail = {}, Value<QString> takeAwayDetail = {},
                                  Value<QString> tableCode = {}, Value<bool> syncFailed = {},
                                  Value<QString> tableId = {});

    // A member added above but not here would still count in operator==, yet no visitor would see
    // it. Both names are passed because they differ for many columns, as "gst_amount" and
    // "gstAmount" do.
    template<typename V>
    void visit(V &&v) const {
        v("uuid", "uuid", uuid);
        v("order_number", "orderNumber", orderNumber);
        v("type", "type", type);
        v("created_at", "createdAt", createdAt);
        v("amount", "amount", amount);
        v("amount_paid", "amountPaid", amountPaid);
        v("refundable_amount", "refundableAmount", refundableAmount);
        v("subtotal", "subtotal", subtotal);
        v("payment_status", "paymentStatus", paymentStatus);
        v("gst_amount", "gstAmount", gstAmount);
        v("status", "status", status);
        v("store_id", "storeId", storeId);
        v("delivery_fee", "deliveryFee", deliveryFee);
        v("delivery_detail", "deliveryDetail", deliveryDetail);
        v("take_away_detail", "takeAwayDetail", takeAwayDetail);
        v("client_note", "clientNote", clientNote);
        v("num_of_people", "numOfPeople", numOfPeople);
        v("table_code", "tableCode", tableCode);
        v("surcharge", "surcharge", surcharge);
        v("custom_discount", "customDiscount", customDiscount);
        v("total_trade_fee", "totalTradeFee", totalTradeFee);
        v("short_url", "shortUrl", shortUrl);
        v("source", "source", source);
        v("sync_failed", "syncFailed", syncFailed);
        v("table_id", "tableId", tableId);
    }

    bool operator==(const OrdersCompanion &) const = default;
    [[nodiscard]] QString toString() const { return companionText(*this, "OrdersCompanion"); }
};
