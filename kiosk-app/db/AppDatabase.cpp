/*
 * Keeps orders, their lines, transactions, modification events and queued sync jobs in one SQLite
 * file. The connection opens on first use: connection() prepares the file, sets durable commits
 * and migrates the schema before a query can run. Apart from the raw read in getOrderSummaries(),
 * queries go through prepare(), which caches statements by SQL text, and a short-lived Query that
 * binds, steps and resets them. Writes that belong together run inside transaction(),
 * TransactionScope nests by savepoints, and in offline mode the sync job is queued in the same
 * transaction as the change it reports.
 */
#include "db/AppDatabase.h"

#include "db/DatabaseError.h"
#include "db/DbLogging.h"
#include "db/RowForms.h"
#include "db/RowReader.h"
#include "utils/PrivateFile.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

std::string utf8(const QString &s) {
    return s.toStdString();
}

// Indexes start at 1, as SQLite counts parameters. An empty value binds as NULL, and qint64 is
// cast because it can be a different type from int64_t, which would leave the bind() overloads
// ambiguous.
void bindValue(SQLite::Statement &st, int index, const SqlValue &value) {
    std::visit(
        [&](const auto &v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                st.bind(index);
            else if constexpr (std::is_same_v<T, qint64>)
                st.bind(index, int64_t(v));
            else if constexpr (std::is_same_v<T, double>)
                st.bind(index, v);
            else
                st.bind(index, utf8(v));
        },
        value);
}

// Keeps the order of the list, so the names line up with placeholders() and with parameters
// collected from the same list.
QString columnList(const QList<ColumnValue> &values) {
    QStringList names;
    for (const ColumnValue &v : values)
        names << quoted(v.column);
    return names.join(u", "_s);
}

// For n = 3 this gives "?, ?, ?" and for 0 an empty string, which is why the callers that build an
// IN list test for an empty one first.
QString placeholders(qsizetype n) {
    QStringList marks(n, u"?"_s);
    return marks.join(u", "_s);
}

QString selectAll(const TableInfo &table) {
    return u"SELECT * FROM "_s + quoted(table.actualTableName());
}

// Being noreturn, it lets the value-returning lambda in getOrderSummaries() end in a call to it
// without a return statement.
[[noreturn]] void failReading(const char *table, const char *column, const QString &why) {
    throw DatabaseError(u"cannot read %1.%2: %3"_s.arg(QLatin1String(table), QLatin1String(column), why));
}

} // namespace

// A prepared statement borrowed from the cache; reset when the borrower is done so that no
// half-read statement keeps SQLite busy.
class AppDatabase::Query {
public:
    // Resetting a SQLite statement keeps its old bindings, so params must cover every placeholder
    // or a value from the previous use would be taken again.
    Query(SQLite::Statement &st, const QList<SqlValue> &params)
        : m_st(st) {
        int i = 1;
        try {
            for (const SqlValue &p : params)
                bindValue(m_st, i++, p);
        } catch (const SQLite::Exception &e) {
            // The destructor does not run for a constructor that throws, so the cached statement
            // is reset by hand here.
            m_st.tryReset();
            throw DatabaseError(QString::fromUtf8(e.what()));
        }
    }
    ~Query() { m_st.tryReset(); }
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    bool next() {
        try {
            return m_st.executeStep();
        } catch (const SQLite::Exception &e) {
            throw DatabaseError(QString::fromUtf8(e.what()));
        }
    }
    // For statements that return no rows: SQLiteCpp's exec() throws when a row comes back, so
    // SELECT and RETURNING go through next(). The result is the number of rows changed.
    int exec() {
        try {
            return m_st.exec();
        } catch (const SQLite::Exception &e) {
            throw DatabaseError(QString::fromUtf8(e.what()));
        }
    }
    [[nodiscard]] const SQLite::Statement &row() const { return m_st; }

private:
    SQLite::Statement &m_st;
};

// The depth on entry names the level: 0 opens the real transaction, 1 sets the savepoint nested1,
// 2 sets nested2. The depth is raised after the statement has succeeded, because a constructor
// that throws gets no destructor call to lower it again.
AppDatabase::TransactionScope::TransactionScope(AppDatabase &db)
    : m_db(db)
    , m_level(db.m_transactionDepth) {
    m_db.execute(m_level == 0 ? u"BEGIN"_s : u"SAVEPOINT nested%1"_s.arg(m_level));
    ++m_db.m_transactionDepth;
}

