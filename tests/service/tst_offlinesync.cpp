/*
 * Tests the scheduler that sends queued offline jobs to the backend, from the choice of the next
 * run time down to the text of the request bodies. Jobs are written straight into a temporary
 * SQLite file, a scheduler is built over it with a shortened minute or a fixed clock, and a pass
 * is started by its timer or directly through doSyncWork(). Results are read back from two sides:
 * the requests the fake server recorded and the jobs still pending in the database. The fixture is
 * rebuilt for each test function and data row, except for the preferences object, which lives as
 * long as the test object.
 */
#include "FakeBackend.h"
#include "TaskRunner.h"
#include "TestSupport.h"
#include "db/AppDatabase.h"
#include "service/Services.h"
#include "states/OfflineSyncScheduler.h"
#include "utils/Constants.h"
#include "utils/Preferences.h"
#include "utils/SecretStore.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <SQLiteCpp/Database.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Lets the enum travel in a QVariant, which the QTest data columns and QFETCH below rely on. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(DataSyncMode)

namespace {
const QString kStore = u"5d0b8c1e-7f2a-4c3b-9e1d-2a6b4c8d0e51"_s;

// Pads n with zeros to 12 decimal digits, so 7 gives a last group of 000000000007. The ids are
// predictable, so a test can name the job it expects to find, and their text order matches the
// order of n.
QString jobId(int n) {
    return u"00000000-0000-4000-8000-%1"_s.arg(n, 12, 10, QChar(u'0'));
}
} // namespace

class TestOfflineSync : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void nextTime_data();
    void nextTime();
    void periodicSchedule_data();
    void periodicSchedule();
    void offlineModeOffStartsNothing();
    void modeChangeDropsTheKeptTime();
    void dailyPassRunsOnceWhenTheTimerWakesEarly_data();
    void dailyPassRunsOnceWhenTheTimerWakesEarly();
    void firstPassComesOnePeriodLater();
    void requestsByTypeAndAction();
    void failureInTheMiddleEndsThePass();
    void fifthFailureSetsTheJobAside();
    void emptyQueueAndNoStore();
    void passesNeverOverlap();
    void transformOrderPayload();
    void orderBodyKeepsTheRecordKeyOrder();

private:
    // Queues a job straight into the file, as earlier runs may have left it.
    void addJob(int n, SyncJobType type, SyncJobAction action, const QString &payload);
    // The minute parameter is the length of one scheduler minute, which lets the periodic modes
    // fire within milliseconds. The clock replaces the current time for the daily modes; left out,
    // an empty function is handed on to the scheduler.
    std::unique_ptr<OfflineSyncScheduler> makeScheduler(std::chrono::milliseconds minute = 60s,
                                                        OfflineSyncScheduler::Clock clock = {});

    std::unique_ptr<FakeBackend> m_backend;
    // Services is built on a reference to this store, so the store has to outlive it. That holds
    // because cleanup() drops the services and init() replaces the store only afterwards.
    std::unique_ptr<MemorySecretStore> m_secrets;
    std::unique_ptr<Services> m_services;
    std::unique_ptr<AppDatabase> m_db;
    // Not rebuilt by init(), so a value such as the kept sync time may still be there when the
    // next test or data row starts.
    Preferences m_prefs;
    QString m_path;
    // The scheduler reads this through a lambda instead of getting a copy, so a test can take the
    // store away after the scheduler has been built.
    std::optional<QString> m_storeId;
};

void TestOfflineSync::init() {
    m_backend = std::make_unique<FakeBackend>();
    QVERIFY(m_backend->start());
    m_backend->loadStoreFixtures(kStore);
    // Comes after start() because the address is taken from the running backend, and before
    // Services is built so that its requests go there.
    Constants::setEnvironment({{u"APIRUI"_s, m_backend->baseUrl()},
                               {u"WHERE_AM_I"_s, u"dev"_s},
                               {u"APIKEY"_s, u"k"_s.repeated(32)}});
    m_secrets = std::make_unique<MemorySecretStore>();
    // No UI is attached here. The 2000ms limit on a request has to stay well above the 300ms reply
    // delay used in passesNeverOverlap().
    m_services = std::make_unique<Services>(*m_secrets, nullptr, 2000ms);
    m_path = testsupport::makeTempDir() + u"/ruzuvuri.sqlite"_s;
    m_db = std::make_unique<AppDatabase>(m_path);
    // addJob() opens the database without the create flag, so its connection would fail if this
    // first query had not made the file and its tables.
    QVERIFY(m_db->getPendingSyncJobs().isEmpty()); // creates the file
    // Set again for each test because emptyQueueAndNoStore() clears it.
    m_storeId = kStore;
}

