/*
 * Exercises AppDatabase's order, transaction, modification event and sync job handling against a
 * real SQLite file in a temporary directory. Writes go through m_db, and their results are checked
 * twice: through m_db's own reads and through m_raw, a second connection to the same file that
 * sees just what was committed. Both connections are rebuilt around each data row, so every case
 * starts with an empty database. The recurring questions are what a write stores, whether it
 * queues a sync job, and whether a failure part-way leaves anything behind.
 */
#include "DbFixtures.h"
#include "RawSqlite.h"
#include "TestSupport.h"
#include "db/AppDatabase.h"
#include "db/DatabaseError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace fixtures;

namespace {

// Text that is not a JSON object gives an empty QJsonObject here, so a malformed payload shows up
// as missing values in the comparisons that follow and not as a parse error.
QJsonObject payloadOf(const SyncJobDB &job) {
    return QJsonDocument::fromJson(job.payload.toUtf8()).object();
}

// A whole second on purpose: stored times lose their milliseconds, so tests add an offset such as
// 700 ms to this value and expect exactly kNoon back. It carries no time zone, so it is local
// time.
const QDateTime kNoon(QDate(2024, 6, 14), QTime(12, 0));

} // namespace

// Qt Test runs the private slots as tests, apart from init() and cleanup(), which it calls around
// each data row, and the slots ending in _data, which supply the rows for the test of the same
// name. Renaming a test without its _data slot breaks that link, and QFETCH then finds no data.
class TestOrderQueries : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void insertOrderStoresLinesAndQueuesWhenOffline_data();
    void insertOrderStoresLinesAndQueuesWhenOffline();
    void getOrdersFiltersByDayAndStatus_data();
    void getOrdersFiltersByDayAndStatus();
    void orderSummariesMatchTheFullOrders_data();
    void orderSummariesMatchTheFullOrders();
    void orderSummariesCheckStoredValues_data();
    void orderSummariesCheckStoredValues();
    void getOrderByIdOfAbsentOrder();
    void updateOrderQueuesTheChangedOrder();
    void transactionsQueueTheirRowWhenOffline();
    void completeTransactionKeepsAnEarlierReceipt_data();
    void completeTransactionKeepsAnEarlierReceipt();
    void absentRowsOnUpdates();
    void updateOrderFromApiReplacesLinesAndEvents();
    void updateOrderFromApiWithoutLinesKeepsThem();
    void failingWriteLeavesNothing_data();
    void failingWriteLeavesNothing();
    void completionIsOneTransaction_data();
    void completionIsOneTransaction();
    void innerFailureLeavesNothingInsideAnOuterWrite();

private:
    // Counts through the raw connection, so rows of a transaction still open on m_db would not be
    // included. The table name is pasted into the SQL between double quotes, because a name cannot
    // be bound as a parameter.
    int countRows(const QString &table) {
        return int(m_raw->integer(u"SELECT count(*) FROM \"%1\""_s.arg(table)));
    }
    std::unique_ptr<AppDatabase> m_db;
    std::unique_ptr<RawSqlite> m_raw;
    // The clock handed to AppDatabase reads this member at each call. A test could move time
    // forward by assigning to it, without rebuilding the database.
    QDateTime m_now = kNoon;
};

void TestOrderQueries::init() {
    const QString path = testsupport::makeTempDir() + u"/ruzuvuri.sqlite"_s;
    // The lambda captures this, so the database must not outlive the test object. A query is run
    // through AppDatabase before the raw connection opens the same path, and that order should
    // stay.
    m_db = std::make_unique<AppDatabase>(path, [this] { return m_now; });
    (void)m_db->getPendingSyncJobs();
    m_raw = std::make_unique<RawSqlite>(path);
}

void TestOrderQueries::cleanup() {
    // Closed in the reverse order of init(): the raw connection goes first, while AppDatabase
    // still has the file open.
    m_raw.reset();
    m_db.reset();
}

void TestOrderQueries::insertOrderStoresLinesAndQueuesWhenOffline_data() {
    QTest::addColumn<bool>("offline");
    QTest::newRow("online") << false;
    QTest::newRow("offline") << true;
}