// Undoes the level unless commit() succeeded. It talks to the connection directly, since execute()
// would go through connection(), which throws once the database is closed. Errors are logged
// because this may run while another exception unwinds, and a second one would end the program.
AppDatabase::TransactionScope::~TransactionScope() {
    --m_db.m_transactionDepth;
    if (m_done || !m_db.m_db)
        return;
    try {
        if (m_level == 0) {
            m_db.m_db->exec("ROLLBACK");
        } else {
            // ROLLBACK TO undoes the changes but leaves the savepoint on SQLite's stack; RELEASE
            // then removes it, so the name can be used again at this depth.
            const std::string name = u"nested%1"_s.arg(m_level).toStdString();
            m_db.m_db->exec("ROLLBACK TO " + name);
            m_db.m_db->exec("RELEASE " + name);
        }
    } catch (const std::exception &e) {
        qCWarning(lcDb) << "rollback failed:" << e.what();
    }
}

// A nested level merely merges into the one around it; its changes last once the outermost COMMIT
// succeeds. m_done is set afterwards, so a COMMIT that throws is still followed by the
// destructor's rollback.
void AppDatabase::TransactionScope::commit() {
    m_db.execute(m_level == 0 ? u"COMMIT"_s : u"RELEASE nested%1"_s.arg(m_level));
    m_done = true;
}

// Opens nothing yet, so a bad path shows up at the first query. An empty clock falls back to the
// system's local time.
AppDatabase::AppDatabase(QString filePath, Clock clock)
    : m_filePath(std::move(filePath))
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); })) {}

AppDatabase::~AppDatabase() {
    close();
}

QString AppDatabase::defaultPath() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        return {};
    return QDir(documents).filePath(u"ruzuvuri.sqlite"_s);
}

// The cached statements go first because they were prepared on the connection and must be
// finalized before it closes. No Query may be alive at this point, as it refers to one of them.
// Closing is final: connection() throws from then on instead of reopening the file.
void AppDatabase::close() {
    m_statements.clear();
    m_db.reset();
    m_closed = true;
}

// A failed migration is remembered and reported again on each later call, without another attempt
// by this object. A failed open is not remembered, so the next call retries it.
SQLite::Database &AppDatabase::connection() {
    if (m_closed)
        throw DatabaseError(u"the database is closed"_s);
    if (m_migrationFailure)
        throw DatabaseError(*m_migrationFailure);
    if (!m_db)
        _openConnection();
    return *m_db;
}