// A test's scheduler is a local variable and has already been destroyed here, so nothing still
// uses the database and services when they go. The backend goes last, after the services that send
// to it.
void TestOfflineSync::cleanup() {
    m_db.reset();
    m_services.reset();
    m_backend.reset();
}

// Uses a connection of its own that closes on return, so the row is committed before the scheduler
// looks for it. Status 0 is what getPendingSyncJobs() reports as pending. The attempt count is not
// among the inserted columns, so a new job reads back with syncedTimes empty, which
// failureInTheMiddleEndsThePass() depends on.
void TestOfflineSync::addJob(int n, SyncJobType type, SyncJobAction action, const QString &payload) {
    SQLite::Database raw(m_path.toStdString(), SQLite::OPEN_READWRITE);
    SQLite::Statement insert(raw, "INSERT INTO sync_jobs (uuid, type, action, status, payload, created_at) "
                                  "VALUES (?, ?, ?, 0, ?, ?)");
    insert.bind(1, jobId(n).toStdString());
    insert.bind(2, int(type));
    insert.bind(3, int(action));
    insert.bind(4, payload.toStdString());
    // A higher n gets a later creation time, one second apart, so insertion order, id order and
    // age all agree on which job comes first.
    insert.bind(5, 1700000000 + n);
    insert.exec();
}

std::unique_ptr<OfflineSyncScheduler> TestOfflineSync::makeScheduler(std::chrono::milliseconds minute,
                                                                     OfflineSyncScheduler::Clock clock) {
    return std::make_unique<OfflineSyncScheduler>(
        *m_services, *m_db, m_prefs, [this] { return m_storeId; }, std::move(clock), minute, 5ms);
}

// Each daily mode is tried before its hour and at or after it. At exactly 04:00 the expected time
// is already the next day's, so the due moment itself counts as passed. The last row checks that
// adding a day carries over into the next month.
void TestOfflineSync::nextTime_data() {
    QTest::addColumn<DataSyncMode>("mode");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("expected");
    const QDate d(2024, 5, 1);
    QTest::newRow("4am at 03:59") << DataSyncMode::ON_4AM << QDateTime(d, QTime(3, 59))
                                  << QDateTime(d, QTime(4, 0));
    QTest::newRow("4am at 04:00") << DataSyncMode::ON_4AM << QDateTime(d, QTime(4, 0))
                                  << QDateTime(d.addDays(1), QTime(4, 0));
    QTest::newRow("9pm at 20:59") << DataSyncMode::ON_9PM << QDateTime(d, QTime(20, 59, 30))
                                  << QDateTime(d, QTime(21, 0));
    QTest::newRow("9pm at 21:30") << DataSyncMode::ON_9PM << QDateTime(d, QTime(21, 30))
                                  << QDateTime(d.addDays(1), QTime(21, 0));
    QTest::newRow("9pm on the last day of the month")
        << DataSyncMode::ON_9PM << QDateTime(QDate(2024, 5, 31), QTime(22, 0))
        << QDateTime(QDate(2024, 6, 1), QTime(21, 0));
}

