/*
 * Checks how AppDatabase creates, upgrades, opens and refuses database files. Old or damaged files
 * are made by hand, mostly over a RawSqlite connection, then AppDatabase is pointed at the path
 * and touch runs one statement, because constructing the object alone opens nothing. The result is
 * read back over a separate plain connection and compared with kNewSchema, the old rows or the
 * version number. The later tests cover closing, time precision, file permissions and a journal
 * mode that cannot be switched.
 */
#include "RawSqlite.h"
#include "TestSupport.h"
#include "db/AppDatabase.h"
#include "db/DatabaseError.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Column lists as a new file must hold them: name, type, NN for NOT NULL, PK, "=x" for a default.
const QHash<QString, QString> kNewSchema = {
    {u"orders"_s,
     u"uuid TEXT NN PK, order_number INTEGER NN, type INTEGER NN, created_at INTEGER NN, amount INTEGER NN, "
     "amount_paid INTEGER, refundable_amount INTEGER NN, subtotal INTEGER NN, payment_status INTEGER NN, "
     "gst_amount INTEGER NN, status INTEGER NN, store_id TEXT NN, delivery_fee INTEGER, delivery_detail "
     "TEXT, "
     "take_away_detail TEXT, client_note TEXT, num_of_people INTEGER, table_code TEXT, surcharge INTEGER, "
     "custom_discount INTEGER, total_trade_fee INTEGER, short_url TEXT, source TEXT, sync_failed INTEGER, "
     "table_id TEXT"_s},
    {u"order_items"_s,
     u"uuid TEXT NN PK, order_id TEXT NN, modified_event_id TEXT, product_id TEXT NN, quantity INTEGER NN, "
     "unit_price INTEGER NN, product TEXT NN, pager_num TEXT, note TEXT, options TEXT, measured_value REAL, "
     "print_zone TEXT, status INTEGER, discount INTEGER NN, amount_paid_in_split_payment INTEGER NN, "
     "quantity_paid_in_split_payment INTEGER NN, same_item TEXT"_s},
    {u"transactions"_s,
     u"uuid TEXT NN PK, order_id TEXT NN, created_at INTEGER NN, finished_at INTEGER, amount INTEGER NN, "
     "rounding INTEGER, discount INTEGER, surcharge INTEGER, method INTEGER NN, status INTEGER NN, "
     "trade_fee INTEGER, eftpos_receipt TEXT, refund_amount INTEGER, refund_uuid TEXT, currency INTEGER NN"_s},
    {u"sync_jobs"_s,
     u"uuid TEXT NN PK, type INTEGER NN, action INTEGER NN, status INTEGER NN, payload TEXT NN, "
     "created_at INTEGER NN, synced_times INTEGER"_s},
    {u"modification_events"_s,
     u"uuid TEXT NN PK, device TEXT, order_id TEXT NN, created_at INTEGER NN, operator TEXT, "
     "modified_items TEXT, need_sync INTEGER NN"_s},
    {u"dunmere_orders"_s,
     u"uuid TEXT NN, order_id TEXT NN PK, external_id TEXT, type INTEGER NN, collected INTEGER NN, "
     "source INTEGER NN, user_id TEXT NN, serial_number INTEGER NN, merchant_id TEXT NN, shop_id TEXT NN, "
     "shop_name TEXT, sale_amount INTEGER NN, actual_amount INTEGER NN, description TEXT, status INTEGER NN, "
     "card_brand TEXT, card_number TEXT, created_time INTEGER NN, lastmod_time INTEGER NN, paid_time "
     "INTEGER, "
     "closed_time INTEGER, order_number INTEGER NN"_s},
    {u"dunmere_order_items"_s,
     u"order_id TEXT NN PK, item_id TEXT NN, product_id TEXT NN, product_name TEXT NN, product_image_list "
     u"TEXT, "
     "product_sku_id TEXT, product_sku_name TEXT NN, original_price INTEGER NN, sale_price INTEGER NN, "
     "quantity INTEGER NN, original_amount INTEGER NN, sale_amount INTEGER NN, available_quantity INTEGER NN"_s},
};

