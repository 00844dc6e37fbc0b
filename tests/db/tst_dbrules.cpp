/*
 * Checks the two layers that keep bad rows out: validateIntegrity, which looks at a value set
 * before any SQL runs, and the constraints SQLite itself holds. The first tests start from a
 * complete value set, spoil one column and expect the error to name it, or expect a whole write to
 * leave the file unchanged. Another sends raw SQL past the validation to see what the table
 * definitions refuse. The last two cover how value sets and records tell absent, null and zero
 * apart when read, compared and printed.
 */
#include "RawSqlite.h"
#include "TestSupport.h"
#include "db/AppDatabase.h"
#include "db/DatabaseError.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Exactly 36 characters, the length the id columns demand; the tests cut it to 35 or append one
// character to get 37.
const QString kUuid = u"0b7c1d2e-0000-4000-8000-000000000001"_s;
const QString kStore = u"5f0e8a11-0000-4000-8000-000000000002"_s;

// A value set that passes validation as it stands. Tests change one column of a fresh copy, so a
// refusal can be traced to that change.
OrdersCompanion fullOrder() {
    return OrdersCompanion::insert(kUuid, 7, OrderType::TAKEAWAY, QDateTime::currentDateTime(), 1100, 1100,
                                   PaymentStatus::UNPAID, 100, OrderStatus::PENDING, kStore);
}

// Columns such as options and print_zone stay absent here, and the set is still expected to be
// accepted.
OrderItemsCompanion fullLine() {
    OrderItemsCompanion c;
    c.uuid = kUuid;
    c.orderId = kUuid;
    c.productId = kStore;
    c.quantity = qint64(1);
    c.unitPrice = qint64(500);
    c.product = u"{}"_s;
    c.discount = qint64(0);
    c.amountPaidInSplitPayment = qint64(0);
    c.quantityPaidInSplitPayment = qint64(0);
    return c;
}

// The order id is a different value from the transaction's own uuid, so the two columns cannot be
// confused in a row.
TransactionsCompanion fullTx() {
    TransactionsCompanion c;
    c.uuid = kUuid;
    c.orderId = kStore;
    c.createdAt = QDateTime::currentDateTime();
    c.amount = qint64(1100);
    c.method = PaymentMethod::CARD;
    c.status = TransactionStatus::INITIATED;
    c.currency = Currency::AUD;
    return c;
}

ModificationEventsCompanion fullEvent() {
    ModificationEventsCompanion c;
    c.uuid = kUuid;
    c.orderId = kStore;
    c.createdAt = QDateTime::currentDateTime();
    c.needSync = false;
    return c;
}

SyncJobsCompanion fullJob() {
    SyncJobsCompanion c;
    c.uuid = kUuid;
    c.type = SyncJobType::ORDER;
    c.action = SyncJobAction::CREATE;
    c.status = SyncJobStatus::PENDING;
    c.payload = u"{}"_s;
    c.createdAt = QDateTime::currentDateTime();
    return c;
}

// A value set under test: its table and its present columns.
struct Case {
    // Not owned: it points into the test object's m_tables, which outlives the data rows.
    const TableInfo *table = nullptr;
    QList<ColumnValue> columns;
};

} // namespace

// Lets addColumn and QFETCH carry a Case. The macro has to stand at global scope, after the type
// is complete.
Q_DECLARE_METATYPE(Case)

class TestDbRules : public QObject {
    Q_OBJECT
private slots:
    void columnRules_data();
    void columnRules();
    void refusedWriteReachesNoSql_data();
    void refusedWriteReachesNoSql();
    void sqliteChecksGuardWhatValidationLeaves_data();
    void sqliteChecksGuardWhatValidationLeaves();
    void valueSetsKnowAbsentFromNull();
    void recordsCompareAndPrintFieldByField();

private:
    // No statement is run through it, so no file is opened. It has to be a member because the rows
    // made in columnRules_data keep pointers to its tables until columnRules has used them.
    AppDatabase m_tables{QString()}; // only its table descriptions are used here
};

