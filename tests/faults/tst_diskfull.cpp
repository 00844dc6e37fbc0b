// The disk filling up while the kiosk writes: nothing written before is lost, nothing is half
// written, and once there is room again the same write succeeds, once.
#include "DbFixtures.h"
#include "FileSizeCap.h"
#include "RawSqlite.h"
#include "TestSupport.h"
#include "db/AppDatabase.h"
#include "utils/Preferences.h"
#include "utils/SecretStore.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QDateTime kCreated = QDateTime::fromSecsSinceEpoch(1714540000);

// Line numbers start at order * 1000, so orders do not share any while count stays at or below
// 1000: order 4 with 200 lines uses 4000 to 4199.
QList<OrderItemsCompanion> linesOf(int order, int count) {
    QList<OrderItemsCompanion> items;
    for (int j = 0; j < count; ++j)
        items << fixtures::line(order * 1000 + j, order);
    return items;
}

// The size limit applies to each file separately, so the cap is worked out from the largest of the
// database and its side files. A file that does not exist counts as 0.
qint64 largestFile(const QString &dbPath) {
    qint64 largest = 0;
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        largest = std::max(largest, QFileInfo(dbPath + QLatin1String(suffix)).size());
    return largest;
}

} // namespace

class TestDiskFull : public QObject {
    Q_OBJECT
private slots:
    void settingsAndSecretsKeepTheirLastWhole_data();
    void settingsAndSecretsKeepTheirLastWhole();
    void orderIsAllOrNothing();
};

void TestDiskFull::settingsAndSecretsKeepTheirLastWhole_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("preferences") << u"preferences"_s;
    QTest::newRow("secrets") << u"secrets"_s;
}

void TestDiskFull::settingsAndSecretsKeepTheirLastWhole() {
    QFETCH(QString, kind);
    const QString path = testsupport::makeTempDir() + u"/store.json"_s;
    const bool prefs = kind == u"preferences";
    // The store as the kiosk holds it, and as the next start reads it back from the file.
    const auto write = [&](const QString &key, const QString &value) {
        // Loading first brings the keys already on disk into the new object, so writing menuCache
        // later keeps storeId in the file.
        if (prefs) {
            Preferences p(path);
            p.load();
            p.setString(key, value);
            return p.flush();
        }
        FileSecretStore s(path);
        s.load();
        return s.set(key, value);
    };
    const auto read = [&](const QString &key) -> std::optional<QString> {
        if (prefs) {
            Preferences p(path);
            p.load();
            return p.getString(key);
        }
        FileSecretStore s(path);
        s.load();
        return s.get(key);
    };
    QVERIFY(write(u"storeId"_s, u"store-before-the-disk-filled"_s));
    // Sixteen times the 4096-byte cap below, so the value cannot fit whatever the file format adds
    // around it.
    const QString big(64 * 1024, u'x');
    {
        // The cap ends with this block, which restores the old limit before the second write.
        const FileSizeCap full(4096);
        QVERIFY(full.active());
        // Has to be set before the write. It also acts as a check, since Qt Test fails the test if
        // no matching warning arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"previous file is kept"_s));
        QVERIFY2(!write(u"menuCache"_s, big), "a write past a full disk reported success");
    }
    QCOMPARE(read(u"storeId"_s), std::optional<QString>(u"store-before-the-disk-filled"_s));
    // A missing key reads as nullopt, so even an empty or shortened value left by the failed write
    // would fail here.
    QCOMPARE(read(u"menuCache"_s), std::nullopt);
    // Room again: the same write goes through.
    QVERIFY(write(u"menuCache"_s, big));
    QCOMPARE(read(u"menuCache"_s), std::optional<QString>(big));
    QCOMPARE(read(u"storeId"_s), std::optional<QString>(u"store-before-the-disk-filled"_s));
    // The mask keeps just the read bits for group and others: mode 0600 passes and 0644 fails.
    QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

// An offline order and its sync job are committed together or not at all.
void TestDiskFull::orderIsAllOrNothing() {
    const QString path = testsupport::makeTempDir() + u"/kiosk.sqlite"_s;
    {
        // The database object is gone by the end of this block, so the checks below read what
        // reached the file.
        AppDatabase db(path);
        for (int n = 1; n <= 3; ++n)
            (void)db.insertOrder(fixtures::order(n, kCreated), linesOf(n, 2), true);
        bool failed = false;
        {
            // Measured after the three small orders, so the cap leaves 4096 bytes of growth and
            // the write can fail partway instead of at its first byte. If the largest file has
            // 40960 bytes, the limit is 45056.
            const FileSizeCap full(rlim_t(largestFile(path) + 4096));
            QVERIFY(full.active());
            try {
                (void)db.insertOrder(fixtures::order(4, kCreated), linesOf(4, 200), true);
            } catch (const std::exception &) {
                failed = true;
            }
        }
        QVERIFY2(failed, "an order written past a full disk reported success");
        // Room again: the same order is taken, once.
        (void)db.insertOrder(fixtures::order(4, kCreated), linesOf(4, 200), true);
    }
    RawSqlite raw(path);
    QCOMPARE(raw.text(u"PRAGMA integrity_check"_s), u"ok"_s);
    QCOMPARE(raw.integer(u"SELECT COUNT(*) FROM orders"_s), 4);
    QCOMPARE(raw.integer(u"SELECT COUNT(*) FROM order_items WHERE order_id = '%1'"_s.arg(fixtures::id(4))),
             200);
    // Three orders of 2 lines plus 200 make 206. Lines left by the failed attempt would raise the
    // total even if they belonged to no order.
    QCOMPARE(raw.integer(u"SELECT COUNT(*) FROM order_items"_s), 3 * 2 + 200);
    // One job per order: a job left by the failed attempt would make it five.
    QCOMPARE(raw.integer(u"SELECT COUNT(*) FROM sync_jobs"_s), 4);
}

QTEST_GUILESS_MAIN(TestDiskFull)
#include "tst_diskfull.moc"