// Turns a table's actual columns into the notation of kNewSchema, in the order SQLite stores them,
// so one string comparison covers names, types, order and constraints.
QString describeColumns(RawSqlite &raw, const QString &table) {
    QStringList parts;
    // notnull is quoted because it is also an SQLite keyword. The rows come back joined by "|", so
    // the split below holds as long as no default contains that character.
    for (const QString &row : raw.rows(
             u"SELECT name, type, \"notnull\", pk, dflt_value FROM pragma_table_info('%1')"_s.arg(table))) {
        const QStringList c = row.split(u'|');
        QString p = c[0] + u' ' + c[1];
        if (c[2] == u"1")
            p += u" NN"_s;
        // pk is 0 for ordinary columns and otherwise the column's position in the key, hence the
        // comparison with "0" and not with "1".
        if (c[3] != u"0")
            p += u" PK"_s;
        // A column without a default yields "<null>" from RawSqlite::rows. A default of 1 is
        // appended as " =1".
        if (c[4] != u"<null>")
            p += u" ="_s + c[4];
        parts << p;
    }
    return parts.join(u", "_s);
}

// The schema of the files the kiosk wrote before: version 1 lacks the sync queue, two order
// columns, one line column and the currency; version 2 lacks only the currency.
const QString kVersion1 =
    u"CREATE TABLE \"orders\" (\"uuid\" TEXT NOT NULL, \"order_number\" INTEGER NOT NULL, \"type\" INTEGER "
    u"NOT NULL, "
    "\"created_at\" INTEGER NOT NULL, \"amount\" INTEGER NOT NULL, \"amount_paid\" INTEGER NULL, "
    "\"refundable_amount\" INTEGER NOT NULL, \"subtotal\" INTEGER NOT NULL, \"payment_status\" INTEGER NOT "
    "NULL, "
    "\"gst_amount\" INTEGER NOT NULL, \"status\" INTEGER NOT NULL, \"store_id\" TEXT NOT NULL, "
    "\"delivery_fee\" INTEGER NULL, \"delivery_detail\" TEXT NULL, \"take_away_detail\" TEXT NULL, "
    "\"client_note\" TEXT NULL, \"num_of_people\" INTEGER NULL, \"table_code\" TEXT NULL, \"surcharge\" "
    "INTEGER NULL, "
    "\"custom_discount\" INTEGER NULL, \"total_trade_fee\" INTEGER NULL, \"short_url\" TEXT NULL, "
    "\"source\" TEXT NULL, PRIMARY KEY (\"uuid\"));"
    "CREATE TABLE \"order_items\" (\"uuid\" TEXT NOT NULL, \"order_id\" TEXT NOT NULL, \"modified_event_id\" "
    "TEXT NULL, "
    "\"product_id\" TEXT NOT NULL, \"quantity\" INTEGER NOT NULL, \"unit_price\" INTEGER NOT NULL, "
    "\"product\" TEXT NOT NULL, \"pager_num\" TEXT NULL, \"note\" TEXT NULL, \"options\" TEXT NULL, "
    "\"measured_value\" REAL NULL, \"print_zone\" TEXT NULL, \"status\" INTEGER NULL, \"discount\" INTEGER "
    "NOT NULL, "
    "\"amount_paid_in_split_payment\" INTEGER NOT NULL, \"quantity_paid_in_split_payment\" INTEGER NOT NULL, "
    "PRIMARY KEY (\"uuid\"));"
    "CREATE TABLE \"transactions\" (\"uuid\" TEXT NOT NULL, \"order_id\" TEXT NOT NULL, \"created_at\" "
    "INTEGER NOT NULL, "
    "\"finished_at\" INTEGER NULL, \"amount\" INTEGER NOT NULL, \"rounding\" INTEGER NULL, \"discount\" "
    "INTEGER NULL, "
    "\"surcharge\" INTEGER NULL, \"method\" INTEGER NOT NULL, \"status\" INTEGER NOT NULL, \"trade_fee\" "
    "INTEGER NULL, "
    "\"eftpos_receipt\" TEXT NULL, \"refund_amount\" INTEGER NULL, \"refund_uuid\" TEXT NULL, PRIMARY KEY (\"uuid\"));"_s;

// To be run after kVersion1, not alone: it alters tables that must already exist. The two together
// give a version 2 file.
const QString kVersion2Additions =
    u"ALTER TABLE orders ADD COLUMN sync_failed INTEGER NULL CHECK (\"sync_failed\" IN (0, 1));"
    "ALTER TABLE orders ADD COLUMN table_id TEXT NULL;"
    "ALTER TABLE order_items ADD COLUMN same_item TEXT NULL;"
    "CREATE TABLE \"sync_jobs\" (\"uuid\" TEXT NOT NULL, \"type\" INTEGER NOT NULL, \"action\" INTEGER NOT "
    "NULL, "
    "\"status\" INTEGER NOT NULL, \"payload\" TEXT NOT NULL, \"created_at\" INTEGER NOT NULL, "
    "\"synced_times\" INTEGER NULL, PRIMARY KEY (\"uuid\"));"_s;

