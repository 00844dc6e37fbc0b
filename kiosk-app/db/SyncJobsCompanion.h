/*
 * Carries the columns for a full or partial write to sync_jobs; a default-made set has every
 * column absent. visit() gives each column's SQL name, field name and Value, so the stored and
 * in-memory spellings stay side by side.
 */
#pragma once

#include "db/CompanionForms.h"
#include "db/Value.h"
#include "models/OrderEnums.h"

#include <QDateTime>
#include <QString>

// A value set for "sync_jobs": each column absent, present, or present and NULL.
struct SyncJobsCompanion {
    Value<QString> uuid;
    Value<SyncJobType> type;
    Value<SyncJobAction> action;
    Value<SyncJobStatus> status;
    Value<QString> payload;
    Value<QDateTime> createdAt;
    Value<qint64> syncedTimes;
    Value<qint64> rowid; // never set by the kiosk

    // rowid is left out, so code that goes through visit() never sees it, though operator== still
    // compares it.
    template<typename V>
    void visit(V &&v) const {
        v("uuid", "uuid", uuid);
        v("type", "type", type);
        v("action", "action", action);
        v("status", "status", status);
        v("payload", "payload", payload);
        v("created_at", "createdAt", createdAt);
        v("synced_times", "syncedTimes", syncedTimes);
    }

    bool operator==(const SyncJobsCompanion &) const = default;
    [[nodiscard]] QString toString() const { return companionText(*this, "SyncJobsCompanion"); }
};