void TestOrderQueries::insertOrderStoresLinesAndQueuesWhenOffline() {
    QFETCH(bool, offline);
    // The creation time goes in with 700 ms and must come back as 12:00:00 sharp. The two lines
    // hold 1 and 3 units, so the returned order has two items but an item quantity of 4.
    const Order stored =
        m_db->insertOrder(order(1, kNoon.addMSecs(700)), {line(11, 1, 1), line(12, 1, 3)}, offline);
    QCOMPARE(stored.uuid, id(1));
    QCOMPARE(stored.createdAt, kNoon);
    QCOMPARE(stored.items.size(), 2);
    QCOMPARE(stored.itemQuantity(), 4);
    QCOMPARE(stored.firstName, u"Bo"_s);
    QCOMPARE(stored.lastName, u"Li"_s);
    QCOMPARE(stored.syncFailed, false);

    const QList<SyncJobDB> jobs = m_db->getPendingSyncJobs();
    QCOMPARE(jobs.size(), offline ? 1 : 0);
    if (!offline)
        return;
    // Reached in the offline case alone. The job must describe a creation that has not been sent
    // yet, with no count of sync attempts.
    QCOMPARE(jobs[0].type, SyncJobType::ORDER);
    QCOMPARE(jobs[0].action, SyncJobAction::CREATE);
    QCOMPARE(jobs[0].status, SyncJobStatus::PENDING);
    QCOMPARE(jobs[0].syncedTimes, std::nullopt);
    QCOMPARE(jobs[0].createdAt, kNoon);
    // The payload is built from the order as stored, not as passed in, so its time is already cut
    // to the second. It lists units and not lines: quantities 1 and 3 give four entries under
    // "items". Its createdAt is in milliseconds since the epoch, although the stored precision is
    // one second.
    QCOMPARE(payloadOf(jobs[0]), stored.toSyncJson().toJsonObject());
    QCOMPARE(payloadOf(jobs[0]).value(u"items"_s).toArray().size(), 4);
    QCOMPARE(payloadOf(jobs[0]).value(u"createdAt"_s).toInteger(), kNoon.toMSecsSinceEpoch());
}

void TestOrderQueries::getOrdersFiltersByDayAndStatus_data() {
    QTest::addColumn<QList<PaymentStatus>>("statuses");
    QTest::addColumn<QStringList>("expected"); // last two digits of the order ids
    // An empty status list means no filter, not an empty result.
    QTest::newRow("all") << QList<PaymentStatus>{} << QStringList{u"02"_s, u"03"_s, u"04"_s};
    QTest::newRow("paid") << QList<PaymentStatus>{PaymentStatus::PAID} << QStringList{u"03"_s};
    QTest::newRow("paid or refunded") << QList<PaymentStatus>{PaymentStatus::PAID, PaymentStatus::REFUNDED}
                                      << QStringList{u"03"_s, u"04"_s};
}

void TestOrderQueries::getOrdersFiltersByDayAndStatus() {
    QFETCH(QList<PaymentStatus>, statuses);
    QFETCH(QStringList, expected);
    const QDate day(2024, 6, 14);
    const QDateTime start(day, QTime(0, 0));
    const QDateTime end(day, QTime(23, 59, 59, 999));
    // Orders 1 and 5 lie just outside the day and 2 and 4 just inside it. Order 1, one millisecond
    // before midnight, is stored as 23:59:59 of the day before. Order 2 sits exactly on the start,
    // so the lower bound is inclusive. Order 4 at 23:59:59.700 is stored as 23:59:59 and stays
    // within the end, while order 5 at the next midnight is out.
    m_db->insertOrder(order(1, start.addMSecs(-1)), {}, false);
    m_db->insertOrder(order(2, start), {}, false);
    m_db->insertOrder(order(3, kNoon, PaymentStatus::PAID), {}, false);
    m_db->insertOrder(order(4, QDateTime(day, QTime(23, 59, 59, 700)), PaymentStatus::REFUNDED), {}, false);
    m_db->insertOrder(order(5, QDateTime(day.addDays(1), QTime(0, 0))), {}, false);

    QStringList got;
    for (const Order &o : m_db->getOrders(start, end, statuses)) {
        QVERIFY(o.items.isEmpty());
        got << o.uuid.right(2);
    }
    // Sorting keeps this test independent of the order in which getOrders returns its rows.
    got.sort();
    QCOMPARE(got, expected);
}