const QString kOrderId = u"0b7c1d2e-0000-4000-8000-000000000001"_s;
const QString kStoreId = u"5f0e8a11-0000-4000-8000-000000000002"_s;
const QString kItemId = u"7a1b2c3d-0000-4000-8000-000000000003"_s;
const QString kTxId = u"9c8b7a6d-0000-4000-8000-000000000004"_s;

// Names just the columns that version 1 already had, so the same statements work on both old
// layouts. One order, one line and one transaction are enough to see whether rows survive the
// upgrade.
void insertOldRows(RawSqlite &raw) {
    raw.exec(
        u"INSERT INTO orders (uuid, order_number, type, created_at, amount, refundable_amount, subtotal, "
        "payment_status, gst_amount, status, store_id, client_note) VALUES ('%1', 12, 1, 1700000000, 1100, "
        "0, "
        "1100, 3, 100, 4, '%2', 'no onion');"
        "INSERT INTO order_items (uuid, order_id, product_id, quantity, unit_price, product, options, "
        "discount, "
        "amount_paid_in_split_payment, quantity_paid_in_split_payment) VALUES ('%3', '%1', '%2', 2, 550, "
        "'{}', "
        "'[]', 0, 0, 0);"
        "INSERT INTO transactions (uuid, order_id, created_at, amount, method, status) VALUES ('%4', '%1', "
        "1700000005, 1100, 31, 1);"_s.arg(kOrderId, kStoreId, kItemId, kTxId));
}

// Any statement through the database opens it; the sync queue is the simplest one.
void touch(AppDatabase &db) {
    (void)db.getPendingSyncJobs();
}

} // namespace

// The tests share no members: each one sets up its own path and its own AppDatabase, so they do
// not depend on running in this order.
class TestDbSchema : public QObject {
    Q_OBJECT
private slots:
    void newFileHasEveryTableWithItsColumns_data();
    void newFileHasEveryTableWithItsColumns();
    void newFileCarriesTruthChecksAndNoExtraIndexes();
    void opensAtFirstStatementOnly();
    void olderFilesUpgradeWithRowsIntact_data();
    void olderFilesUpgradeWithRowsIntact();
    void currentOrNewerFileGetsNoDdl_data();
    void currentOrNewerFileGetsNoDdl();
    void failedUpgradeChangesNothingAndKeepsFailing();
    void unreadableFileIsReportedAndKept();
    void closedDatabaseRefusesStatements();
    void dateTimesKeepWholeSeconds();
    void commitsAreDurableAndFilesOwnerOnly();
    void journalThatCannotBeSetFailsClearly();
};

void TestDbSchema::newFileHasEveryTableWithItsColumns_data() {
    QTest::addColumn<QString>("table");
    for (const QString &t : {u"orders"_s, u"order_items"_s, u"transactions"_s, u"sync_jobs"_s,
                             u"dunmere_order_items"_s, u"modification_events"_s, u"dunmere_orders"_s})
        QTest::newRow(qPrintable(t)) << t;
}

void TestDbSchema::newFileHasEveryTableWithItsColumns() {
    QFETCH(QString, table);
    // The docs folder is not created here, so opening the database has to make it.
    const QString path = testsupport::makeTempDir() + u"/docs/ruzuvuri.sqlite"_s;
    AppDatabase db(path);
    touch(db);
    // Opened after touch: before the first statement the file would not exist, and this connection
    // would create an empty one.
    RawSqlite raw(path);
    QCOMPARE(raw.integer(u"PRAGMA user_version"_s), 3);
    // Along with the column comparison, the count makes sure that no extra table turns up.
    QCOMPARE(raw.tables().size(), 7);
    QCOMPARE(describeColumns(raw, table), kNewSchema.value(table));
    QCOMPARE(raw.integer(u"SELECT count(*) FROM \"%1\""_s.arg(table)), 0);
}