void TestDbRules::columnRules_data() {
    QTest::addColumn<Case>("value");
    QTest::addColumn<bool>("inserting");
    QTest::addColumn<QString>("rejected"); // the column named in the error; empty when accepted

    const Orders *orders = &m_tables.orders();
    // Applies one change to a fresh fullOrder, so no row inherits the fault of another.
    // companionColumns then passes on just the columns that are present.
    const auto order = [](auto change) {
        OrdersCompanion c = fullOrder();
        change(c);
        return companionColumns(c);
    };
    QTest::newRow("order complete") << Case{orders, order([](auto &) {})} << true << QString();
    QTest::newRow("order without number")
        << Case{orders, order([](auto &c) { c.orderNumber = {}; })} << true << u"order_number"_s;
    // Validation lets a missing type through; the row of the same name in
    // sqliteChecksGuardWhatValidationLeaves_data shows SQLite refusing it.
    QTest::newRow("order without type: left to SQLite")
        << Case{orders, order([](auto &c) { c.type = {}; })} << true << QString();
    QTest::newRow("uuid 35") << Case{orders, order([](auto &c) { c.uuid = kUuid.left(35); })} << true
                             << u"uuid"_s;
    QTest::newRow("uuid 37") << Case{orders, order([](auto &c) { c.uuid = kUuid + u'0'; })} << true
                             << u"uuid"_s;
    // Null is not the same as absent: the column is present and carries NULL, which a required
    // column must refuse.
    QTest::newRow("store id NULL") << Case{orders, order([](auto &c) { c.storeId = Value<QString>::null(); })}
                                   << true << u"store_id"_s;
    // The note needs at least one character if it has a value. A single blank is enough, as
    // nothing is trimmed, and NULL is allowed because the column is nullable.
    QTest::newRow("empty note") << Case{orders, order([](auto &c) { c.clientNote = u""_s; })} << true
                                << u"client_note"_s;
    QTest::newRow("one-blank note") << Case{orders, order([](auto &c) { c.clientNote = u" "_s; })} << true
                                    << QString();
    QTest::newRow("NULL note") << Case{orders, order([](auto &c) { c.clientNote = Value<QString>::null(); })}
                               << true << QString();
    QTest::newRow("note 100") << Case{orders, order([](auto &c) { c.clientNote = QString(100, u'n'); })}
                              << true << QString();
    QTest::newRow("note 101") << Case{orders, order([](auto &c) { c.clientNote = QString(101, u'n'); })}
                              << true << u"client_note"_s;
    // Lengths count UTF-16 code units: 50 emoji fill the 100 exactly, 51 do not fit.
    QTest::newRow("note 50 emoji") << Case{orders, order([](auto &c) { c.clientNote = u"😀"_s.repeated(50); })}
                                   << true << QString();
    QTest::newRow("note 51 emoji") << Case{orders, order([](auto &c) { c.clientNote = u"😀"_s.repeated(51); })}
                                   << true << u"client_note"_s;
    // Table codes follow the same pattern as notes with a limit of 20: 20 passes, 21 and empty do
    // not.
    QTest::newRow("table code 20") << Case{orders, order([](auto &c) { c.tableCode = QString(20, u'T'); })}
                                   << true << QString();
    QTest::newRow("table code 21") << Case{orders, order([](auto &c) { c.tableCode = QString(21, u'T'); })}
                                   << true << u"table_code"_s;
    QTest::newRow("empty table code")
        << Case{orders, order([](auto &c) { c.tableCode = u""_s; })} << true << u"table_code"_s;

    // The same one-column set is accepted as an update and refused as an insert. Required columns
    // may be missing only when inserting is false.
    OrdersCompanion paid;
    paid.paymentStatus = PaymentStatus::PAID;
    QTest::newRow("update of one column") << Case{orders, companionColumns(paid)} << false << QString();
    QTest::newRow("same value set as insert") << Case{orders, companionColumns(paid)} << true << u"uuid"_s;
    OrdersCompanion badUpdate;
    badUpdate.tableCode = QString(21, u'T');
    QTest::newRow("update checks lengths")
        << Case{orders, companionColumns(badUpdate)} << false << u"table_code"_s;
    // An update may leave amount out, but it may not set it to NULL.
    OrdersCompanion nullUpdate;
    nullUpdate.amount = Value<qint64>::null();
    QTest::newRow("update checks NULL") << Case{orders, companionColumns(nullUpdate)} << false << u"amount"_s;

    OrderItemsCompanion line = fullLine();
    QTest::newRow("line complete") << Case{&m_tables.orderItems(), companionColumns(line)} << true
                                   << QString();
    line.productId = kStore.left(35);
    QTest::newRow("line product id 35")
        << Case{&m_tables.orderItems(), companionColumns(line)} << true << u"product_id"_s;
    // Starts over from a complete line; otherwise the short product id would still be in the set
    // and the next row would have two faults.
    line = fullLine();
    line.discount = {};
    QTest::newRow("line without discount")
        << Case{&m_tables.orderItems(), companionColumns(line)} << true << u"discount"_s;

    TransactionsCompanion tx = fullTx();
    QTest::newRow("transaction complete")
        << Case{&m_tables.transactions(), companionColumns(tx)} << true << QString();
    tx.amount = {};
    QTest::newRow("transaction without amount")
        << Case{&m_tables.transactions(), companionColumns(tx)} << true << u"amount"_s;
    // Reset for the same reason: the amount removed above must be back before the order id is made
    // too long.
    tx = fullTx();
    tx.orderId = kStore + u'x';
    QTest::newRow("transaction order id 37")
        << Case{&m_tables.transactions(), companionColumns(tx)} << true << u"order_id"_s;

    ModificationEventsCompanion ev = fullEvent();
    QTest::newRow("event complete") << Case{&m_tables.modificationEvents(), companionColumns(ev)} << true
                                    << QString();
    // Assigning {} makes the column absent, which differs from storing false.
    ev.needSync = {};
    QTest::newRow("event without need_sync")
        << Case{&m_tables.modificationEvents(), companionColumns(ev)} << true << u"need_sync"_s;

    SyncJobsCompanion job = fullJob();
    job.payload = {};
    QTest::newRow("job without payload")
        << Case{&m_tables.syncJobs(), companionColumns(job)} << true << u"payload"_s;
}