void AppDatabase::_openConnection() {
    if (m_filePath.isEmpty())
        throw DatabaseError(u"cannot open the database: no documents folder"_s);
    const QFileInfo info(m_filePath);
    if (!PrivateFile::makeDir(info.absolutePath()))
        throw DatabaseError(u"cannot open the database: cannot create folder %1"_s.arg(info.absolutePath()));
    // Orders carry customer names: the file is the kiosk user's alone. SQLite gives its -wal and
    // -shm files the mode of the database file, so creating that one 0600 covers all three.
    if (!PrivateFile::ensure(m_filePath))
        throw DatabaseError(u"cannot open the database: cannot create %1"_s.arg(m_filePath));
    // These may be left over from an earlier run with wider permissions, which creating the
    // database file with the right mode would not change.
    for (const char *companion : {"-wal", "-shm", "-journal"})
        PrivateFile::tighten(m_filePath + QLatin1String(companion));

    // A file SQLite cannot read is reported and left as it is: it may hold the only copy of the
    // day's orders. The next statement tries again.
    std::unique_ptr<SQLite::Database> db;
    // SQLite reports user_version 0 for a new file, and migration() takes 0 to mean that there is
    // nothing to upgrade.
    int version = 0;
    try {
        db = std::make_unique<SQLite::Database>(utf8(m_filePath),
                                                SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        version = db->execAndGet("PRAGMA user_version;").getInt();
    } catch (const SQLite::Exception &e) {
        throw DatabaseError(
            u"cannot open the database %1: %2"_s.arg(m_filePath, QString::fromUtf8(e.what())));
    }
    // This comes before the migration because SQLite cannot switch to write-ahead logging inside a
    // transaction, and so that the migration's own commit is durable too.
    useDurableCommits(*db);

    try {
        migration(*db, version);
    } catch (const std::exception &e) {
        m_migrationFailure = u"cannot upgrade the database %1 from version %2: %3"_s.arg(m_filePath)
                                 .arg(version)
                                 .arg(QString::fromUtf8(e.what()));
        throw DatabaseError(*m_migrationFailure);
    }
    // Assigned last: after a failure above, m_db is still null and connection() cannot hand out a
    // database that is half set up.
    m_db = std::move(db);
}

// The rollback journal is deleted without syncing its folder, so after a power cut the last
// commit (a paid, printed order) could roll back. Write-ahead logging with synchronous=FULL
// syncs the log at every commit: a commit that returned survives a power cut. Both are checked,
// since SQLite answers a mode it cannot use with the one it kept instead of an error.
void AppDatabase::useDurableCommits(SQLite::Database &db) {
    QString journal;
    int synchronous = -1;
    try {
        journal = QString::fromUtf8(db.execAndGet("PRAGMA journal_mode = WAL;").getText()).toLower();
        db.exec("PRAGMA synchronous = FULL;");
        synchronous = db.execAndGet("PRAGMA synchronous;").getInt();
    } catch (const SQLite::Exception &e) {
        throw DatabaseError(u"cannot open the database %1: cannot set up write-ahead logging: %2"_s.arg(
            m_filePath, QString::fromUtf8(e.what())));
    }
    if (journal != u"wal"_s)
        throw DatabaseError(
            u"cannot open the database %1: write-ahead logging not in effect (journal mode %2)"_s.arg(
                m_filePath, journal));
    // SQLite reports the synchronous level as a number, in which FULL is 2.
    constexpr int kFull = 2;
    if (synchronous != kFull)
        throw DatabaseError(
            u"cannot open the database %1: synchronous=FULL not in effect (%2)"_s.arg(m_filePath)
                .arg(synchronous));
}

// Brings the schema from version "from" to the current one. A file at version 1 takes both upgrade
// steps, one at version 2 just the currency step, and a new file at 0 goes straight to the table
// creation, which already includes the later columns.
void AppDatabase::migration(SQLite::Database &db, int from) {
    if (from == schemaVersion)
        return;
    if (from > schemaVersion) {
        // Written by a newer kiosk: use it as it is rather than lower its version.
        qCWarning(lcDb) << "database version" << from << "is newer than" << schemaVersion
                        << "; left unchanged";
        return;
    }

    // Column 1 of a table_info row is the column's name. A table that does not exist gives no rows
    // instead of an error, so an empty list means that the table is missing.
    const auto columnsOf = [&db](const TableInfo &table) {
        QStringList names;
        SQLite::Statement st(db, utf8(u"PRAGMA table_info(%1);"_s.arg(quoted(table.actualTableName()))));
        while (st.executeStep())
            names << QString::fromUtf8(st.getColumn(1).getText());
        return names;
    };
    // Adds a column to a table that exists and lacks it; a table created below gets it anyway.
    const auto addColumn = [&](const TableInfo &table, const QString &column, const QString &sql) {
        const QStringList existing = columnsOf(table);
        if (!existing.isEmpty() && !existing.contains(column))
            db.exec(utf8(sql));
    };

    // One transaction: a failed step leaves the file as it was, and the next run tries again.
    SQLite::Transaction tx(db);
    if (from != 0) {
        if (from < 2) {
            // This table is created again in the loop below, so createTableSql() has to tolerate a
            // table that exists.
            db.exec(utf8(m_syncJobs.createTableSql()));
            addColumn(m_orders, u"sync_failed"_s, m_orders.addColumnSql(u"sync_failed"_s));
            addColumn(m_orders, u"table_id"_s, m_orders.addColumnSql(u"table_id"_s));
            addColumn(m_orderItems, u"same_item"_s, m_orderItems.addColumnSql(u"same_item"_s));
        }
        if (from < 3) {
            // SQLite accepts a NOT NULL column in ALTER TABLE when it has a default other than
            // NULL; rows already stored read as 1.
            addColumn(m_transactions, u"currency"_s,
                      u"ALTER TABLE transactions ADD COLUMN currency INTEGER NOT NULL DEFAULT 1"_s);
        }
    }
    // Every table the queries need exists afterwards, whatever the older file held.
    for (const TableInfo *table : std::initializer_list<const TableInfo *>{
             &m_orders, &m_orderItems, &m_transactions, &m_syncJobs, &m_dunmereOrderItems,
             &m_modificationEvents, &m_dunmereOrders})
        db.exec(utf8(table->createTableSql()));
    // The version lives in the database file and rolls back with the transaction, so it cannot run
    // ahead of the tables. The number written must match schemaVersion: a lower one would start
    // the migration again at the next open.
    db.exec("PRAGMA user_version = 3;");
    tx.commit();
    if (from != 0)
        qCInfo(lcDb) << "database upgraded from version" << from << "to" << schemaVersion;
}

// The same SQL text gives back the same statement object, so two Query objects with equal text
// must not be alive together: the second would rebind and restart the first. Lists of different
// lengths produce different text and so get entries of their own.
SQLite::Statement &AppDatabase::prepare(const QString &sql) {
    SQLite::Database &db = connection();
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        try {
            it = m_statements.insert(sql, std::make_shared<SQLite::Statement>(db, utf8(sql)));
        } catch (const SQLite::Exception &e) {
            throw DatabaseError(QString::fromUtf8(e.what()));
        }
    }
    return **it;
}