void TestOfflineSync::nextTime() {
    QFETCH(DataSyncMode, mode);
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, expected);
    // The clock returns the same instant on each call, so the interval can be compared exactly
    // without allowing for the time the test takes to run.
    auto scheduler = makeScheduler(60s, [now] { return now; });
    scheduler->startDataSync(true, mode);
    QVERIFY(scheduler->isScheduled());
    QVERIFY(!scheduler->isPeriodic());
    QCOMPARE(scheduler->nextSyncTime(), std::optional<QDateTime>(expected));
    // The timer must cover the exact distance to the due time: from 20:59:30 to 21:00 that is
    // 30000 ms, and from 03:59 to 04:00 it is 60000 ms.
    QCOMPARE(scheduler->timerInterval(), std::chrono::milliseconds(now.msecsTo(expected)));
    // The chosen time is also written to the preferences, as ISO text with milliseconds, so the
    // text form is part of what is checked.
    QCOMPARE(m_prefs.getString(u"dataSyncTime"_s),
             std::optional<QString>(expected.toString(Qt::ISODateWithMs)));
}

void TestOfflineSync::periodicSchedule_data() {
    QTest::addColumn<DataSyncMode>("mode");
    QTest::addColumn<int>("minutes");
    QTest::newRow("one minute") << DataSyncMode::ONE_MIN << 1;
    QTest::newRow("ten minutes") << DataSyncMode::TEN_MIN << 10;
    QTest::newRow("six hours") << DataSyncMode::SIX_HOUR << 360;
}

void TestOfflineSync::periodicSchedule() {
    QFETCH(DataSyncMode, mode);
    QFETCH(int, minutes);
    // With a minute of 1000 ms the six hour mode must give 360 * 1000 = 360000 ms. This shows that
    // the interval is built from the injected minute and not from a fixed table of durations.
    auto scheduler = makeScheduler(1000ms);
    scheduler->startDataSync(true, mode);
    QVERIFY(scheduler->isScheduled());
    QVERIFY(scheduler->isPeriodic());
    QCOMPARE(scheduler->timerInterval(), std::chrono::milliseconds(1000 * minutes));
    scheduler->stopDataSync();
    QVERIFY(!scheduler->isScheduled());
}

void TestOfflineSync::offlineModeOffStartsNothing() {
    auto scheduler = makeScheduler();
    scheduler->startDataSync(false, DataSyncMode::ONE_MIN);
    QVERIFY(!scheduler->isScheduled());
}

// Stopping keeps the planned time, as the first comparison shows. At 03:00 the kept 04:00 still
// lies in the future and would look usable, so the second start must notice that the mode has
// changed and plan 21:00 instead.
void TestOfflineSync::modeChangeDropsTheKeptTime() {
    const QDateTime now(QDate(2024, 5, 1), QTime(3, 0));
    auto scheduler = makeScheduler(60s, [now] { return now; });
    scheduler->startDataSync(true, DataSyncMode::ON_4AM);
    scheduler->stopDataSync();
    QCOMPARE(scheduler->nextSyncTime(), std::optional<QDateTime>(QDateTime(now.date(), QTime(4, 0))));
    scheduler->startDataSync(true, DataSyncMode::ON_9PM);
    QCOMPARE(scheduler->nextSyncTime(), std::optional<QDateTime>(QDateTime(now.date(), QTime(21, 0))));
}

void TestOfflineSync::dailyPassRunsOnceWhenTheTimerWakesEarly_data() {
    QTest::addColumn<DataSyncMode>("mode");
    QTest::addColumn<QTime>("due");
    QTest::newRow("9pm") << DataSyncMode::ON_9PM << QTime(21, 0);
    QTest::newRow("4am") << DataSyncMode::ON_4AM << QTime(4, 0);
}

