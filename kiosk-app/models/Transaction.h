#pragma once

#include "models/OrderEnums.h"
#include "utils/json/JsonReader.h"
#include "utils/json/OrderedJson.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One payment attempt on an order. Money in cents.
struct Transaction {
    std::optional<QString> uuid;
    std::optional<qint64> amount;
    std::optional<qint64> rounding;
    std::optional<qint64> discount;
    std::optional<qint64> surcharge;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> finishedAt;
    std::optional<TransactionStatus> status;
    std::optional<qint64> tradeFee;
    std::optional<PaymentMethod> method;
    std::optional<QString> order; // the order's uuid
    std::optional<QString> type;
    std::optional<QString> eftposReceipt;

    // Backend form (order replies, polled transaction replies).
    static Transaction fromJson(const JsonReader &r);
    // Field map: every field under its own name, date-times as local ISO-8601 text.
    [[nodiscard]] OrderedJson toJson() const;
    // Payload of the transaction's offline-sync job.
    [[nodiscard]] OrderedJson toSyncJson() const;
};