int AppDatabase::execute(const QString &sql, const QList<SqlValue> &params) {
    Query q(prepare(sql), params);
    return q.exec();
}

// When the caller passes stored, it is called once with the new row. The reader looks at the live
// statement, so the callback has to copy what it wants to keep.
void AppDatabase::insertRow(const TableInfo &table, const QList<ColumnValue> &values,
                            const std::function<void(const RowReader &)> &stored) {
    table.validateIntegrity(values, true);
    QList<SqlValue> params;
    params.reserve(values.size());
    for (const ColumnValue &v : values)
        params << v.value;
    QString sql = u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(quoted(table.actualTableName()),
                                                           columnList(values), placeholders(values.size()));
    if (!stored) {
        execute(sql, params);
        return;
    }
    // The row as SQLite stored it (defaults and conversions applied), without reading it back.
    sql += u" RETURNING *"_s;
    Query q(prepare(sql), params);
    if (!q.next())
        throw DatabaseError(u"no row stored in %1"_s.arg(table.actualTableName()));
    stored(RowReader(q.row(), table.actualTableName()));
    // Stepping to the end completes the statement, so an error while finishing is thrown here; the
    // reset in the destructor would swallow it.
    while (q.next()) {
    }
}

// Inserts the row, or updates the one that has the same primary key. In the update "excluded"
// stands for the incoming row: the columns uuid and status give "SET status = excluded.status".
// Columns not passed keep their stored values in an existing row.
void AppDatabase::insertOrUpdateRow(const TableInfo &table, const QList<ColumnValue> &values) {
    table.validateIntegrity(values, true);
    QList<SqlValue> params;
    QStringList sets;
    for (const ColumnValue &v : values) {
        params << v.value;
        if (v.column != table.primaryKey())
            sets << u"%1 = excluded.%1"_s.arg(quoted(v.column));
    }
    QString sql = u"INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (%4) DO "_s.arg(
        quoted(table.actualTableName()), columnList(values), placeholders(values.size()),
        quoted(table.primaryKey()));
    // With the key as the sole column there is nothing to set, and an empty SET list would be a
    // syntax error.
    sql += sets.isEmpty() ? u"NOTHING"_s : u"UPDATE SET "_s + sets.join(u", "_s);
    execute(sql, params);
}

// Changes just the columns passed and returns the number of rows changed; an unknown key gives 0
// and no exception. An empty list returns early because UPDATE needs at least one assignment.
int AppDatabase::updateRow(const TableInfo &table, const QList<ColumnValue> &values, const QString &key) {
    table.validateIntegrity(values, false);
    if (values.isEmpty())
        return 0;
    QList<SqlValue> params;
    QStringList sets;
    for (const ColumnValue &v : values) {
        params << v.value;
        sets << u"%1 = ?"_s.arg(quoted(v.column));
    }
    // The key is bound last, as its placeholder follows those of the SET list.
    params << SqlValue(key);
    return execute(u"UPDATE %1 SET %2 WHERE %3 = ?"_s.arg(quoted(table.actualTableName()), sets.join(u", "_s),
                                                          quoted(table.primaryKey())),
                   params);
}