// The clock stands a few milliseconds before the pass is due, as when a timer wakes early: the
// pass runs and the next one is the next day's, not the same time again.
void TestOfflineSync::dailyPassRunsOnceWhenTheTimerWakesEarly() {
    QFETCH(DataSyncMode, mode);
    QFETCH(QTime, due);
    const QDate day(2024, 5, 1);
    // For the 21:00 row this is 20:59:59.980. The timer is armed for 20 ms, and since the clock
    // stands still the due time is still ahead once the pass has run. Planning from the clock
    // alone would pick 21:00 of the same day again.
    const QDateTime early = QDateTime(day, due).addMSecs(-20);
    addJob(1, SyncJobType::BOOKING, SyncJobAction::CREATE, uR"({"uuid":"b-1"})"_s);
    // A failing reply keeps the job pending, so a second pass would show up as a second request
    // and as an attempt count of 2. A successful reply would delete the job and hide the repeat.
    m_backend->on("POST", u"/store/"_s + kStore + u"/booking"_s, FakeReply::json({}, 500));
    auto scheduler = makeScheduler(60s, [early] { return early; });
    // The spy has to be connected before the start, or a pass that finishes early would go
    // uncounted.
    QSignalSpy finished(scheduler.get(), &OfflineSyncScheduler::passFinished);
    scheduler->startDataSync(true, mode);
    QCOMPARE(scheduler->nextSyncTime(), std::optional<QDateTime>(QDateTime(day, due)));
    QTRY_COMPARE(finished.size(), 1);
    // Five times the 20 ms interval, long enough for a timer wrongly armed for the same due time
    // to fire again.
    QTest::qWait(100);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(m_backend->requests().size(), 1);
    QCOMPARE(scheduler->nextSyncTime(), std::optional<QDateTime>(QDateTime(day.addDays(1), due)));
    QVERIFY(scheduler->isScheduled());
    QCOMPARE(m_db->getPendingSyncJobs().first().syncedTimes, std::optional<qint64>(1));
}

// Starting a periodic mode must not send anything at once; the first request comes when the 50 ms
// period has run out. No reply is set here, so the booking is answered by the fixtures loaded in
// init(), and the job leaves the queue on that success.
void TestOfflineSync::firstPassComesOnePeriodLater() {
    addJob(1, SyncJobType::BOOKING, SyncJobAction::CREATE, uR"({"uuid":"b-1"})"_s);
    auto scheduler = makeScheduler(50ms);
    scheduler->startDataSync(true, DataSyncMode::ONE_MIN);
    QCOMPARE(m_backend->requests().size(), 0);
    QTRY_COMPARE(m_backend->requests().size(), 1);
    QTRY_VERIFY(m_db->getPendingSyncJobs().isEmpty());
}

// One pass over six jobs has to give five requests in queue order. CREATE becomes a POST to the
// collection and UPDATE a PUT to the path ending in the payload's uuid. The DUNMERE job sends
// nothing and stays pending, but it does not stop the jobs behind it.
void TestOfflineSync::requestsByTypeAndAction() {
    const QString tx = uR"({"uuid":"t 1","order":"o-1","amount":150})"_s;
    addJob(1, SyncJobType::ORDER, SyncJobAction::CREATE, uR"({"uuid":"o-1","items":[]})"_s);
    addJob(2, SyncJobType::DUNMERE, SyncJobAction::CREATE, uR"({"uuid":"d-1"})"_s);
    addJob(3, SyncJobType::ORDER, SyncJobAction::UPDATE, uR"({"uuid":"o-1"})"_s); // no paymentStatus
    addJob(4, SyncJobType::TRANSACTION, SyncJobAction::CREATE, tx);
    addJob(5, SyncJobType::TRANSACTION, SyncJobAction::UPDATE, tx);
    addJob(6, SyncJobType::BOOKING, SyncJobAction::UPDATE, uR"({"uuid":"b/1"})"_s);
    // Replies are registered under the decoded path, so the space in "t 1" and the slash in "b/1"
    // are written plainly here.
    for (const char *path : {"/offline/order/o-1", "/offline/transaction/t 1", "/booking/b/1"})
        m_backend->on("PUT", u"/store/"_s + kStore + QLatin1String(path), FakeReply::json({}));
    auto scheduler = makeScheduler();
    runTask(scheduler->doSyncWork());
    const QString s = u"/store/"_s + kStore;
    QCOMPARE(m_backend->requestLines(),
             (QStringList{u"POST "_s + s + u"/offline/order"_s, u"PUT "_s + s + u"/offline/order/o-1"_s,
                          u"POST "_s + s + u"/offline/transaction"_s,
                          u"PUT "_s + s + u"/offline/transaction/t 1"_s, u"PUT "_s + s + u"/booking/b/1"_s}));
    // The request line shows the decoded path, in which a slash inside an id looks like a
    // separator. The encoded form proves that "b/1" was sent as a single segment.
    QCOMPARE(m_backend->requests().at(4).encodedPath, s + u"/booking/b%2F1"_s);
    QCOMPARE(m_backend->requests().at(2).body, tx.toUtf8()); // stored payload unchanged
    const QList<SyncJobDB> left = m_db->getPendingSyncJobs();
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.first().type, SyncJobType::DUNMERE);
}

