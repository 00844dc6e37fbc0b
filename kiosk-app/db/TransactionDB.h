/*
 * Holds a transactions row in memory as typed fields, where std::optional marks the columns that
 * may be NULL. That keeps a missing rounding or discount apart from a stored 0. Equality compares
 * every field, while the text, JSON and hash helpers are handed the whole record.
 */
#pragma once

#include "db/FieldText.h"
#include "models/OrderEnums.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// One row of "transactions", field by field in column order.
struct TransactionDB {
    QString uuid;
    QString orderId;
    QDateTime createdAt;
    std::optional<QDateTime> finishedAt;
    // Plain rather than optional because a row without an amount cannot be read; 0 stands only
    // until a value is assigned.
    qint64 amount = 0;
    std::optional<qint64> rounding;
    std::optional<qint64> discount;
    std::optional<qint64> surcharge;
    PaymentMethod method = PaymentMethod::CASH;
    TransactionStatus status = TransactionStatus::INITIATED;
    std::optional<qint64> tradeFee;
    std::optional<QString> eftposReceipt;
    std::optional<qint64> refundAmount;
    std::optional<QString> refundUuid;
    Currency currency = Currency::AUD;

    // Follows the order of the fields and passes field names, such as orderId, not the column name
    // order_id. A new field has to be added here too, or visitors miss it.
    template<typename V>
    void visit(V &&v) const {
        v("uuid", uuid);
        v("orderId", orderId);
        v("createdAt", createdAt);
        v("finishedAt", finishedAt);
        v("amount", amount);
        v("rounding", rounding);
        v("discount", discount);
        v("surcharge", surcharge);
        v("method", method);
        v("status", status);
        v("tradeFee", tradeFee);
        v("eftposReceipt", eftposReceipt);
        v("refundAmount", refundAmount);
        v("refundUuid", refundUuid);
        v("currency", currency);
    }

    bool operator==(const TransactionDB &) const = default;
    [[nodiscard]] QString toString() const { return recordText(*this, "TransactionDB"); }
    [[nodiscard]] QJsonObject toJson() const { return recordJson(*this); }
};

// Lets records serve as QHash keys and QSet members, together with operator==.
inline size_t qHash(const TransactionDB &r, size_t seed = 0) {
    return recordHash(r, seed);
}