// ---- offline sync queue ----

void AppDatabase::queueSyncJob(SyncJobType type, SyncJobAction action, const QString &payload) {
    // Opens no transaction of its own. The callers below run it inside theirs, so the job and the
    // change it reports are stored or undone together.
    SyncJobsCompanion job;
    job.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    job.type = type;
    job.action = action;
    job.status = SyncJobStatus::PENDING;
    job.payload = payload;
    job.createdAt = m_clock();
    insertRow(m_syncJobs, companionColumns(job));
}

QList<SyncJobDB> AppDatabase::getPendingSyncJobs() {
    // rowid breaks ties so jobs queued within one second keep their queue order.
    Query q(prepare(selectAll(m_syncJobs) +
                    u" WHERE \"status\" = ? AND (\"synced_times\" IS NULL OR \"synced_times\" <= 5)"
                    " ORDER BY \"created_at\" ASC, rowid ASC"_s),
            {sqlvalue::encode(SyncJobStatus::PENDING)});
    // The reader is tied to the statement, not to one row, so a single reader made before the
    // first step sees each row in turn. A job counted 5 times is still listed and one at 6 is not,
    // while NULL counts as not yet tried.
    QList<SyncJobDB> jobs;
    const RowReader reader(q.row(), m_syncJobs.actualTableName());
    while (q.next())
        jobs << m_syncJobs.map(reader);
    return jobs;
}

// Stores the count as given, without adding to the old one, so the caller does the counting.
void AppDatabase::updateSyncJobSyncedTimes(const QString &uuid, qint64 count) {
    SyncJobsCompanion c;
    c.syncedTimes = count;
    updateRow(m_syncJobs, companionColumns(c), uuid);
}

// Writes FAILED and no other status, which takes the job out of getPendingSyncJobs() while its row
// stays in the table.
void AppDatabase::updateSyncJobStatus(const QString &uuid) {
    SyncJobsCompanion c;
    c.status = SyncJobStatus::FAILED;
    updateRow(m_syncJobs, companionColumns(c), uuid);
}

int AppDatabase::deleteSyncJob(const QString &uuid) {
    return execute(u"DELETE FROM \"sync_jobs\" WHERE \"uuid\" = ?"_s, {SqlValue(uuid)});
}

// ---- orders and transactions ----

QList<Order> AppDatabase::getOrders(const QDateTime &start, const QDateTime &end,
                                    const QList<PaymentStatus> &statuses) {
    // Both ends of the range are included. An empty status list means no filter, so the condition
    // is left out: an empty IN list would match nothing. With two statuses the text ends in "IN
    // (?, ?)" and four parameters are bound.
    QString sql = selectAll(m_orders) + u" WHERE \"created_at\" >= ? AND \"created_at\" <= ?"_s;
    QList<SqlValue> params{sqlvalue::seconds(start), sqlvalue::seconds(end)};
    if (!statuses.isEmpty()) {
        sql += u" AND \"payment_status\" IN (%1)"_s.arg(placeholders(statuses.size()));
        for (PaymentStatus s : statuses)
            params << sqlvalue::encode(s);
    }
    Query q(prepare(sql), params);
    QList<Order> orders;
    const RowReader reader(q.row(), m_orders.actualTableName());
    // Just the order row is passed on here; lines and payments are not loaded, as they are in
    // getOrderById().
    while (q.next())
        orders << fromDB(m_orders.map(reader));
    return orders;
}

