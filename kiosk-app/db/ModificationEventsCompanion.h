#pragma once

#include "db/CompanionForms.h"
#include "db/Value.h"

#include <QDateTime>
#include <QString>

// A value set for "modification_events": each column absent, present, or present and NULL.
struct ModificationEventsCompanion {
    Value<QString> uuid;
    Value<QString> device;
    Value<QString> orderId;
    Value<QDateTime> createdAt;
    Value<QString> operator_; // column "operator"
    Value<QString> modifiedItems;
    Value<bool> needSync;
    Value<qint64> rowid; // never set by the kiosk

    template<typename V>
    void visit(V &&v) const {
        v("uuid", "uuid", uuid);
        v("device", "device", device);
        v("order_id", "orderId", orderId);
        v("created_at", "createdAt", createdAt);
        v("operator", "operator", operator_);
        v("modified_items", "modifiedItems", modifiedItems);
        v("need_sync", "needSync", needSync);
    }

    bool operator==(const ModificationEventsCompanion &) const = default;
    [[nodiscard]] QString toString() const { return companionText(*this, "ModificationEventsCompanion"); }
};
