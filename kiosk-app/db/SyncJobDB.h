/*
 * Holds a sync_jobs row in memory as typed fields, with visit() presenting them one by one to
 * generic code. Only syncedTimes is optional; a default-made record is a pending create job for an
 * order.
 */
#pragma once

#include "db/FieldText.h"
#include "models/OrderEnums.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// One row of "sync_jobs": a change waiting to reach the backend.
struct SyncJobDB {
    QString uuid;
    SyncJobType type = SyncJobType::ORDER;
    SyncJobAction action = SyncJobAction::CREATE;
    SyncJobStatus status = SyncJobStatus::PENDING;
    QString payload;
    QDateTime createdAt;
    std::optional<qint64> syncedTimes;

    // Passes field names, not column names: createdAt here, created_at in the table. A new field
    // must be added by hand, whereas the defaulted operator== picks it up by itself.
    template<typename V>
    void visit(V &&v) const {
        v("uuid", uuid);
        v("type", type);
        v("action", action);
        v("status", status);
        v("payload", payload);
        v("createdAt", createdAt);
        v("syncedTimes", syncedTimes);
    }

    bool operator==(const SyncJobDB &) const = default;
    [[nodiscard]] QString toString() const { return recordText(*this, "SyncJobDB"); }
    [[nodiscard]] QJsonObject toJson() const { return recordJson(*this); }
};

inline size_t qHash(const SyncJobDB &r, size_t seed = 0) {
    return recordHash(r, seed);
}