// Handles both outcomes in one body: an accepted set must have an empty rejected, and a refused
// one must name the expected column.
void TestDbRules::columnRules() {
    QFETCH(Case, value);
    QFETCH(bool, inserting);
    QFETCH(QString, rejected);
    try {
        value.table->validateIntegrity(value.columns, inserting);
        // Reached only when nothing was thrown, so a non-empty rejected means a fault slipped
        // through.
        QVERIFY2(rejected.isEmpty(), qPrintable(u"accepted, expected to refuse "_s + rejected));
    } catch (const DataValidationError &e) {
        QVERIFY2(!rejected.isEmpty(), e.what());
        // The colon is part of the match so that "amount" is not satisfied by a problem that
        // starts with "amount_paid:". One matching entry is enough; further problems in the list
        // are not compared.
        const bool named = std::any_of(e.problems().begin(), e.problems().end(),
                                       [&](const QString &p) { return p.startsWith(rejected + u':'); });
        QVERIFY2(named, e.what());
    }
}

void TestDbRules::refusedWriteReachesNoSql_data() {
    // Selects the branch in refusedWriteReachesNoSql: 0 inserts a transaction, 1 and 2 insert an
    // order.
    QTest::addColumn<int>("write");
    QTest::newRow("insertTransaction, uuid 35") << 0;
    QTest::newRow("insertOrder, line without product") << 1;
    QTest::newRow("insertOrder, note of 101") << 2;
}

void TestDbRules::refusedWriteReachesNoSql() {
    QFETCH(int, write);
    const QString path = testsupport::makeTempDir() + u"/ruzuvuri.sqlite"_s;
    // The query makes the database create its tables now. Done later, that work would change
    // data_version and spoil the comparison.
    AppDatabase db(path);
    (void)db.getPendingSyncJobs();
    RawSqlite raw(path);
    // SQLite changes this value when another connection commits to the file. It has meaning only
    // within one connection, so both readings go through raw.
    const qint64 changesBefore = raw.integer(u"PRAGMA data_version"_s);

    // The lambda is called on the spot, inside the macro, so that the exception passes through the
    // macro's own try block.
    QVERIFY_THROWS_EXCEPTION(DataValidationError, [&] {
        if (write == 0) {
            TransactionsCompanion tx = fullTx();
            tx.uuid = kUuid.left(35);
            db.insertTransaction(tx, true);
        } else if (write == 1) {
            // The order itself is valid and just its line is faulty, so this shows that the order
            // is not written ahead of a line that is then refused.
            OrderItemsCompanion line = fullLine();
            line.product = {};
            db.insertOrder(fullOrder(), {line}, true);
        } else {
            OrdersCompanion o = fullOrder();
            o.clientNote = QString(101, u'n');
            db.insertOrder(o, {fullLine()}, true);
        }
    }());
    // Empty tables alone would not rule out an insert followed by a delete; the unchanged
    // data_version does.
    for (const QString &t : raw.tables())
        QCOMPARE(raw.integer(u"SELECT count(*) FROM \"%1\""_s.arg(t)), 0);
    QCOMPARE(raw.integer(u"PRAGMA data_version"_s), changesBefore);
}