// The day's list reads many rows and few columns: straight from SQLite's own calls on the
// connection, without the per-column wrappers of the general readers. Same checks as they make.
QList<OrderSummary> AppDatabase::getOrderSummaries(const QDateTime &start, const QDateTime &end,
                                                   const QList<PaymentStatus> &statuses) {
    QByteArray sql = "SELECT \"uuid\", \"order_number\", \"type\", \"created_at\", \"amount\", "
                     "\"payment_status\", \"status\", \"table_code\" FROM \"orders\" "
                     "WHERE \"created_at\" >= ? AND \"created_at\" <= ?";
    if (!statuses.isEmpty())
        sql += " AND \"payment_status\" IN (" + placeholders(statuses.size()).toLatin1() + ')';
    sqlite3 *db = connection().getHandle();
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &raw, nullptr) != SQLITE_OK)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
    // Finalizes the statement on each way out, including the exceptions thrown for a bad column.
    // It is not cached, unlike those from prepare().
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> st(raw, &sqlite3_finalize);
    sqlite3_bind_int64(raw, 1, sqlvalue::seconds(start));
    sqlite3_bind_int64(raw, 2, sqlvalue::seconds(end));
    // The two dates take parameters 1 and 2, so the first status goes to 3. The order must match
    // the appended IN list.
    for (qsizetype n = 0; n < statuses.size(); ++n)
        sqlite3_bind_int64(raw, int(n) + 3, std::get<qint64>(sqlvalue::encode(statuses[n])));

    // This list, the SELECT list and the column numbers in the loop below must stay in the same
    // order: 5 is payment_status in all three. A mismatch would read the wrong column or name the
    // wrong one in an error.
    static const char *const names[] = {"uuid",   "order_number",   "type",   "created_at",
                                        "amount", "payment_status", "status", "table_code"};
    const auto fail = [](int column, const QString &why) {
        failReading("orders", names[column], why);
    };
    // Through the column's value, not the column calls: one look per column, as a raw read makes.
    const auto integer = [&](int column) -> qint64 {
        sqlite3_value *v = sqlite3_column_value(raw, column);
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return sqlite3_value_int64(v);
        case SQLITE_FLOAT: {
            // A REAL stored in an INTEGER column by a foreign writer: taken only when whole.
            const double d = sqlite3_value_double(v);
            // 3.0 is taken as 3 and 3.5 is refused. The limit lies just under 2^63, about 9.22e18,
            // beyond which the cast to qint64 would be undefined.
            if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) >= 9.2e18)
                failReading("orders", names[column], u"not a whole number"_s);
            return qint64(d);
        }
        case SQLITE_NULL:
            failReading("orders", names[column], u"NULL in a NOT NULL column"_s);
            break;
        default:
            break;
        }
        // Text and blobs end up here, even text made of digits.
        failReading("orders", names[column], u"not an integer"_s);
    };
    const auto text = [&](int column) {
        // The text is fetched before its length, because sqlite3_column_text() may convert the
        // value and the byte count has to describe the converted form. Callers that must tell NULL
        // apart test for it first.
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(raw, column));
        return QString::fromUtf8(p, sqlite3_column_bytes(raw, column));
    };
    // Enumerations by stored index, looked up once per call rather than per row.
    const auto members = [](const QMetaEnum &me) {
        QList<int> values;
        for (int k = 0; k < me.keyCount(); ++k)
            values << me.value(k);
        return values;
    };
    const QList<int> types = members(QMetaEnum::fromType<OrderType>()),
                     payments = members(QMetaEnum::fromType<PaymentStatus>()),
                     states = members(QMetaEnum::fromType<OrderStatus>());
    // The stored number is a position in the enumeration's key list, not the member's value: with
    // members valued 10 and 20, a stored 1 yields 20 and a stored 2 is refused. Reordering the
    // members would therefore change what existing rows mean.
    const auto member = [&](int column, const QList<int> &values, const char *typeName) {
        const qint64 index = integer(column);
        if (index < 0 || index >= values.size())
            fail(column, u"index %1 outside %2"_s.arg(index).arg(QLatin1String(typeName)));
        return values[index];
    };

    QList<OrderSummary> orders;
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        OrderSummary o;
        if (sqlite3_column_type(raw, 0) == SQLITE_NULL)
            fail(0, u"NULL in a NOT NULL column"_s);
        o.uuid = text(0);
        // Read at full width and checked before narrowing: 2147483648 is refused instead of
        // wrapping to a negative number.
        const qint64 number = integer(1);
        if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
            fail(1, u"%1 is out of range"_s.arg(number));
        o.orderNumber = int(number);
        o.type = OrderType(member(2, types, "OrderType"));
        o.createdAtSecs = integer(3);
        o.amount = integer(4);
        o.paymentStatus = PaymentStatus(member(5, payments, "PaymentStatus"));
        o.status = OrderStatus(member(6, states, "OrderStatus"));
        if (sqlite3_column_type(raw, 7) != SQLITE_NULL)
            o.tableCode = text(7);
        orders << std::move(o);
    }
    // The loop also ends on an error, such as a locked or damaged file; throwing here keeps a
    // shortened list from passing as complete.
    if (rc != SQLITE_DONE)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
    return orders;
}

