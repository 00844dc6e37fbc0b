#pragma once

#include "db/SyncJobDB.h"
#include "db/TableInfo.h"

namespace SQLite {
class Statement;
}

// Table "sync_jobs": changes made offline, queued for the backend.
class SyncJobs : public TableInfo {
public:
    SyncJobs();
    // The current result row as a record; columns by name, optionally behind "prefix.".
    [[nodiscard]] SyncJobDB map(const SQLite::Statement &row, const QString &prefix = {}) const;
};
