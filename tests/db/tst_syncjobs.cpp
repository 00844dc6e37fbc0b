/*
 * Checks how AppDatabase selects, orders, updates and deletes rows in the sync_jobs table. Two
 * handles share one temporary file: AppDatabase is the side under test, while RawSqlite inserts
 * rows and reads them back without going through it. init opens both before each test function or
 * data row, so no case sees another's jobs.
 */
#include "RawSqlite.h"
#include "TestSupport.h"
#include "db/AppDatabase.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Pads n with zeros to twelve digits, so jobId(7) ends in 000000000007. Ids therefore sort by n,
// and ids() can tell jobs below 100 apart by their last two characters.
QString jobId(int n) {
    return u"00000000-0000-4000-8000-%1"_s.arg(n, 12, 10, QChar(u'0'));
}

// Queues a job as the kiosk stores it: status and count as given, created_at in seconds.
void addJob(RawSqlite &raw, int n, int status, const QString &syncedTimes, qint64 createdAt) {
    // Each arg() fills the lowest placeholder left, so the order of the calls matters. syncedTimes
    // goes in unquoted, which lets "NULL" become an SQL NULL and "5" a number.
    raw.exec(u"INSERT INTO sync_jobs (uuid, type, action, status, payload, created_at, synced_times) "
             "VALUES ('%1', 0, 0, %2, '{\"n\":%3}', %4, %5)"_s.arg(jobId(n))
                 .arg(status)
                 .arg(n)
                 .arg(createdAt)
                 .arg(syncedTimes));
}

QStringList ids(const QList<SyncJobDB> &jobs) {
    QStringList out;
    for (const SyncJobDB &j : jobs)
        out << j.uuid.right(2);
    return out;
}

} // namespace

class TestSyncJobs : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pendingSelection_data();
    void pendingSelection();
    void oldestFirstAndQueueOrderWithinASecond();
    void maintenanceTouchesOnlyItsJob();

private:
    QString m_path;
    std::unique_ptr<AppDatabase> m_db;
    std::unique_ptr<RawSqlite> m_raw;
};

void TestSyncJobs::init() {
    m_path = testsupport::makeTempDir() + u"/ruzuvuri.sqlite"_s;
    m_db = std::make_unique<AppDatabase>(m_path);
    // Nothing in this test creates sync_jobs, so AppDatabase has to run before the raw handle
    // inserts into it.
    QVERIFY(m_db->getPendingSyncJobs().isEmpty());
    m_raw = std::make_unique<RawSqlite>(m_path);
}

void TestSyncJobs::cleanup() {
    m_raw.reset();
    m_db.reset();
}

void TestSyncJobs::pendingSelection_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("syncedTimes");
    QTest::addColumn<bool>("returned");
    QTest::newRow("new") << 0 << u"NULL"_s << true;
    QTest::newRow("4 failures") << 0 << u"4"_s << true;
    // The cutoff lies between 5 and 6 failures while the status is 0. Status 1 or 2 excludes a job
    // whatever its count.
    QTest::newRow("5 failures, still pending") << 0 << u"5"_s << true;
    QTest::newRow("6 failures") << 0 << u"6"_s << false;
    QTest::newRow("FAILED, uncounted") << 2 << u"NULL"_s << false;
    QTest::newRow("FAILED at 5") << 2 << u"5"_s << false;
    QTest::newRow("SUCCEED") << 1 << u"NULL"_s << false;
}

void TestSyncJobs::pendingSelection() {
    QFETCH(int, status);
    QFETCH(QString, syncedTimes);
    QFETCH(bool, returned);
    addJob(*m_raw, 1, status, syncedTimes, 1700000000);
    const QList<SyncJobDB> jobs = m_db->getPendingSyncJobs();
    QCOMPARE(jobs.size(), returned ? 1 : 0);
    if (returned) {
        QCOMPARE(jobs[0].uuid, jobId(1));
        QCOMPARE(jobs[0].payload, u"{\"n\":1}"_s);
        // A NULL count must arrive as an empty optional, not as 0.
        QCOMPARE(jobs[0].syncedTimes.has_value(), syncedTimes != u"NULL");
    }
}

void TestSyncJobs::oldestFirstAndQueueOrderWithinASecond() {
    // Queued in this order; ids deliberately not in queue order.
    addJob(*m_raw, 9, 0, u"NULL"_s, 1700000100);
    addJob(*m_raw, 7, 0, u"NULL"_s, 1700000050);
    addJob(*m_raw, 3, 0, u"NULL"_s, 1700000100);
    addJob(*m_raw, 8, 0, u"2"_s, 1700000100);
    addJob(*m_raw, 1, 0, u"NULL"_s, 1700000100);
    addJob(*m_raw, 5, 0, u"NULL"_s, 1700000001);
    // 05 and 07 have the earliest times. The other four share 1700000100 and must keep insertion
    // order 9, 3, 8, 1, where sorting by uuid would give 1, 3, 8, 9.
    QCOMPARE(ids(m_db->getPendingSyncJobs()),
             QStringList({u"05"_s, u"07"_s, u"09"_s, u"03"_s, u"08"_s, u"01"_s}));
}

void TestSyncJobs::maintenanceTouchesOnlyItsJob() {
    addJob(*m_raw, 1, 0, u"NULL"_s, 1700000000);
    addJob(*m_raw, 2, 0, u"NULL"_s, 1700000001);

    m_db->updateSyncJobSyncedTimes(jobId(1), 4);
    // Id 99 matches no row, so this call must change nothing.
    m_db->updateSyncJobSyncedTimes(jobId(99), 4);
    QCOMPARE(m_raw->rows(u"SELECT status, synced_times FROM sync_jobs ORDER BY uuid"_s),
             QStringList({u"0|4"_s, u"0|<null>"_s}));

    // Moves the job to status 2 and must leave its count and payload alone.
    m_db->updateSyncJobStatus(jobId(1));
    m_db->updateSyncJobStatus(jobId(99));
    QCOMPARE(m_raw->rows(u"SELECT status, synced_times, payload FROM sync_jobs ORDER BY uuid"_s),
             QStringList({u"2|4|{\"n\":1}"_s, u"0|<null>|{\"n\":2}"_s}));
    QCOMPARE(ids(m_db->getPendingSyncJobs()), QStringList{u"02"_s});

    // The result is the number of rows removed, so a repeat gives 0.
    QCOMPARE(m_db->deleteSyncJob(jobId(2)), 1);
    QCOMPARE(m_db->deleteSyncJob(jobId(2)), 0);
    QCOMPARE(m_raw->integer(u"SELECT count(*) FROM sync_jobs"_s), 1);
}

QTEST_GUILESS_MAIN(TestSyncJobs)
#include "tst_syncjobs.moc"