std::optional<Order> AppDatabase::getOrderById(const QString &uuid) {
    // Loads the order with its lines and payments. Each Query has its own block, so its statement
    // is reset before the next one starts, and a missing order returns before the other two tables
    // are read.
    std::optional<OrderDB> order;
    {
        Query q(prepare(selectAll(m_orders) + u" WHERE \"uuid\" = ?"_s), {uuid});
        if (q.next())
            order = m_orders.map(q.row());
    }
    if (!order)
        return std::nullopt;
    QList<OrderItemDB> items;
    {
        Query q(prepare(selectAll(m_orderItems) + u" WHERE \"order_id\" = ?"_s), {uuid});
        const RowReader reader(q.row(), m_orderItems.actualTableName());
        while (q.next())
            items << m_orderItems.map(reader);
    }
    QList<TransactionDB> txs;
    {
        Query q(prepare(selectAll(m_transactions) + u" WHERE \"order_id\" = ?"_s), {uuid});
        const RowReader reader(q.row(), m_transactions.actualTableName());
        while (q.next())
            txs << m_transactions.map(reader);
    }
    return fromDB(*order, items, txs);
}

// For callers inside a transaction: the exception for a missing order leaves their block, so the
// writes before it are undone. The explicit move avoids copying the order out of the optional.
Order AppDatabase::requireOrder(const QString &uuid) {
    std::optional<Order> order = getOrderById(uuid);
    if (!order)
        throw DatabaseError(u"no order %1"_s.arg(uuid));
    return std::move(*order);
}

std::optional<TransactionDB> AppDatabase::transactionRow(const QString &uuid) {
    Query q(prepare(selectAll(m_transactions) + u" WHERE \"uuid\" = ?"_s), {uuid});
    if (!q.next())
        return std::nullopt;
    return m_transactions.map(q.row());
}

Order AppDatabase::insertOrder(const OrdersCompanion &order, const QList<OrderItemsCompanion> &items,
                               bool offlineMode) {
    // The order, its lines and, when offline, the sync job are stored together. The result is
    // built from the rows that the inserts return, so stored defaults show up in it and in the
    // job's payload without another SELECT.
    return transaction([&] {
        // A new order has no payments yet: its stored form comes from its own rows.
        OrderDB row;
        insertRow(m_orders, companionColumns(order), [&](const RowReader &r) { row = m_orders.map(r); });
        QList<OrderItemDB> lines;
        lines.reserve(items.size());
        for (const OrderItemsCompanion &item : items)
            insertRow(m_orderItems, companionColumns(item),
                      [&](const RowReader &r) { lines << m_orderItems.map(r); });
        Order stored = fromDB(row, lines, {});
        if (offlineMode)
            queueSyncJob(SyncJobType::ORDER, SyncJobAction::CREATE,
                         QString::fromUtf8(stored.toSyncJson().toJson()));
        return stored;
    });
}

Order AppDatabase::updateOrder(const OrdersCompanion &order, const QString &uuid, bool isOfflineMode) {
    return transaction([&] {
        updateRow(m_orders, companionColumns(order), uuid);
        // updateRow() does not complain about an unknown uuid; this read does, and it also gives
        // the payload the whole order with lines and payments, not just the changed columns.
        Order stored = requireOrder(uuid);
        if (isOfflineMode)
            queueSyncJob(SyncJobType::ORDER, SyncJobAction::UPDATE,
                         QString::fromUtf8(stored.toSyncJson().toJson()));
        return stored;
    });
}