// The first job succeeds and is deleted, the second gets a 500 and the third must not be tried.
// That leaves two jobs, with one attempt counted for job 2 and none for job 3, since it was not
// sent.
void TestOfflineSync::failureInTheMiddleEndsThePass() {
    for (int n = 1; n <= 3; ++n)
        addJob(n, SyncJobType::BOOKING, SyncJobAction::CREATE, u"{\"uuid\":\"b-%1\"}"_s.arg(n));
    const QString path = u"/store/"_s + kStore + u"/booking"_s;
    // Enqueued replies are used up one per request, in order, which is how the same path can
    // succeed first and fail next.
    m_backend->enqueue("POST", path, FakeReply::json({}));
    m_backend->enqueue("POST", path, FakeReply::json({{u"reason"_s, u"down"_s}}, 500));
    auto scheduler = makeScheduler();
    QVERIFY_THROWS_EXCEPTION(ApiError, runTask(scheduler->doSyncWork()));
    QCOMPARE(m_backend->requests().size(), 2);
    const QList<SyncJobDB> left = m_db->getPendingSyncJobs();
    QCOMPARE(left.size(), 2);
    QCOMPARE(left.at(0).uuid, jobId(2));
    QCOMPARE(left.at(0).syncedTimes, std::optional<qint64>(1));
    QCOMPARE(left.at(1).uuid, jobId(3));
    QCOMPARE(left.at(1).syncedTimes, std::nullopt);
}

// Each pass ends in an exception and adds one attempt. The job is pending before each of the five
// passes and no longer after the fifth, so the sixth pass finds an empty queue, does not throw,
// and the request count stays at 5.
void TestOfflineSync::fifthFailureSetsTheJobAside() {
    addJob(1, SyncJobType::BOOKING, SyncJobAction::CREATE, uR"({"uuid":"b-1"})"_s);
    m_backend->on("POST", u"/store/"_s + kStore + u"/booking"_s, FakeReply::json({}, 500));
    auto scheduler = makeScheduler();
    for (int attempt = 1; attempt <= 5; ++attempt) {
        QCOMPARE(m_db->getPendingSyncJobs().size(), 1);
        QVERIFY_THROWS_EXCEPTION(ApiError, runTask(scheduler->doSyncWork()));
    }
    QVERIFY(m_db->getPendingSyncJobs().isEmpty());
    runTask(scheduler->doSyncWork()); // nothing left to send
    QCOMPARE(m_backend->requests().size(), 5);
}

void TestOfflineSync::emptyQueueAndNoStore() {
    auto scheduler = makeScheduler();
    runTask(scheduler->doSyncWork());
    QCOMPARE(m_backend->requests().size(), 0);
    addJob(1, SyncJobType::BOOKING, SyncJobAction::CREATE, uR"({"uuid":"b-1"})"_s);
    // The same scheduler is used again, so this shows that the store id is asked for at each pass.
    // Without one the pass fails before anything is sent, even though a job is waiting.
    m_storeId.reset();
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(scheduler->doSyncWork()));
    QCOMPARE(m_backend->requests().size(), 0);
}

void TestOfflineSync::passesNeverOverlap() {
    addJob(1, SyncJobType::BOOKING, SyncJobAction::CREATE, uR"({"uuid":"b-1"})"_s);
    m_backend->on("POST", u"/store/"_s + kStore + u"/booking"_s, FakeReply::late(FakeReply::json({}), 300));
    // The period is 10 ms and the reply takes 300 ms, so about thirty ticks fall due while the
    // first request is still open. A pass started by one of them would find the job still pending
    // and send it twice.
    auto scheduler = makeScheduler(10ms);
    QSignalSpy finished(scheduler.get(), &OfflineSyncScheduler::passFinished);
    scheduler->startDataSync(true, DataSyncMode::ONE_MIN);
    // At least one and not exactly one, because more ticks may come before the check. They find an
    // empty queue, so the request count still has to be 1.
    QTRY_VERIFY(finished.size() >= 1);
    scheduler->stopDataSync();
    QCOMPARE(m_backend->requests().size(), 1);
}