void TestDbSchema::newFileCarriesTruthChecksAndNoExtraIndexes() {
    const QString path = testsupport::makeTempDir() + u"/ruzuvuri.sqlite"_s;
    AppDatabase db(path);
    touch(db);
    RawSqlite raw(path);
    QVERIFY(raw.text(u"SELECT sql FROM sqlite_master WHERE name = 'orders'"_s)
                .contains(u"\"sync_failed\" INTEGER NULL CHECK (\"sync_failed\" IN (0, 1))"_s));
    QVERIFY(raw.text(u"SELECT sql FROM sqlite_master WHERE name = 'modification_events'"_s)
                .contains(u"\"need_sync\" INTEGER NOT NULL CHECK (\"need_sync\" IN (0, 1))"_s));
    // Only the primary keys' own indexes.
    QCOMPARE(raw.integer(u"SELECT count(*) FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"_s),
             0);
    // SQLite makes one index by itself for each of the seven text primary keys. Such an index has
    // no SQL text, so the check above does not count it.
    QCOMPARE(raw.integer(u"SELECT count(*) FROM sqlite_master WHERE type = 'index'"_s), 7);
    // LIKE ignores case for ASCII letters, so any spelling is found. New files carry no defaults;
    // the currency default belongs to upgraded files.
    QCOMPARE(raw.integer(
                 u"SELECT count(*) FROM sqlite_master WHERE sql LIKE '%FOREIGN%' OR sql LIKE '%DEFAULT%'"_s),
             0);
}

void TestDbSchema::opensAtFirstStatementOnly() {
    const QString path = testsupport::makeTempDir() + u"/ruzuvuri.sqlite"_s;
    {
        AppDatabase db(path);
        QVERIFY(!QFile::exists(path));
    }
    // Checked again after the object is gone: destroying a database that was never used must not
    // create the file either.
    QVERIFY(!QFile::exists(path));
    QVERIFY(AppDatabase::defaultPath().endsWith(u"/ruzuvuri.sqlite"_s));
}

void TestDbSchema::olderFilesUpgradeWithRowsIntact_data() {
    QTest::addColumn<int>("version");
    QTest::newRow("version 1") << 1;
    QTest::newRow("version 2") << 2;
}

void TestDbSchema::olderFilesUpgradeWithRowsIntact() {
    QFETCH(int, version);
    const QString path = testsupport::makeTempDir() + u"/ruzuvuri.sqlite"_s;
    {
        // The block closes this connection before AppDatabase opens the file, so the upgrade has
        // the file to itself.
        RawSqlite raw(path);
        raw.exec(kVersion1);
        if (version == 2)
            raw.exec(kVersion2Additions);
        insertOldRows(raw);
        // SQLite starts a file at user_version 0, so the old version has to be stamped by hand.
        raw.exec(u"PRAGMA user_version = %1"_s.arg(version));
    }
    AppDatabase db(path);
    touch(db);

    RawSqlite raw(path);
    QCOMPARE(raw.integer(u"PRAGMA user_version"_s), 3);
    QCOMPARE(describeColumns(raw, u"orders"_s), kNewSchema.value(u"orders"_s));
    QCOMPARE(describeColumns(raw, u"order_items"_s), kNewSchema.value(u"order_items"_s));
    QCOMPARE(describeColumns(raw, u"sync_jobs"_s), kNewSchema.value(u"sync_jobs"_s));
    // An upgraded file gets the currency with a default so earlier payments read as AUD.
    QCOMPARE(describeColumns(raw, u"transactions"_s), kNewSchema.value(u"transactions"_s) + u" =1"_s);
    // Tables the queries need are there too, though older files never had them.
    QCOMPARE(raw.tables().size(), 7);
    QCOMPARE(describeColumns(raw, u"modification_events"_s), kNewSchema.value(u"modification_events"_s));

    // The two added order columns read as NULL in the old row, and the values written before are
    // unchanged.
    QCOMPARE(
        raw.rows(u"SELECT uuid, order_number, amount, payment_status, client_note, sync_failed, table_id "
                 "FROM orders"_s),
        QStringList{kOrderId + u"|12|1100|3|no onion|<null>|<null>"_s});
    QCOMPARE(raw.rows(u"SELECT uuid, quantity, unit_price, same_item FROM order_items"_s),
             QStringList{kItemId + u"|2|550|<null>"_s});
    // The row was inserted without a currency, so the 1 comes from the default of the added
    // column.
    QCOMPARE(raw.rows(u"SELECT uuid, method, currency FROM transactions"_s), QStringList{kTxId + u"|31|1"_s});
}

void TestDbSchema::currentOrNewerFileGetsNoDdl_data() {
    QTest::addColumn<int>("version");
    QTest::newRow("current") << 3;
    QTest::newRow("newer") << 4;
}