void TestOrderQueries::orderSummariesMatchTheFullOrders_data() {
    QTest::addColumn<QList<PaymentStatus>>("statuses");
    QTest::newRow("all") << QList<PaymentStatus>{};
    QTest::newRow("paid or refunded") << QList<PaymentStatus>{PaymentStatus::PAID, PaymentStatus::REFUNDED};
    QTest::newRow("cancelled unpaid") << QList<PaymentStatus>{PaymentStatus::UNPAID};
}

// The list's light read returns the same orders, in the same stored order, with the same values.
void TestOrderQueries::orderSummariesMatchTheFullOrders() {
    QFETCH(QList<PaymentStatus>, statuses);
    const QDate day(2024, 6, 14);
    const QDateTime start(day, QTime(0, 0)), end(day, QTime(23, 59, 59, 999));
    // Inserted as 7, 3, 9, which follows neither the ids nor the times (12:01, 11:59, 12:00), so a
    // difference in ordering between the two reads can show. Order 5 falls one second before the
    // day and must be missing from both. The filters then leave three orders, two orders (7 and
    // 3), or order 9 alone.
    m_db->insertOrder(order(7, kNoon.addSecs(60), PaymentStatus::PAID), {}, false);
    m_db->insertOrder(order(3, kNoon.addSecs(-60), PaymentStatus::REFUNDED), {}, false);
    m_db->insertOrder(order(5, start.addSecs(-1), PaymentStatus::PAID), {}, false);
    OrdersCompanion dineIn = order(9, kNoon);
    dineIn.type = OrderType::DINEIN;
    dineIn.tableCode = u"T12"_s;
    dineIn.status = OrderStatus::CANCELLED;
    dineIn.amount = qint64(4321);
    m_db->insertOrder(dineIn, {}, false);

    const QList<Order> full = m_db->getOrders(start, end, statuses);
    const QList<OrderSummary> light = m_db->getOrderSummaries(start, end, statuses);
    // Without this check two empty lists would agree and the loop below would prove nothing.
    QVERIFY(!full.isEmpty());
    QCOMPARE(light.size(), full.size());
    for (qsizetype n = 0; n < full.size(); ++n) {
        const Order &o = full[n];
        const OrderSummary &s = light[n];
        QCOMPARE(s.uuid, o.uuid);
        QCOMPARE(s.orderNumber, o.orderNumber);
        QCOMPARE(s.type, o.type);
        QCOMPARE(s.createdAtSecs, o.createdAt.toSecsSinceEpoch());
        QCOMPARE(s.amount, o.amount);
        QCOMPARE(s.paymentStatus, o.paymentStatus);
        // The status is optional in the full order but plain in the summary, so it is wrapped to
        // compare like with like. A full order without a status would fail here.
        QCOMPARE(std::optional<OrderStatus>(s.status), o.status);
        QCOMPARE(s.tableCode, o.tableCode);
    }
}

void TestOrderQueries::orderSummariesCheckStoredValues_data() {
    QTest::addColumn<QString>("change"); // applied to the stored row by another writer
    QTest::addColumn<bool>("readable");
    // A REAL without a fraction is still an acceptable amount, while 11.5 cannot become a whole
    // number without loss. The last row uses 2 to the power 32, one more than 32 bits can hold,
    // which a careless narrowing would turn into 0.
    QTest::newRow("whole REAL amount") << u"amount = 1100.0"_s << true;
    QTest::newRow("fractional amount") << u"amount = 11.5"_s << false;
    QTest::newRow("text amount") << u"amount = 'lots'"_s << false;
    QTest::newRow("type outside its enumeration") << u"type = 9"_s << false;
    QTest::newRow("negative status") << u"status = -1"_s << false;
    QTest::newRow("order number beyond int") << u"order_number = 4294967296"_s << false;
}