// Three items cover the cases. The product with a config loses its catalogue keys and gets
// measureType lifted out of the config. The product without one keeps even its stock, and the item
// without a product passes through untouched. These are object comparisons, which ignore key
// order; orderBodyKeepsTheRecordKeyOrder() checks the text itself.
void TestOfflineSync::transformOrderPayload() {
    const QJsonObject product{
        {u"uuid"_s, u"p"_s},
        {u"config"_s, QJsonObject{{u"dynamicPrice"_s, true}, {u"measureType"_s, u"KG"_s}}},
        {u"stock"_s, 3},
        {u"originalPrice"_s, 100},
        {u"sortOrder"_s, 1},
        {u"options"_s, QJsonArray{}},
        {u"printZone"_s, QJsonObject{}},
        {u"productMenuTags"_s, QJsonArray{}},
        {u"price"_s, 100}};
    const QJsonObject plain{{u"uuid"_s, u"q"_s}, {u"stock"_s, 3}};
    const QJsonObject order{
        {u"uuid"_s, u"o"_s},
        {u"items"_s, QJsonArray{QJsonObject{{u"product"_s, product}}, QJsonObject{{u"product"_s, plain}},
                                QJsonObject{{u"n"_s, 1}}}}};
    const QJsonObject out = QJsonDocument::fromJson(OfflineSyncScheduler::transformOrderPayload(
                                                        QString::fromUtf8(QJsonDocument(order).toJson())))
                                .object();
    const QJsonArray items = out.value(u"items"_s).toArray();
    QCOMPARE(items.at(0).toObject().value(u"product"_s).toObject(),
             (QJsonObject{{u"uuid"_s, u"p"_s}, {u"measureType"_s, u"KG"_s}, {u"price"_s, 100}}));
    QCOMPARE(items.at(1).toObject().value(u"product"_s).toObject(), plain);
    QCOMPARE(items.at(2).toObject(), (QJsonObject{{u"n"_s, 1}}));
}