// The version number alone decides: a file stamped 3 or higher is used as it is, even when its
// tables do not match.
void TestDbSchema::currentOrNewerFileGetsNoDdl() {
    QFETCH(int, version);
    const QString path = testsupport::makeTempDir() + u"/ruzuvuri.sqlite"_s;
    qint64 schemaCookie = 0;
    {
        // A file that lacks tables a new file has: any DDL would show.
        RawSqlite raw(path);
        raw.exec(kVersion1 + kVersion2Additions);
        raw.exec(u"PRAGMA user_version = %1"_s.arg(version));
        // SQLite raises this number with each schema change, so it is read after the tables are
        // made. Setting user_version does not affect it.
        schemaCookie = raw.integer(u"PRAGMA schema_version"_s);
    }
    AppDatabase db(path);
    // The query works because sync_jobs is among the tables built by hand.
    QVERIFY(db.getPendingSyncJobs().isEmpty());
    RawSqlite raw(path);
    QCOMPARE(raw.integer(u"PRAGMA schema_version"_s), schemaCookie);
    QCOMPARE(raw.integer(u"PRAGMA user_version"_s), version);
    // orders, order_items, transactions and sync_jobs; the three tables a new file would also have
    // are not added.
    QCOMPARE(raw.tables().size(), 4);
}

void TestDbSchema::failedUpgradeChangesNothingAndKeepsFailing() {
    const QString path = testsupport::makeTempDir() + u"/ruzuvuri.sqlite"_s;
    {
        // "transactions" is a view here, so adding the currency column fails after the order
        // columns were added: all of it must be undone.
        RawSqlite raw(path);
        raw.exec(kVersion1);
        // A view keeps the name in use, but SQLite refuses to add a column to it.
        raw.exec(u"DROP TABLE transactions; CREATE VIEW transactions AS SELECT uuid, order_id FROM orders;"
                 "PRAGMA user_version = 1;"_s);
    }
    AppDatabase db(path);
    QString first;
    try {
        touch(db);
        QFAIL("the upgrade should fail");
    } catch (const DatabaseError &e) {
        first = e.message();
    }
    // The message has to say which version the upgrade started from.
    QVERIFY(first.contains(u"version 1"_s));
    try {
        touch(db);
        QFAIL("later statements should fail too");
    } catch (const DatabaseError &e) {
        // The second attempt must report the same text, not carry on with a file that is half
        // upgraded.
        QCOMPARE(e.message(), first);
    }
    RawSqlite raw(path);
    // All three checks belong together: the version number, the added columns and the new table
    // must go back with the same rollback.
    QCOMPARE(raw.integer(u"PRAGMA user_version"_s), 1);
    QVERIFY(!describeColumns(raw, u"orders"_s).contains(u"sync_failed"_s));
    QVERIFY(!raw.tables().contains(u"sync_jobs"_s));
}

void TestDbSchema::unreadableFileIsReportedAndKept() {
    const QString path = testsupport::makeTempDir() + u"/ruzuvuri.sqlite"_s;
    // 39 bytes repeated 200 times give 7800, well past the 100-byte header, so SQLite sees a file
    // with wrong content and not an empty one.
    const QByteArray garbage = QByteArray("not a database, but someone's only copy").repeated(200);
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(garbage);
    }
    AppDatabase db(path);
    // Two rounds, because the first failure must not lead the second attempt to replace the file.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            touch(db);
            QFAIL("opening should fail");
        } catch (const DatabaseError &e) {
            // The message has to carry both the path and SQLite's own reason.
            QVERIFY2(e.message().contains(path), qPrintable(e.message()));
            QVERIFY2(e.message().contains(u"not a database"_s), qPrintable(e.message()));
        }
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Compared byte for byte: a failed open must write nothing into the file.
    QCOMPARE(f.readAll(), garbage);

    // A folder that cannot be created is reported the same way.
    AppDatabase blocked(path + u"/inside/ruzuvuri.sqlite"_s);
    // Here the parent of the wanted folder is a regular file, so creating the folder cannot
    // succeed.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, touch(blocked));
}

// Statements open the database on demand, but not after close: the next one must throw instead of
// opening the file again.
void TestDbSchema::closedDatabaseRefusesStatements() {
    AppDatabase db(testsupport::makeTempDir() + u"/ruzuvuri.sqlite"_s);
    touch(db);
    db.close();
    QVERIFY_THROWS_EXCEPTION(DatabaseError, touch(db));
}