void TestDbRules::sqliteChecksGuardWhatValidationLeaves_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("accepted");
    // %1 fills both id columns and %2 the flag under test, so the flag is the sole difference
    // between the two rows.
    const QString event = u"INSERT INTO modification_events (uuid, order_id, created_at, need_sync) "
                          "VALUES ('%1', '%1', 0, %2)"_s;
    QTest::newRow("need_sync 1") << event.arg(kUuid, u"1"_s) << true;
    QTest::newRow("need_sync 2") << event.arg(kUuid, u"2"_s) << false;
    const QString order =
        u"INSERT INTO orders (uuid, order_number, type, created_at, amount, refundable_amount, "
        "subtotal, payment_status, gst_amount, status, store_id, sync_failed) VALUES ('%1', 1, 0, 0, "
        "0, 0, 0, 0, 0, 0, '%1', %2)"_s;
    // A CHECK fails only when its expression is false. NULL IN (0, 1) yields NULL, so an unset
    // flag passes while 2 does not.
    QTest::newRow("sync_failed NULL") << order.arg(kUuid, u"NULL"_s) << true;
    QTest::newRow("sync_failed 2") << order.arg(kUuid, u"2"_s) << false;
    QTest::newRow("order without type")
        << u"INSERT INTO orders (uuid, order_number, created_at, amount, refundable_amount, subtotal, "
           "payment_status, gst_amount, status, store_id) VALUES ('%1', 1, 0, 0, 0, 0, 0, 0, 0, '%1')"_s.arg(
               kUuid)
        << false;
    // Values are given by position, so this text depends on the column order of
    // dunmere_order_items.
    const QString member =
        u"INSERT INTO dunmere_order_items VALUES ('%1', 'i%2', 'p', 'n', NULL, NULL, 's', 1, 1, "
        "1, 1, 1, 1);"_s;
    // The primary key of this table is order_id alone, so the second insert collides even though
    // its item id differs. The first one succeeds, and the pair still counts as refused.
    QTest::newRow("second member line of one order")
        << member.arg(kUuid, u"1"_s) + member.arg(kUuid, u"2"_s) << false;
}

// Uses AppDatabase just to create the tables, then writes over the plain connection, where no
// validation stands in front of the constraints.
void TestDbRules::sqliteChecksGuardWhatValidationLeaves() {
    QFETCH(QString, sql);
    QFETCH(bool, accepted);
    const QString path = testsupport::makeTempDir() + u"/ruzuvuri.sqlite"_s;
    AppDatabase db(path);
    (void)db.getPendingSyncJobs();
    RawSqlite raw(path);
    bool ok = true;
    try {
        raw.exec(sql);
    } catch (const SQLite::Exception &) {
        ok = false;
    }
    QCOMPARE(ok, accepted);
}

// A column has three states: absent ones are left out of the column list, null ones are listed
// with std::monostate, and the rest carry their value.
void TestDbRules::valueSetsKnowAbsentFromNull() {
    OrdersCompanion c;
    c.uuid = kUuid;
    c.clientNote = Value<QString>::null();
    const QList<ColumnValue> cols = companionColumns(c);
    // Two of the order's columns were set, so two come back, in table order.
    QCOMPARE(cols.size(), 2);
    QCOMPARE(cols[1].column, u"client_note"_s);
    QVERIFY(std::holds_alternative<std::monostate>(cols[1].value));
    QVERIFY(c.toString().startsWith(u"OrdersCompanion(uuid: %1, orderNumber: absent, "_s.arg(kUuid)));
    QVERIFY(c.toString().contains(u"clientNote: null, "_s));
    QVERIFY(c.toString().endsWith(u"tableId: absent, rowid: absent)"_s));
    // fullOrder passes no zero, so this 0 is filled in by insert itself, while amountPaid stays
    // absent.
    QCOMPARE(fullOrder().refundableAmount, Value<qint64>(0));
    QVERIFY(!fullOrder().amountPaid.present());
}

// Equality, hash, text and JSON must all take in the nullable fields as well.
void TestDbRules::recordsCompareAndPrintFieldByField() {
    SyncJobDB a;
    a.uuid = kUuid;
    a.type = SyncJobType::TRANSACTION;
    a.action = SyncJobAction::UPDATE;
    a.payload = u"{}"_s;
    a.createdAt = QDateTime::fromSecsSinceEpoch(1700000000);
    SyncJobDB b = a;
    QCOMPARE(a, b);
    QCOMPARE(qHash(a), qHash(b));
    // Null and 0 count as different: a job whose counter was never set is not equal to one set to
    // zero.
    b.syncedTimes = 0;
    QVERIFY(a != b);
    // status was never assigned above, so PENDING is the record's default.
    QVERIFY(a.toString().startsWith(
        u"SyncJobDB(uuid: %1, type: SyncJobType.TRANSACTION, "
        "action: SyncJobAction.UPDATE, status: SyncJobStatus.PENDING, "_s.arg(kUuid)));
    QVERIFY(a.toString().endsWith(u", syncedTimes: null)"_s));
    const QJsonObject json = a.toJson();
    // All seven fields appear, with syncedTimes as an explicit null instead of a missing key.
    QCOMPARE(json.keys().size(), 7);
    QCOMPARE(json.value(u"type"_s).toInt(), 1);
    // JSON holds milliseconds: 1700000000 seconds become 1700000000000.
    QCOMPARE(json.value(u"createdAt"_s).toInteger(), 1700000000000);
    QVERIFY(json.value(u"syncedTimes"_s).isNull());
}

QTEST_GUILESS_MAIN(TestDbRules)
#include "tst_dbrules.moc"
