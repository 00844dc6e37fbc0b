/*
 * Runs the crash writer as a child process on one shared file, kills it and inspects what is left,
 * over and over. The numbers the writer printed gather in one set across all runs, so an order
 * from an early run must still be there after the last kill. verifiedOrders first lets AppDatabase
 * open the file, then counts orders, lines and sync jobs over a plain connection and compares them
 * with what the order number implies.
 */
#include "CrashOrders.h"
#include "DbFixtures.h"
#include "RawSqlite.h"
#include "TestSupport.h"
#include "db/AppDatabase.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;

// A writer process committing orders is killed (SIGKILL) at random points, again and again, on
// the same file. After every kill the file opens, every order whose commit returned is there,
// and every order in the file is whole: its lines and its sync job, nothing half-written.
class TestDbCrash : public QObject {
    Q_OBJECT
private slots:
    void killedWriterLosesNoCommittedOrder();

private:
    static constexpr int kKills = 30;
};

namespace {

// Checks the file after a kill; returns the order numbers it holds.
QSet<int> verifiedOrders(const QString &path, const QSet<int> &committed) {
    {
        // Constructing the object does not open the file, so the query after it is needed. The
        // block closes this connection before the plain one looks.
        AppDatabase db(path); // opening recovers the log
        (void)db.getPendingSyncJobs();
    }
    RawSqlite raw(path);
    const QString integrity = raw.text(u"PRAGMA integrity_check"_s);
    // qFail records the failure but does not leave the function; the caller checks
    // currentTestFailed afterwards.
    if (integrity != u"ok"_s)
        QTest::qFail(qPrintable(u"integrity check: "_s + integrity), __FILE__, __LINE__);

    QHash<QString, int> numberOf;
    for (const QString &row : raw.rows(u"SELECT uuid, order_number FROM orders"_s)) {
        const QStringList cells = row.split(u'|');
        numberOf.insert(cells[0], cells[1].toInt());
    }
    QHash<QString, int> lines;
    for (const QString &row : raw.rows(u"SELECT order_id, count(*) FROM order_items GROUP BY order_id"_s)) {
        const QStringList cells = row.split(u'|');
        lines.insert(cells[0], cells[1].toInt());
    }
    QHash<QString, int> jobs;
    // A job is matched to its order by the uuid inside its payload. A payload that does not parse
    // counts under an empty key and is caught below as a job without its order.
    for (const QString &payload : raw.rows(u"SELECT payload FROM sync_jobs"_s))
        ++jobs[QJsonDocument::fromJson(payload.toUtf8()).object().value(u"uuid"_s).toString()];

    QSet<int> held;
    for (auto it = numberOf.cbegin(); it != numberOf.cend(); ++it) {
        const int n = it.value();
        held.insert(n);
        // value() gives 0 for a missing key, so an order without lines or job fails too. Order
        // 10002 needs 10002 % 4 + 1 = 3 lines.
        if (it.key() != fixtures::id(n) || lines.value(it.key()) != crashorders::linesFor(n) ||
            jobs.value(it.key()) != 1)
            QTest::qFail(qPrintable(u"order %1 is not whole: %2 lines, %3 sync jobs"_s.arg(n)
                                        .arg(lines.value(it.key()))
                                        .arg(jobs.value(it.key()))),
                         __FILE__, __LINE__);
    }
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        if (!numberOf.contains(it.key()))
            QTest::qFail(qPrintable(u"lines without their order "_s + it.key()), __FILE__, __LINE__);
    }
    for (auto it = jobs.cbegin(); it != jobs.cend(); ++it) {
        if (!numberOf.contains(it.key()))
            QTest::qFail(qPrintable(u"sync job without its order "_s + it.key()), __FILE__, __LINE__);
    }
    // This is checked in one direction only: the kill may fall between a commit and its printed
    // number, so the file may hold more than was reported.
    for (const int n : committed) {
        if (!held.contains(n))
            QTest::qFail(qPrintable(u"committed order %1 was lost"_s.arg(n)), __FILE__, __LINE__);
    }
    return held;
}

} // namespace

void TestDbCrash::killedWriterLosesNoCommittedOrder() {
    const QString path = testsupport::makeTempDir() + u"/ruzuvuri.sqlite"_s;
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("random seed %u", seed);
    QRandomGenerator random(seed);
    QSet<int> committed;
    int killedMidRun = 0;
    for (int run = 0; run < kKills; ++run) {
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Each run gets its own number range, since the writer makes at most 5000 orders: run 2
        // uses 20001 to 25000.
        writer.start(QStringLiteral(VORNEX_CRASH_WRITER), {path, QString::number(run * 10000 + 1)});
        QVERIFY2(writer.waitForStarted(5000), qPrintable(writer.errorString()));

        // Let it commit a few orders, then kill it a random moment later: before, inside or
        // right after the next commit.
        const int commits = int(random.bounded(0, 6));
        QByteArray out;
        const QDeadlineTimer deadline(10000);
        while (out.count('\n') < commits && writer.state() == QProcess::Running && !deadline.hasExpired()) {
            writer.waitForReadyRead(50);
            out += writer.readAllStandardOutput();
        }
        QThread::usleep(random.bounded(0, 4000));
        writer.kill();
        QVERIFY(writer.waitForFinished(5000));
        // Picks up numbers printed before the kill but not read yet; they count as committed as
        // well.
        out += writer.readAllStandardOutput();
        // A process ended by a signal reports CrashExit, while one that returned from main, with
        // whatever code, does not.
        QVERIFY2(writer.exitStatus() == QProcess::CrashExit, "the writer ended before it was killed");
        ++killedMidRun;

        for (const QByteArray &line : out.split('\n')) {
            if (!line.isEmpty())
                committed.insert(line.toInt());
        }
        verifiedOrders(path, committed);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(u"after kill %1 (seed %2)"_s.arg(run + 1).arg(seed)));
    }
    QCOMPARE(killedMidRun, kKills);
    // At least 15 orders over 30 runs, so the test cannot pass on a nearly empty file.
    QVERIFY2(committed.size() >= kKills / 2, "the writer hardly committed anything");
}

QTEST_GUILESS_MAIN(TestDbCrash)
#include "tst_dbcrash.moc"