// A row the kiosk did not write passes the same checks as on the full read.
void TestOrderQueries::orderSummariesCheckStoredValues() {
    QFETCH(QString, change);
    QFETCH(bool, readable);
    m_db->insertOrder(order(1, kNoon), {}, false);
    // The change is written behind AppDatabase's back, so none of its write checks apply. No WHERE
    // clause is needed, as the table holds a single row.
    m_raw->exec(u"UPDATE orders SET "_s + change);
    const QDateTime start(kNoon.date(), QTime(0, 0)), end(kNoon.date(), QTime(23, 59, 59));
    bool fullThrew = false, lightThrew = false;
    qsizetype found = 0;
    // Each read has its own try block, so that a throw from the full read does not skip the light
    // one. The two flags must then agree with each other as well as with the expected result.
    try {
        (void)m_db->getOrders(start, end, {});
    } catch (const DatabaseError &) {
        fullThrew = true;
    }
    try {
        found = m_db->getOrderSummaries(start, end, {}).size();
    } catch (const DatabaseError &) {
        lightThrew = true;
    }
    QCOMPARE(lightThrew, !readable);
    QCOMPARE(lightThrew, fullThrew);
    if (readable)
        QCOMPARE(found, 1);
}

void TestOrderQueries::getOrderByIdOfAbsentOrder() {
    // An unknown id is an ordinary answer for a read and gives an empty optional. The updates in
    // absentRowsOnUpdates() treat it differently.
    QCOMPARE(m_db->getOrderById(id(404)).has_value(), false);
}

void TestOrderQueries::updateOrderQueuesTheChangedOrder() {
    m_db->insertOrder(order(1, kNoon), {line(11, 1)}, false);
    m_db->insertTransaction(transaction(21, 1));
    // A companion carries just the columns to change. The client note set by the fixture must
    // survive, and the returned order also brings along its stored transaction.
    OrdersCompanion paid;
    paid.paymentStatus = PaymentStatus::PAID;
    const Order changed = m_db->updateOrder(paid, id(1), true);
    QCOMPARE(changed.paymentStatus, PaymentStatus::PAID);
    QCOMPARE(changed.clientNote, u"no onion"_s);
    QCOMPARE(changed.transactions.size(), 1);

    const QList<SyncJobDB> jobs = m_db->getPendingSyncJobs();
    // One job in total, since neither the order nor the transaction was inserted with queueing on.
    // Its payload is the whole order with its transaction, not just the changed column.
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs[0].type, SyncJobType::ORDER);
    QCOMPARE(jobs[0].action, SyncJobAction::UPDATE);
    QCOMPARE(payloadOf(jobs[0]).value(u"paymentStatus"_s).toString(), u"PAID"_s);
    QCOMPARE(payloadOf(jobs[0]).value(u"transactions"_s).toArray().size(), 1);

    OrdersCompanion failed;
    // Without the third argument an update queues nothing, so recording a failed sync does not
    // itself create another job: the count stays at 1.
    failed.syncFailed = true;
    QCOMPARE(m_db->updateOrder(failed, id(1)).syncFailed, true);
    QCOMPARE(m_db->getPendingSyncJobs().size(), 1);
}

void TestOrderQueries::transactionsQueueTheirRowWhenOffline() {
    m_db->insertOrder(order(1, kNoon), {}, false);
    m_db->insertTransaction(transaction(21, 1, PaymentMethod::LINKLYCLOUD), true);
    const QDateTime finished = kNoon.addSecs(30).addMSecs(250);
    m_db->completeTransaction(id(21), finished, u"APPROVED"_s, true);

    const QList<SyncJobDB> jobs = m_db->getPendingSyncJobs();
    // Each job keeps the row as it was when queued. The first still says INITIATED although the
    // transaction has since been completed, and the second says SUCCEEDED. The jobs come back in
    // the order they were queued.
    QCOMPARE(jobs.size(), 2);
    QCOMPARE(jobs[0].type, SyncJobType::TRANSACTION);
    QCOMPARE(jobs[0].action, SyncJobAction::CREATE);
    QCOMPARE(payloadOf(jobs[0]).value(u"status"_s).toString(), u"INITIATED"_s);
    QCOMPARE(payloadOf(jobs[0]).value(u"method"_s).toString(), u"LINKLYCLOUD"_s);
    QCOMPARE(payloadOf(jobs[0]).value(u"currency"_s).toString(), u"AUD"_s);
    QCOMPARE(payloadOf(jobs[0]).value(u"order"_s).toString(), id(1));
    QCOMPARE(jobs[1].action, SyncJobAction::UPDATE);
    QCOMPARE(payloadOf(jobs[1]).value(u"status"_s).toString(), u"SUCCEEDED"_s);

    const QList<Transaction> txs = m_db->getTransactionsByOrderId(id(1));
    QCOMPARE(txs.size(), 1);
    QCOMPARE(txs[0].method, PaymentMethod::LINKLYCLOUD);
    QCOMPARE(txs[0].status, TransactionStatus::SUCCEEDED);
    // The completion time was given with 250 ms, which storing drops, as it does for an order's
    // creation time.
    QCOMPARE(txs[0].finishedAt, finished.addMSecs(-250));
    QCOMPARE(txs[0].type, u"NORMAL"_s);
    QCOMPARE(txs[0].surcharge, 15);
    // Enumerations are stored as numbers but sent as names: the row holds 31 and 1 where the
    // payload above has LINKLYCLOUD and AUD. Changing these numbers would make rows already stored
    // read back wrongly.
    QCOMPARE(m_raw->rows(u"SELECT method, currency FROM transactions"_s), QStringList{u"31|1"_s});
}