void TestDbSchema::dateTimesKeepWholeSeconds() {
    const QString path = testsupport::makeTempDir() + u"/ruzuvuri.sqlite"_s;
    // The 900 milliseconds are there to be lost: the column stores whole seconds.
    const QDateTime noon(QDate(2024, 3, 5), QTime(12, 0, 0, 900));
    // The second argument supplies the current time, fixed here so that the test does not depend
    // on the real clock.
    AppDatabase db(path, [noon] { return noon; });
    touch(db);
    // The temporary connection closes at the end of the statement. toSecsSinceEpoch drops the
    // fraction, so exactly 12:00:00 is stored.
    RawSqlite(path).exec(u"INSERT INTO sync_jobs VALUES ('%1', 0, 0, 0, '{}', %2, NULL)"_s.arg(kOrderId).arg(
        noon.toSecsSinceEpoch()));
    const QList<SyncJobDB> jobs = db.getPendingSyncJobs();
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs[0].createdAt, QDateTime(QDate(2024, 3, 5), QTime(12, 0, 0)));
    // JSON holds milliseconds, so a remainder of 0 means that no fraction came back.
    QCOMPARE(jobs[0].toJson().value(u"createdAt"_s).toInteger() % 1000, 0);
}

namespace {
// Masks out the owner's bits; an empty result means that neither the group nor others have access.
QFileDevice::Permissions othersOf(const QString &path) {
    return QFile::permissions(path) &
           (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}
} // namespace

void TestDbSchema::commitsAreDurableAndFilesOwnerOnly() {
    // The mask applies to the whole process, so the old value is kept and put back at the end.
    const mode_t before = ::umask(022); // the usual default, which would leave the files 0644
    const QString root = testsupport::makeTempDir();
    const QString path = root + u"/docs/ruzuvuri.sqlite"_s;
    {
        AppDatabase db(path);
        db.updateSyncJobSyncedTimes(u"none"_s, 1); // a write, so the log file exists
        RawSqlite raw(path);
        // Write-ahead logging is recorded in the file itself, so a second connection can see it.
        QCOMPARE(raw.text(u"PRAGMA journal_mode"_s), u"wal"_s);
        QCOMPARE(raw.integer(u"PRAGMA user_version"_s), 3);
        // SQLite removes the -wal and -shm files when the last connection closes, so they are
        // checked while db and raw are still open.
        for (const QString &file : {path, path + u"-wal"_s, path + u"-shm"_s}) {
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
            QCOMPARE(othersOf(file), QFileDevice::Permissions());
        }
        // The folder counts too: the database creates it, and it must be closed to others like the
        // files inside.
        QCOMPARE(othersOf(root + u"/docs"_s), QFileDevice::Permissions());
    }

    // A file an earlier version left readable is tightened when it is opened.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // A second object is needed because permissions are tightened on opening, and the first one is
    // already gone.
    AppDatabase again(path);
    touch(again);
    QCOMPARE(othersOf(path), QFileDevice::Permissions());
    ::umask(before);
}

void TestDbSchema::journalThatCannotBeSetFailsClearly() {
    const QString path = testsupport::makeTempDir() + u"/ruzuvuri.sqlite"_s;
    RawSqlite reader(path);
    // BEGIN alone takes no lock; the SELECT after it takes the shared lock, which then lasts until
    // COMMIT.
    reader.exec(u"CREATE TABLE held (x); BEGIN; SELECT count(*) FROM held;"_s);
    // The open read keeps the file in its rollback journal: switching needs it alone.
    (void)reader.integer(u"SELECT count(*) FROM held"_s);
    AppDatabase db(path);
    try {
        touch(db);
        QFAIL("opening should fail while write-ahead logging cannot be set");
    } catch (const DatabaseError &e) {
        // The message must name the step that failed, as a plain lock error would not tell what
        // was being attempted.
        QVERIFY2(e.message().contains(u"write-ahead logging"_s), qPrintable(e.message()));
    }
    // Ends the read transaction and releases its lock, although the connection itself stays open.
    reader.exec(u"COMMIT"_s);
    touch(db); // the next statement tries again
    // Read over a fresh connection, to show that the mode has reached the file.
    QCOMPARE(RawSqlite(path).text(u"PRAGMA journal_mode"_s), u"wal"_s);
}

// Supplies main with a QCoreApplication and no GUI. The moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDbSchema)
#include "tst_dbschema.moc"
