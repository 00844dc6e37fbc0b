/*
 * Carries the columns of one insert or update of transactions. Absent and NULL differ: an update
 * with discount absent keeps the stored discount, while Value::null() clears it. visit() hands
 * over absent entries as well, so testing present() is left to the visitor.
 */
#pragma once

#include "db/CompanionForms.h"
#include "db/Value.h"
#include "models/OrderEnums.h"

#include <QDateTime>
#include <QString>

// A value set for "transactions": each column absent, present, or present and NULL.
struct TransactionsCompanion {
    Value<QString> uuid;
    Value<QString> orderId;
    Value<QDateTime> createdAt;
    Value<QDateTime> finishedAt;
    Value<qint64> amount;
    Value<qint64> rounding;
    Value<qint64> discount;
    Value<qint64> surcharge;
    Value<PaymentMethod> method;
    Value<TransactionStatus> status;
    Value<qint64> tradeFee;
    Value<QString> eftposReceipt;
    Value<qint64> refundAmount;
    Value<QString> refundUuid;
    Value<Currency> currency;
    // Not passed on by visit(), yet still part of operator==.
    Value<qint64> rowid; // never set by the kiosk

    // The first name has to match a column declared in Transactions, since TableInfo looks columns
    // up by that exact text; the second is the field name that TransactionDB uses for the same
    // value.
    template<typename V>
    void visit(V &&v) const {
        v("uuid", "uuid", uuid);
        v("order_id", "orderId", orderId);
        v("created_at", "createdAt", createdAt);
        v("finished_at", "finishedAt", finishedAt);
        v("amount", "amount", amount);
        v("rounding", "rounding", rounding);
        v("discount", "discount", discount);
        v("surcharge", "surcharge", surcharge);
        v("method", "method", method);
        v("status", "status", status);
        v("trade_fee", "tradeFee", tradeFee);
        v("eftpos_receipt", "eftposReceipt", eftposReceipt);
        v("refund_amount", "refundAmount", refundAmount);
        v("refund_uuid", "refundUuid", refundUuid);
        v("currency", "currency", currency);
    }

    bool operator==(const TransactionsCompanion &) const = default;
    [[nodiscard]] QString toString() const { return companionText(*this, "TransactionsCompanion"); }
};