void TestOrderQueries::completeTransactionKeepsAnEarlierReceipt_data() {
    QTest::addColumn<QString>("earlier"); // "<null>" for none
    QTest::addColumn<std::optional<QString>>("atCompletion");
    QTest::addColumn<QString>("stored");
    QTest::newRow("kept when none given")
        << u"CUSTOMER COPY"_s << std::optional<QString>() << u"CUSTOMER COPY"_s;
    QTest::newRow("replaced when given")
        << u"CUSTOMER COPY"_s << std::optional<QString>(u"NEW"_s) << u"NEW"_s;
    QTest::newRow("none at all") << u"<null>"_s << std::optional<QString>() << u"<null>"_s;
}

void TestOrderQueries::completeTransactionKeepsAnEarlierReceipt() {
    QFETCH(QString, earlier);
    QFETCH(std::optional<QString>, atCompletion);
    QFETCH(QString, stored);
    // No order is inserted first: a transaction row is accepted without its parent order.
    m_db->insertTransaction(transaction(21, 1));
    m_db->storeTxEftposReceipt(id(21), earlier == u"<null>" ? std::nullopt : std::optional<QString>(earlier));
    // With no receipt given, completion must leave the column alone, so a receipt stored earlier
    // is not wiped. A receipt given here replaces it. Either way the status becomes 1, the stored
    // form of SUCCEEDED.
    m_db->completeTransaction(id(21), kNoon, atCompletion);
    QCOMPARE(m_raw->text(u"SELECT eftpos_receipt FROM transactions"_s), stored);
    QCOMPARE(m_raw->integer(u"SELECT status FROM transactions"_s), 1);

    // Storing is unlike completing: here an empty optional does clear the column, even when a
    // receipt was present.
    m_db->storeTxEftposReceipt(id(21), std::nullopt);
    QCOMPARE(m_raw->text(u"SELECT eftpos_receipt FROM transactions"_s), u"<null>"_s);
}

void TestOrderQueries::absentRowsOnUpdates() {
    OrdersCompanion paid;
    paid.paymentStatus = PaymentStatus::PAID;
    // Updates that must return or queue a row throw when the row is absent, since they have
    // nothing to read back. The same completion without queueing, and storing a receipt, simply
    // match no row and pass silently.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m_db->updateOrder(paid, id(404), true));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m_db->updateOrderFromAPI(paid, id(404), {line(11, 404)}));
    m_db->completeTransaction(id(404), kNoon, u"R"_s);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m_db->completeTransaction(id(404), kNoon, u"R"_s, true));
    m_db->storeTxEftposReceipt(id(404), u"R"_s);
    for (const QString &t : m_raw->tables())
        QCOMPARE(countRows(t), 0);
}

