/*
 * Declares the sync_jobs columns and builds a SyncJobDB from a result row. The names given to the
 * constructor and those read in map() must agree, and so must nullability: synced_times is the one
 * nullable column and the one read with an OrNull call.
 */
#include "db/SyncJobs.h"

#include "db/RowReader.h"

using namespace Qt::StringLiterals;
using K = ColumnKind;

SyncJobs::SyncJobs()
    : TableInfo(u"sync_jobs"_s,
                {
                    {u"uuid"_s, K::Text, false, 36, 36},
                    {u"type"_s, K::Enum},
                    {u"action"_s, K::Enum},
                    {u"status"_s, K::Enum},
                    {u"payload"_s, K::Text},
                    {u"created_at"_s, K::DateTime},
                    {u"synced_times"_s, K::Integer, true},
                },
                u"uuid"_s) {}

// The enumerations are stored as positions in declaration order, so reordering their members
// changes what existing rows mean.
SyncJobDB SyncJobs::map(const SQLite::Statement &row, const QString &prefix) const {
    const RowReader r(row, actualTableName(), prefix);
    SyncJobDB j;
    j.uuid = r.text("uuid");
    j.type = r.enumeration<SyncJobType>("type");
    j.action = r.enumeration<SyncJobAction>("action");
    j.status = r.enumeration<SyncJobStatus>("status");
    j.payload = r.text("payload");
    j.createdAt = r.dateTime("created_at");
    j.syncedTimes = r.integerOrNull("synced_times");
    return j;
}