void AppDatabase::insertTransaction(const TransactionsCompanion &tx, bool isOffline) {
    transaction([&] {
        insertRow(m_transactions, companionColumns(tx));
        if (!isOffline)
            return;
        const QString uuid = tx.uuid.value().value_or(QString());
        // Read back so that the job carries the row as stored, including columns that the caller
        // left to their defaults.
        const std::optional<TransactionDB> row = transactionRow(uuid);
        if (!row)
            throw DatabaseError(u"no transaction %1"_s.arg(uuid));
        queueSyncJob(SyncJobType::TRANSACTION, SyncJobAction::CREATE,
                     QString::fromUtf8(fromDB(*row).toSyncJson().toJson()));
    });
}

void AppDatabase::completeTransaction(const QString &uuid, const QDateTime &finishedAt,
                                      const std::optional<QString> &eftposReceipt, bool isOfflineMode) {
    transaction([&] {
        TransactionsCompanion change;
        change.status = TransactionStatus::SUCCEEDED;
        change.finishedAt = finishedAt;
        // A completion without a receipt must not wipe one the terminal handed over earlier.
        if (eftposReceipt)
            change.eftposReceipt = *eftposReceipt;
        updateRow(m_transactions, companionColumns(change), uuid);
        if (!isOfflineMode)
            return;
        // Read after the update, so the payload holds the new status and also a receipt stored
        // earlier. An unknown uuid ends in an exception here, and no job is queued.
        const std::optional<TransactionDB> row = transactionRow(uuid);
        if (!row)
            throw DatabaseError(u"no transaction %1"_s.arg(uuid));
        queueSyncJob(SyncJobType::TRANSACTION, SyncJobAction::UPDATE,
                     QString::fromUtf8(fromDB(*row).toSyncJson().toJson()));
    });
}

void AppDatabase::storeTxEftposReceipt(const QString &uuid, const std::optional<QString> &eftposReceipt) {
    // Unlike completeTransaction(), this leaves the status alone and queues no sync job.
    transaction([&] {
        TransactionsCompanion change;
        change.eftposReceipt = Value<QString>::ofNullable(eftposReceipt);
        updateRow(m_transactions, companionColumns(change), uuid);
    });
}

QList<Transaction> AppDatabase::getTransactionsByOrderId(const QString &orderId) {
    Query q(prepare(selectAll(m_transactions) + u" WHERE \"order_id\" = ?"_s), {orderId});
    QList<Transaction> txs;
    const RowReader reader(q.row(), m_transactions.actualTableName());
    while (q.next())
        txs << fromDB(m_transactions.map(reader));
    return txs;
}

Order AppDatabase::updateOrderFromAPI(const OrdersCompanion &order, const QString &uuid,
                                      const QList<OrderItemsCompanion> &items,
                                      const QList<ModificationEventsCompanion> &events) {
    return transaction([&] {
        // Without lines the reply says nothing about them: lines and events stay as stored.
        if (!items.isEmpty()) {
            // Deleting first drops lines that the reply no longer contains. Events are replaced
            // along with the lines, so events that arrive without lines are ignored.
            execute(u"DELETE FROM \"order_items\" WHERE \"order_id\" = ?"_s, {uuid});
            execute(u"DELETE FROM \"modification_events\" WHERE \"order_id\" = ?"_s, {uuid});
            // An upsert, because the delete covers just this order: a row with the same key under
            // another order, or a key repeated in the reply, is overwritten instead of failing the
            // transaction.
            for (const OrderItemsCompanion &item : items)
                insertOrUpdateRow(m_orderItems, companionColumns(item));
            for (const ModificationEventsCompanion &event : events)
                insertOrUpdateRow(m_modificationEvents, companionColumns(event));
        }
        // Throws for an unknown order, which also undoes the replaced lines. No sync job is queued
        // here, unlike in updateOrder().
        updateRow(m_orders, companionColumns(order), uuid);
        return requireOrder(uuid);
    });
}

QList<ModificationEvent> AppDatabase::getEventByOrderId(const QString &orderId) {
    // An order without events, or an unknown one, gives an empty list. The query sets no sort
    // order, so callers must not rely on one.
    Query q(prepare(selectAll(m_modificationEvents) + u" WHERE \"order_id\" = ?"_s), {orderId});
    QList<ModificationEvent> events;
    const RowReader reader(q.row(), m_modificationEvents.actualTableName());
    while (q.next())
        events << fromDB(m_modificationEvents.map(reader));
    return events;
}