void TestOrderQueries::updateOrderFromApiReplacesLinesAndEvents() {
    QList<OrderItemsCompanion> five;
    for (int n = 11; n <= 15; ++n)
        five << line(n, 1);
    m_db->insertOrder(order(1, kNoon), five, false);
    m_db->insertOrder(order(2, kNoon), {line(31, 2)}, false);

    ModificationEventsCompanion event;
    event.uuid = id(41);
    event.orderId = id(1);
    event.device = u"kiosk-1"_s;
    event.createdAt = kNoon;
    event.modifiedItems = u"[{\"action\":\"INSERT\",\"items\":[]}]"_s;
    event.needSync = false;
    // The companion is empty, so the order's own columns stay as they are. Sending the same five
    // line uuids again must not collide with the rows already stored.
    m_db->updateOrderFromAPI(OrdersCompanion(), id(1), five, {event});
    QCOMPARE(m_db->getEventByOrderId(id(1)).size(), 1);

    // Three lines, one of them taken over from the other order under its uuid.
    QList<OrderItemsCompanion> three{line(11, 1, 2), line(16, 1), line(31, 1)};
    OrdersCompanion amount;
    amount.amount = qint64(2500);
    ModificationEventsCompanion second = event;
    second.uuid = id(42);
    second.operator_ = u"Ann"_s;
    const Order updated = m_db->updateOrderFromAPI(amount, id(1), three, {second});
    QCOMPARE(updated.amount, 2500);
    QCOMPARE(m_raw->rows(
                 u"SELECT uuid, quantity FROM order_items WHERE order_id = '%1' ORDER BY uuid"_s.arg(id(1))),
             QStringList({id(11) + u"|2"_s, id(16) + u"|1"_s, id(31) + u"|1"_s}));
    QCOMPARE(countRows(u"order_items"_s), 3);
    const QList<ModificationEvent> events = m_db->getEventByOrderId(id(1));
    QCOMPARE(events.size(), 1);
    QCOMPARE(events[0].uuid, id(42));
    QCOMPARE(events[0].operatorName, u"Ann"_s);
    QCOMPARE(events[0].modifiedItems.size(), 1);
    QCOMPARE(events[0].modifiedItems[0].action, ModifiedAction::INSERT);
    // Changes that came from the API are not queued to be sent back.
    QCOMPARE(m_db->getPendingSyncJobs().size(), 0);
}

void TestOrderQueries::updateOrderFromApiWithoutLinesKeepsThem() {
    QList<OrderItemsCompanion> five;
    for (int n = 11; n <= 15; ++n)
        five << line(n, 1);
    m_db->insertOrder(order(1, kNoon), five, false);
    ModificationEventsCompanion event;
    event.uuid = id(41);
    event.orderId = id(1);
    event.createdAt = kNoon;
    event.modifiedItems = u"[]"_s;
    event.needSync = true;
    OrdersCompanion paid;
    paid.paymentStatus = PaymentStatus::PAID;
    // An empty line list means "lines not supplied", not "delete all lines": the five stay and the
    // payment status still changes. The event passed along with it is not stored.
    const Order updated = m_db->updateOrderFromAPI(paid, id(1), {}, {event});
    QCOMPARE(updated.items.size(), 5);
    QCOMPARE(updated.paymentStatus, PaymentStatus::PAID);
    QCOMPARE(countRows(u"modification_events"_s), 0);
}

void TestOrderQueries::failingWriteLeavesNothing_data() {
    QTest::addColumn<int>("write");
    QTest::newRow("line uuid already stored") << 0;
    QTest::newRow("sync payload cannot be built") << 1;
    QTest::newRow("transaction uuid already stored") << 2;
    QTest::newRow("event breaks a column rule") << 3;
}

