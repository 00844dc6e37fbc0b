/*
 * Carries one order row in memory from Orders::map, which fills it, to fromDB, which turns it into
 * an Order. Columns that may be NULL are std::optional, so a stored 0 or empty text stays apart
 * from NULL. The visit method hands the fields by name to a visitor, while equality compares the
 * members directly.
 */
#pragma once

#include "db/FieldText.h"
#include "models/OrderEnums.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// One row of "orders", field by field in column order.
struct OrderDB {
    QString uuid;
    qint64 orderNumber = 0;
    OrderType type = OrderType::DINEIN;
    QDateTime createdAt;
    qint64 amount = 0;
    std::optional<qint64> amountPaid;
    qint64 refundableAmount = 0;
    qint64 subtotal = 0;
    PaymentStatus paymentStatus = PaymentStatus::UNPAID;
    qint64 gstAmount = 0;
    OrderStatus status = OrderStatus::PENDING;
    QString storeId;
    std::optional<qint64> deliveryFee;
    // JSON object text, kept unparsed here; fromDB parses it and fails with a DatabaseError when
    // it is malformed.
    std::optional<QString> deliveryDetail;
    std::optional<QString> takeAwayDetail;
    std::optional<QString> clientNote;
    std::optional<qint64> numOfPeople;
    std::optional<QString> tableCode;
    std::optional<qint64> surcharge;
    std::optional<qint64> customDiscount;
    std::optional<qint64> totalTradeFee;
    std::optional<QString> shortUrl;
    std::optional<QString> source;
    // NULL is a third state here; fromDB folds it into false.
    std::optional<bool> syncFailed;
    std::optional<QString> tableId;

    // List a new member here by hand: the defaulted operator== takes it in by itself, but a
    // visitor sees only what is named below.
    template<typename V>
    void visit(V &&v) const {
        v("uuid", uuid);
        v("orderNumber", orderNumber);
        v("type", type);
        v("createdAt", createdAt);
        v("amount", amount);
        v("amountPaid", amountPaid);
        v("refundableAmount", refundableAmount);
        v("subtotal", subtotal);
        v("paymentStatus", paymentStatus);
        v("gstAmount", gstAmount);
        v("status", status);
        v("storeId", storeId);
        v("deliveryFee", deliveryFee);
        v("deliveryDetail", deliveryDetail);
        v("takeAwayDetail", takeAwayDetail);
        v("clientNote", clientNote);
        v("numOfPeople", numOfPeople);
        v("tableCode", tableCode);
        v("surcharge", surcharge);
        v("customDiscount", customDiscount);
        v("totalTradeFee", totalTradeFee);
        v("shortUrl", shortUrl);
        v("source", source);
        v("syncFailed", syncFailed);
        v("tableId", tableId);
    }

    bool operator==(const OrderDB &) const = default;
    [[nodiscard]] QString toString() const { return recordText(*this, "OrderDB"); }
    [[nodiscard]] QJsonObject toJson() const { return recordJson(*this); }
};

// QHash finds this through argument-dependent lookup; records that compare equal have to hash
// alike.
inline size_t qHash(const OrderDB &r, size_t seed = 0) {
    return recordHash(r, seed);
}
