/*
 * Holds one order row in memory and derives its text, JSON and hash from a single field list.
 * DunmereOrders::map fills the record from a result row; visit then hands the fields to a builder
 * on behalf of toString, toJson and qHash. Equality compares the members directly and does not go
 * through visit.
 */
#pragma once

#include "db/FieldText.h"
#include "models/OrderEnums.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// One row of "dunmere_orders" (member-platform orders). Part of the schema; the kiosk never
// writes or reads these rows.
struct DunmereOrderDB {
    QString uuid;
    QString order_id;
    std::optional<QString> external_id;
    DunmereOrderType type = DunmereOrderType::ORDER_TYPE_ONLINE_SHOPPING;
    FEStatus collected = FEStatus::COLLECTED;
    OrderSource source = OrderSource::ORDER_SOURCE_GUEST_APP;
    QString user_id;
    qint64 serial_number = 0;
    QString merchant_id;
    QString shop_id;
    std::optional<QString> shop_name;
    qint64 sale_amount = 0;
    qint64 actual_amount = 0;
    std::optional<QString> description;
    DunmereOrderStatus status = DunmereOrderStatus::ORDER_STATUS_UNPAID;
    std::optional<QString> card_brand;
    std::optional<QString> card_number;
    QDateTime created_time;
    QDateTime lastmod_time;
    std::optional<QDateTime> paid_time;
    std::optional<QDateTime> closed_time;
    qint64 orderNumber = 0;

    // A field added to the struct must be listed here as well: equality picks it up by itself, but
    // the text, JSON and hash would miss it. The forwarding reference passes the caller's own
    // builder, not a copy, so what it collects is still there afterwards.
    template<typename V>
    void visit(V &&v) const {
        v("uuid", uuid);
        v("order_id", order_id);
        v("external_id", external_id);
        v("type", type);
        v("collected", collected);
        v("source", source);
        v("user_id", user_id);
        v("serial_number", serial_number);
        v("merchant_id", merchant_id);
        v("shop_id", shop_id);
        v("shop_name", shop_name);
        v("sale_amount", sale_amount);
        v("actual_amount", actual_amount);
        v("description", description);
        v("status", status);
        v("card_brand", card_brand);
        v("card_number", card_number);
        v("created_time", created_time);
        v("lastmod_time", lastmod_time);
        v("paid_time", paid_time);
        v("closed_time", closed_time);
        // The key is spelled differently from the column, which is order_number.
        v("orderNumber", orderNumber);
    }

    bool operator==(const DunmereOrderDB &) const = default;
    [[nodiscard]] QString toString() const { return recordText(*this, "DunmereOrderDB"); }
    // An empty optional stays in the object as JSON null instead of being left out.
    [[nodiscard]] QJsonObject toJson() const { return recordJson(*this); }
};

inline size_t qHash(const DunmereOrderDB &r, size_t seed = 0) {
    return recordHash(r, seed);
}