void TestOrderQueries::failingWriteLeavesNothing() {
    QFETCH(int, write);
    m_db->insertOrder(order(1, kNoon), {line(11, 1)}, false);
    m_db->insertTransaction(transaction(21, 1));
    // One query takes in both tables, and UNION ALL needs the same number of columns on each side,
    // which is why order_items is padded with zeros. A column added to orders needs one more zero
    // here and in the matching query after the write.
    const QStringList before =
        m_raw->rows(u"SELECT * FROM orders UNION ALL SELECT uuid, order_id, quantity, "
                    "same_item, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 "
                    "FROM order_items"_s);
    try {
        switch (write) {
        case 0:
            m_db->insertOrder(order(2, kNoon), {line(12, 2), line(11, 2)}, true);
            break;
        case 1: {
            // Three units but one unit id: the sync document cannot be made, after the rows went in.
            OrderItemsCompanion broken = line(12, 2, 3);
            broken.sameItem = id(1200);
            m_db->insertOrder(order(2, kNoon), {broken}, true);
            break;
        }
        case 2: {
            TransactionsCompanion again = transaction(21, 1);
            m_db->insertTransaction(again, true);
            break;
        }
        default: {
            ModificationEventsCompanion event;
            event.uuid = id(41);
            event.orderId = id(1).left(20);
            event.createdAt = kNoon;
            event.needSync = false;
            OrdersCompanion paid;
            paid.paymentStatus = PaymentStatus::PAID;
            m_db->updateOrderFromAPI(paid, id(1), {line(13, 1)}, {event});
        }
        }
        QFAIL("the write should fail");
    } catch (const DataValidationError &) {
        QCOMPARE(write, 3);
    } catch (const DatabaseError &) {
        QVERIFY(write == 0 || write == 2);
    } catch (const std::logic_error &) {
        QCOMPARE(write, 1);
    }
    QCOMPARE(m_raw->rows(
                 u"SELECT * FROM orders UNION ALL SELECT uuid, order_id, quantity, same_item, 0, 0, 0, 0, 0, "
                 "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 FROM order_items"_s),
             before);
    QCOMPARE(countRows(u"transactions"_s), 1);
    QCOMPARE(countRows(u"sync_jobs"_s), 0);
    QCOMPARE(countRows(u"modification_events"_s), 0);
    // The connection is usable afterwards.
    m_db->insertOrder(order(3, kNoon), {line(14, 3)}, true);
    QCOMPARE(countRows(u"sync_jobs"_s), 1);
}

void TestOrderQueries::completionIsOneTransaction_data() {
    QTest::addColumn<bool>("orderExists");
    QTest::newRow("both written") << true;
    QTest::newRow("order update fails: nothing written") << false;
}

void TestOrderQueries::completionIsOneTransaction() {
    QFETCH(bool, orderExists);
    m_db->insertOrder(order(1, kNoon), {line(11, 1)}, false);
    m_db->insertTransaction(transaction(21, 1));
    OrdersCompanion paid;
    paid.paymentStatus = PaymentStatus::PAID;
    // The completion comes first and succeeds by itself. When the order is absent, the update
    // after it throws out of transaction(), which must take back the completed status, the receipt
    // and the job already queued.
    const auto complete = [&] {
        m_db->transaction([&] {
            m_db->completeTransaction(id(21), kNoon, u"APPROVED"_s, true);
            m_db->updateOrder(paid, orderExists ? id(1) : id(404), true);
        });
    };
    if (orderExists) {
        complete();
    } else {
        QVERIFY_THROWS_EXCEPTION(DatabaseError, complete());
    }
    QCOMPARE(m_raw->integer(u"SELECT status FROM transactions"_s), orderExists ? 1 : 0);
    QCOMPARE(m_raw->text(u"SELECT eftpos_receipt FROM transactions"_s),
             orderExists ? u"APPROVED"_s : u"<null>"_s);
    // PAID is stored as 3 and the fixture's unpaid state as 0. On success there are two jobs, one
    // for the transaction and one for the order.
    QCOMPARE(m_raw->integer(u"SELECT payment_status FROM orders"_s), orderExists ? 3 : 0);
    QCOMPARE(countRows(u"sync_jobs"_s), orderExists ? 2 : 0);
}

void TestOrderQueries::innerFailureLeavesNothingInsideAnOuterWrite() {
    m_db->insertOrder(order(1, kNoon), {line(11, 1)}, false);
    m_db->transaction([&] {
        m_db->insertTransaction(transaction(21, 1), true);
        try {
            m_db->insertOrder(order(2, kNoon), {line(12, 2), line(11, 2)}, true);
        } catch (const DatabaseError &) {
            // the caller carries on without the second order
        }
    });
    QCOMPARE(countRows(u"orders"_s), 1);
    QCOMPARE(countRows(u"order_items"_s), 1);
    QCOMPARE(countRows(u"transactions"_s), 1);
    const QList<SyncJobDB> jobs = m_db->getPendingSyncJobs();
    // The remaining job belongs to the transaction; the failed order must not leave one of its
    // own.
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs[0].type, SyncJobType::TRANSACTION);
}

// Builds a main() around a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestOrderQueries)
#include "tst_orderqueries.moc"
