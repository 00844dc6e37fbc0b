#pragma once

#include "models/DeliveryDetail.h"
#include "models/OrderEnums.h"
#include "models/OrderItem.h"
#include "models/TakeAwayDetail.h"
#include "models/Transaction.h"
#include "utils/json/JsonReader.h"
#include "utils/json/OrderedJson.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One order as the backend, the database, the sync queue and the station know it. Money in cents.
struct Order {
    QString uuid;
    QString storeId;
    OrderType type = OrderType::DINEIN;
    QDateTime createdAt;
    qint64 amount = 0;
    qint64 subtotal = 0;
    int orderNumber = 0;
    PaymentStatus paymentStatus = PaymentStatus::UNPAID;
    qint64 gstAmount = 0;
    QList<OrderItem> items;
    std::optional<QString> clientNote;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<int> numOfPeople;
    std::optional<QString> tableCode;
    std::optional<QString> tableId;
    std::optional<DeliveryDetail> deliveryDetail;
    std::optional<TakeAwayDetail> takeAwayDetail;
    QList<Transaction> transactions;
    std::optional<OrderStatus> status;
    std::optional<qint64> refundableAmount;
    std::optional<qint64> amountPaid;
    std::optional<bool> syncFailed;

    // The order object of backend replies and of the station's (normalised) order reply.
    static Order fromApiJson(const JsonReader &r);
    // Field map: every field under its own name, in declaration order.
    [[nodiscard]] OrderedJson toJson() const;
    // The offline-sync document. Throws std::logic_error without a status or when a line cannot
    // be synced (no options, too few unit identifiers).
    [[nodiscard]] OrderedJson toSyncJson() const;

    // The first successful transaction.
    [[nodiscard]] std::optional<Transaction> getPaymentMethod() const;
    // The method name printed on receipts; "UNKNOWN" without a successful transaction.
    [[nodiscard]] QString getPaymentMethodName() const;
    // Whether any transaction is pay-on-delivery.
    [[nodiscard]] bool isPOD() const;
    // "K" and the order number.
    [[nodiscard]] QString identifyOrderNumber() const;
    [[nodiscard]] int itemQuantity() const;
};