// The stored sync document of an order with a priced option and a transaction, in the order
// record's key order, and what the backend must receive: the same text with only the product's
// catalogue keys gone (and "measureType" added for a weighed product).
void TestOfflineSync::orderBodyKeepsTheRecordKeyOrder() {
    // The item has its own options and printZone next to those inside the product, and only the
    // product's may be removed. Escaped quotes, a non-ASCII letter, nulls and empty lists are
    // included because parsing and writing the JSON again could change how they look.
    const QString item =
        uR"({"options":[{"abbreviation":"SZ","code":"size","max":1,"min":1,"name":"Size","selections":)"
        uR"([{"quantity":1,"abbreviation":"L","cost":150,"name":"Large","price":150,"translations":)"
        uR"([{"name":"大","languageCode":"ZH_CN"}],"value":"large"}],"translations":[],"extraCharge":150}],)"
        uR"("printZone":{"id":"z-1","name":"Kitchen"},"product":{"uuid":"p-1","name":"Noodles \"hot\"",)"
        uR"("imgUrl":"","description":null,"abbreviation":"ND","barcode":null,"stock":4,"price":1200,)"
        uR"("originalPrice":1300,"sortOrder":2,"config":{"acceptDelivery":null,"acceptDineIn":"AVAILABLE",)"
        uR"("acceptTakeaway":"AVAILABLE","dynamicPrice":true,"measureType":"KG"},"options":[],)"
        uR"("translations":[],"type":"OPTIONAL","printZone":null,"cost":0,"categoryId":"c-1",)"
        uR"("productMenuTags":[],"status":"ACTIVE","menuCategoryIds":[null],"menuIds":["m-1"],)"
        uR"("gstOption":null},"quantity":1,"status":"PROCESSING","unitPrice":1350,"note":"",)"
        uR"("itemId":"i-1"})"_s;
    // Compared with the text above, the product has lost stock, originalPrice, sortOrder, config,
    // options, printZone and productMenuTags. The measureType taken from the config stands last in
    // the product, after gstOption.
    const QString sentItem =
        uR"({"options":[{"abbreviation":"SZ","code":"size","max":1,"min":1,"name":"Size","selections":)"
        uR"([{"quantity":1,"abbreviation":"L","cost":150,"name":"Large","price":150,"translations":)"
        uR"([{"name":"大","languageCode":"ZH_CN"}],"value":"large"}],"translations":[],"extraCharge":150}],)"
        uR"("printZone":{"id":"z-1","name":"Kitchen"},"product":{"uuid":"p-1","name":"Noodles \"hot\"",)"
        uR"("imgUrl":"","description":null,"abbreviation":"ND","barcode":null,"price":1200,)"
        uR"("translations":[],"type":"OPTIONAL","cost":0,"categoryId":"c-1",)"
        uR"("status":"ACTIVE","menuCategoryIds":[null],"menuIds":["m-1"],)"
        uR"("gstOption":null,"measureType":"KG"},"quantity":1,"status":"PROCESSING","unitPrice":1350,"note":"",)"
        uR"("itemId":"i-1"})"_s;
    // The parts around the item must come through exactly as they are. They hold 13-digit
    // timestamps, which have to stay plain integers and not turn into exponent form.
    const QString head =
        uR"({"amount":1350,"subtotal":1350,"clientNote":" ","firstname":null,"lastname":null,)"
        uR"("orderClient":"VORNEX","createdAt":1714540000000,"gstAmount":122,"uuid":"o-1","store":)"
        uR"({"address":{"address1":"string","address2":"string","city":"string","lat":0,"lng":0,)"
        uR"("postCode":"string","state":"string"},"id":"s-1","logoImgUrl":"string","name":"string",)"
        uR"("phone":"string"},"items":[)"_s;
    const QString tail =
        uR"(],"amountPaid":1350,"orderNumber":7,"paymentStatus":"PAID","status":"PENDING","tableId":null,)"
        uR"("takeAwayDetail":{"customerName":"Ann","phone":null,"pickUpTime":1714541800000},"type":"TAKEAWAY",)"
        uR"("deliveryProviderAdjustment":0,"printingStatus":"NORMAL","numOfPeople":0,"promotionDiscount":0,)"
        uR"("transactions":[{"uuid":"t-1","amount":1350,"rounding":0,"discount":0,"surcharge":0,)"
        uR"("tradeFee":0,"change":0,"currency":"AUD","method":"CASH","type":"PAYMENT","status":"SUCCEEDED",)"
        uR"("created":1714540001000,"order":"o-1","events":[],"metaData":{}}]})"_s;
    addJob(1, SyncJobType::ORDER, SyncJobAction::CREATE, head + item + tail);
    // The same document goes out once as a POST and once as a PUT, so both actions have to apply
    // the same trimming.
    addJob(2, SyncJobType::ORDER, SyncJobAction::UPDATE, head + item + tail);
    m_backend->on("PUT", u"/store/"_s + kStore + u"/offline/order/o-1"_s, FakeReply::json({}));
    auto scheduler = makeScheduler();
    runTask(scheduler->doSyncWork());
    QCOMPARE(m_backend->requests().size(), 2);
    // Compared as text, not as parsed JSON, since a QJsonObject does not keep the order in which
    // keys were written.
    for (const auto &request : m_backend->requests())
        QCOMPARE(QString::fromUtf8(request.body), head + sentItem + tail);
    QVERIFY(m_db->getPendingSyncJobs().isEmpty());
}

// Runs the tests on a QCoreApplication without a GUI, which still provides the event loop that
// timers, sockets and QTRY macros need.
QTEST_GUILESS_MAIN(TestOfflineSync)
#include "tst_offlinesync.moc"
