/*
 * Tests the HTTP layer against a fake local server: how requests are built, how replies become
 * results or errors, and what a sync attempt does to its queued job. Requests are coroutines, and
 * small helpers drive them to their end and turn a thrown ApiError into a value that can be
 * examined. The effects are then read from the server's recorded requests, the recorded toasts and
 * navigation, the secret store and the database. Those stores are shared with the services under
 * test, so they are filled or changed before a request is sent and read after it has ended.
 */
#include "FakeBackend.h"
#include "RecordingUi.h"
#include "TaskRunner.h"
#include "TestSupport.h"
#include "db/AppDatabase.h"
#include "db/RowForms.h"
#include "service/Services.h"
#include "utils/Constants.h"
#include "utils/SecretStore.h"
#include "utils/json/JsonReader.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Needed for carrying a whole prepared reply in a test data column.
Q_DECLARE_METATYPE(FakeReply)

namespace {
// Contains characters with a meaning of their own in a query string, so the encoding test would
// notice a token sent without escaping.
const QString kToken = u"tok-123+/="_s;
const QString kStore = u"5d0b8c1e-7f2a-4c3b-9e1d-2a6b4c8d0e51"_s;
const QString kOrderUuid = u"0b6f8f0e-2d4f-4a39-9d35-7a5f9c1e2b11"_s;

// Blocks until the coroutine has finished and hands on its result. An exception thrown inside the
// task comes out here, so a test that calls this directly fails on an unexpected error.
template<typename T>
T run(QCoro::Task<T> task) {
    return runTask(std::move(task));
}

// Gives the ApiError of a failed task, or nothing when it succeeded. The result of a successful
// task is dropped. Other exception types are not caught and pass through to the test, which is why
// the JsonReadError test uses run() instead.
template<typename T>
std::optional<ApiError> failureOf(QCoro::Task<T> task) {
    try {
        run(std::move(task));
    } catch (const ApiError &e) {
        return e;
    }
    return std::nullopt;
}
} // namespace

class TestServices : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void errorReplies_data();
    void errorReplies();
    void tokenHeader_data();
    void tokenHeader();
    void foreignOriginNeverGetsTheToken();
    void pathSegmentsAndQueryAreEncoded();
    void methodsAndBodies();
    void noResponseHasNoToast();
    void hungBackendTimesOut();
    void malformedReplyFailsWithTheReaderMessage();
    void failureInfoForm();

    void offlineSync_data();
    void offlineSync();
    void offlineSyncTimeoutLeavesTheJob();
    void fifthFailureIsRecordedWhenTheOrderCannotBeFlagged();

private:
    std::unique_ptr<FakeBackend> m_backend;
    // Services receives this as a plain pointer and does not own it, so it has to stay alive until
    // cleanup() has dropped the services.
    std::unique_ptr<RecordingUi> m_ui;
    std::unique_ptr<MemorySecretStore> m_secrets;
    std::unique_ptr<Services> m_services;
    std::unique_ptr<AppDatabase> m_db;
};

void TestServices::init() {
    m_backend = std::make_unique<FakeBackend>();
    QVERIFY(m_backend->start());
    m_backend->loadStoreFixtures(kStore);
    Constants::setEnvironment({{u"APIRUI"_s, m_backend->baseUrl()},
                               {u"WHERE_AM_I"_s, u"dev"_s},
                               {u"APIKEY"_s, u"Hx7pLm2QvB9tRc4NwZ8kYd3GsF6jTa1E"_s}});
    m_ui = std::make_unique<RecordingUi>();
    m_secrets = std::make_unique<MemorySecretStore>();
    // The tests start signed in. Removing this entry is how the client signs out, so its absence
    // after a request is what the 403 rows look for.
    m_secrets->set(u"accessToken"_s, kToken);
    m_services = std::make_unique<Services>(*m_secrets, m_ui.get(), 2000ms);
    m_db = std::make_unique<AppDatabase>(testsupport::makeTempDir() + u"/ruzuvuri.sqlite"_s);
}

// The services go first because they refer to the other objects. The UI and the secret store stay
// until the next init() replaces them, when no services are left that could use them.
void TestServices::cleanup() {
    m_services.reset();
    m_db.reset();
    m_backend.reset();
}

// The message is the reason when it is a text, otherwise the error, otherwise "Network Error". A
// null reason falls through to the error, and the number 7 is not turned into the text "7". Bodies
// that are not a JSON object, such as HTML or an array, also give the general message.
void TestServices::errorReplies_data() {
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<bool>("suppress");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("signedOut");
    const auto body = [](const QJsonObject &o, int status) {
        return FakeReply::json(o, status);
    };
    QTest::newRow("403 with reason") << body({{u"reason"_s, u"Token expired"_s}}, 403) << false
                                     << u"Token expired"_s << true;
    // Suppressing the toast hides the message only; the 403 still has to sign the user out.
    QTest::newRow("403, toast suppressed")
        << body({{u"reason"_s, u"Token expired"_s}}, 403) << true << u"Token expired"_s << true;
    QTest::newRow("400 with error only")
        << body({{u"error"_s, u"Bad Request"_s}}, 400) << false << u"Bad Request"_s << false;
    QTest::newRow("reason wins over error")
        << body({{u"reason"_s, u"closed"_s}, {u"error"_s, u"x"_s}}, 409) << false << u"closed"_s << false;
    QTest::newRow("null reason falls to error")
        << body({{u"reason"_s, QJsonValue()}, {u"error"_s, u"gone"_s}}, 410) << false << u"gone"_s << false;
    QTest::newRow("reason not a text")
        << body({{u"reason"_s, 7}}, 422) << false << u"Network Error"_s << false;
    QTest::newRow("500 not JSON") << FakeReply::text(500, "<html>oops</html>") << false << u"Network Error"_s
                                  << false;
    QTest::newRow("500 JSON array") << FakeReply::text(500, "[1]") << false << u"Network Error"_s << false;
}

void TestServices::errorReplies() {
    QFETCH(FakeReply, reply);
    QFETCH(bool, suppress);
    QFETCH(QString, message);
    QFETCH(bool, signedOut);
    m_backend->on("GET", u"/x"_s, reply);
    RequestOptions options;
    options.suppressErrorToast = suppress;
    options.toastPosition = ToastPosition::Top;
    const auto error = failureOf(m_services->asyncRequest(HttpMethod::Get, u"/x"_s, options));
    QVERIFY(error);
    QCOMPARE(error->kind(), ApiError::Kind::HttpStatus);
    QCOMPARE(error->statusCode(), reply.status);
    QVERIFY(error->failure());
    // The code is the status number as text, so a 403 gives "403". The toast joins it with the
    // message, as in "403: Token expired".
    QCOMPARE(error->failure()->errorCode, QString::number(reply.status));
    QCOMPARE(error->failure()->errorMessage, message);
    QCOMPARE(error->message(), message);
    if (suppress) {
        QVERIFY(m_ui->toasts.isEmpty());
    } else {
        QCOMPARE(m_ui->toastTexts(), QStringList{QString::number(reply.status) + u": "_s + message});
        QCOMPARE(m_ui->toasts.first().durationMs, 3000);
        QCOMPARE(m_ui->toasts.first().position, ToastPosition::Top);
    }
    QCOMPARE(!m_secrets->get(u"accessToken"_s).has_value(), signedOut);
    // Only the 403 rows lead to the login page. A depth of 1 means that the login page replaced
    // what was there and was not pushed on top, so there is no way back to the signed-in page.
    QCOMPARE(m_ui->navigator().currentRoute(), signedOut ? u"/login"_s : u"/home"_s);
    QCOMPARE(m_ui->navigator().depth(), 1);
}

void TestServices::tokenHeader_data() {
    QTest::addColumn<bool>("stored");
    QTest::newRow("token stored") << true;
    QTest::newRow("no token") << false;
}

// The token is removed after Services was built, so the missing header shows that the store is
// read when the request is made and not once at construction. The device header is sent in both
// cases.
void TestServices::tokenHeader() {
    QFETCH(bool, stored);
    if (!stored)
        m_secrets->remove(u"accessToken"_s);
    run(m_services->asyncRequest(HttpMethod::Get,
                                 u"/store/v1/profile/5d0b8c1e-7f2a-4c3b-9e1d-2a6b4c8d0e51"_s));
    QCOMPARE(m_backend->requests().size(), 1);
    const RecordedRequest &r = m_backend->requests().first();
    QCOMPARE(r.header("device"), QByteArray("VORNEX"));
    QCOMPARE(r.hasHeader("authorization"), stored);
    if (stored)
        QCOMPARE(r.header("authorization"), kToken.toUtf8()); // as stored, no scheme word
}

// The second backend listens on the same host but another port, which makes it a different origin.
// A whole address is accepted in place of a path, so the client has to compare origins before it
// adds the token.
void TestServices::foreignOriginNeverGetsTheToken() {
    FakeBackend other;
    QVERIFY(other.start());
    other.on("GET", u"/pay"_s, FakeReply::json({{u"reason"_s, u"nope"_s}}, 403));
    const auto error = failureOf(m_services->asyncRequest(HttpMethod::Get, other.baseUrl() + u"/pay"_s));
    QVERIFY(error);
    QCOMPARE(other.requests().size(), 1);
    QVERIFY(!other.requests().first().hasHeader("authorization"));
    QCOMPARE(other.requests().first().header("device"), QByteArray("VORNEX"));
    // Someone else's 403 is not a sign-out.
    QCOMPARE(m_secrets->get(u"accessToken"_s), std::optional<QString>(kToken));
    QCOMPARE(m_ui->navigator().currentRoute(), u"/home"_s);
    // The failure is still reported to the user; only the token and the sign-out are tied to the
    // own origin.
    QCOMPARE(m_ui->toastTexts(), QStringList{u"403: nope"_s});

    // A whole address on the backend's own origin does carry it.
    run(m_services->asyncRequest(
        HttpMethod::Get, m_backend->baseUrl() + u"/store/v1/profile/5d0b8c1e-7f2a-4c3b-9e1d-2a6b4c8d0e51"_s));
    QCOMPARE(m_backend->requests().last().header("authorization"), kToken.toUtf8());
}

void TestServices::pathSegmentsAndQueryAreEncoded() {
    // Holds a slash, space, question mark, hash and percent sign, each of which would change the
    // address if left as it is. The dots need no escaping and stay.
    const QString id = u"a/b c?#..%"_s;
    const QString path = Services::path({u"store"_s, id, u"order"_s});
    QCOMPARE(path, u"/store/a%2Fb%20c%3F%23..%25/order"_s);
    RequestOptions options;
    // An unescaped & would split the first value into two parameters, and an unescaped + could be
    // read back as a space. The later count of two query items catches such a split.
    options.params = {{u"validationCode"_s, u"v+5&x=1 %"_s}, {u"token"_s, kToken}};
    (void)failureOf(m_services->asyncRequest(HttpMethod::Get, path, options));
    QCOMPARE(m_backend->requests().size(), 1);
    const RecordedRequest &r = m_backend->requests().first();
    // The path was already encoded by path() and must arrive unchanged. If it were encoded a
    // second time, %2F would show up here as %252F.
    QCOMPARE(r.encodedPath, u"/store/a%2Fb%20c%3F%23..%25/order"_s);
    QCOMPARE(r.queryValue(u"validationCode"_s), u"v+5&x=1 %"_s);
    QCOMPARE(r.queryValue(u"token"_s), kToken);
    QCOMPARE(r.query.queryItems().size(), 2);
}

void TestServices::methodsAndBodies() {
    m_backend->on("PUT", u"/p"_s, FakeReply::json({{u"ok"_s, true}}, 201));
    m_backend->on("DELETE", u"/p"_s, FakeReply::text(204, {}));
    RequestOptions options;
    // The keys are deliberately not in alphabetical order, so parsing the payload and writing it
    // again would be noticed in the body comparison.
    options.payload = R"({"b":1,"a":2})";
    const ApiResponse put = run(m_services->asyncRequest(HttpMethod::Put, u"/p"_s, options));
    QCOMPARE(put.statusCode, 201);
    QCOMPARE(put.object().value(u"ok"_s).toBool(), true);
    // The options still hold the payload from the PUT, but a DELETE has to go out with an empty
    // body. A 204 without content counts as success, as does the 201 above.
    const ApiResponse del = run(m_services->asyncRequest(HttpMethod::Delete, u"/p"_s, options));
    QCOMPARE(del.statusCode, 204);
    run(m_services->asyncRequest(HttpMethod::Post, u"/store/5d0b8c1e-7f2a-4c3b-9e1d-2a6b4c8d0e51/booking"_s,
                                 options));
    QCOMPARE(m_backend->requestLines(),
             (QStringList{u"PUT /p"_s, u"DELETE /p"_s,
                          u"POST /store/5d0b8c1e-7f2a-4c3b-9e1d-2a6b4c8d0e51/booking"_s}));
    QCOMPARE(m_backend->requests().at(0).body, QByteArray(R"({"b":1,"a":2})")); // text kept as given
    QCOMPARE(m_backend->requests().at(0).header("content-type"), QByteArray("application/json"));
    QVERIFY(m_backend->requests().at(1).body.isEmpty());
}

void TestServices::noResponseHasNoToast() {
    // Listening on port 0 lets the system choose a free port. Once the server is closed nothing
    // answers there, so the connection is refused at once and the test need not wait for a
    // timeout.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    const auto error =
        failureOf(m_services->asyncRequest(HttpMethod::Get, u"http://127.0.0.1:%1/x"_s.arg(port)));
    QVERIFY(error);
    QCOMPARE(error->kind(), ApiError::Kind::NoResponse);
    // Failure details are built from a reply. With no reply there are none, and no toast is shown,
    // unlike the status errors in errorReplies().
    QVERIFY(!error->failure());
    QVERIFY(m_ui->toasts.isEmpty());
}

void TestServices::hungBackendTimesOut() {
    // A separate instance with a 150ms limit, so that the test need not wait for the 2000ms of the
    // shared one.
    Services quick(*m_secrets, m_ui.get(), 150ms);
    m_backend->on("GET", u"/slow"_s, FakeReply::silence());
    QElapsedTimer timer;
    timer.start();
    const auto error = failureOf(quick.asyncRequest(HttpMethod::Get, u"/slow"_s));
    QVERIFY(error);
    QCOMPARE(error->kind(), ApiError::Kind::Timeout);
    // The bound only has to show that the short limit ended the wait; it leaves plenty of room for
    // a slow machine.
    QVERIFY(timer.elapsed() < 2000);
    QVERIFY(m_ui->toasts.isEmpty());

    // A late answer inside the limit is a success.
    m_backend->on("GET", u"/late"_s, FakeReply::late(FakeReply::json({{u"n"_s, 1}}), 30));
    QCOMPARE(run(quick.requestObject(HttpMethod::Get, u"/late"_s)).value(u"n"_s).toInt(), 1);
}

// The status is 200, so the request itself succeeds and the failure comes from reading the body.
// It therefore has a different exception type from a failed request.
void TestServices::malformedReplyFailsWithTheReaderMessage() {
    m_backend->on("GET", u"/bad"_s, FakeReply::text(200, "not json"));
    QVERIFY_THROWS_EXCEPTION(JsonReadError, run(m_services->requestObject(HttpMethod::Get, u"/bad"_s)));
}

// Equal values must have equal hashes, or hash containers would not find them. The time is part of
// the comparison, so the same error one second later counts as a different one.
void TestServices::failureInfoForm() {
    const RequestFailureInfo a{u"500"_s, u"Network Error"_s, u"2024-05-01T13:45:10.123456"_s};
    RequestFailureInfo b = a;
    QCOMPARE(a, b);
    QCOMPARE(qHash(a), qHash(b));
    b.dateTime = u"2024-05-01T13:45:11.000000"_s;
    QVERIFY(!(a == b));
    QCOMPARE(a.toString(), u"RequestFailureInfo{errorCode: 500, errorMessage: Network Error, dateTime: "
                           "2024-05-01T13:45:10.123456}"_s);
}

namespace {
// An order stored offline, which queues its ORDER CREATE job; returns that job.
SyncJobDB storeOfflineOrder(AppDatabase &db) {
    const Order order =
        Order::fromApiJson(JsonReader(FakeBackend::apiOrder(kOrderUuid, kStore, u"PENDING"_s)));
    QList<OrderItemsCompanion> items;
    for (const OrderItem &item : order.items)
        items << toOrderItemCompanion(item, order.uuid);
    db.insertOrder(toOrdersCompanion(order), items, true);
    const QList<SyncJobDB> jobs = db.getPendingSyncJobs();
    if (jobs.size() != 1)
        qFatal("expected one queued job");
    return jobs.first();
}
} // namespace

// A syncedTimes of -1 leaves the count unset, as for a job that was not tried before. Only status
// 200 deletes the job; a 201 keeps it without an error and without counting an attempt. A failure
// raises the count by one, so 3 becomes 4 and the job stays pending, while 4 becomes 5 and the job
// turns FAILED. The enums are passed as int, which needs no metatype declaration.
void TestServices::offlineSync_data() {
    QTest::addColumn<int>("type"); // SyncJobType
    QTest::addColumn<int>("syncedTimes");
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<bool>("throws");
    QTest::addColumn<bool>("jobLeft");
    QTest::addColumn<int>("countAfter");
    QTest::addColumn<int>("statusAfter"); // SyncJobStatus
    QTest::addColumn<bool>("orderFlagged");
    const int order = int(SyncJobType::ORDER);
    const int tx = int(SyncJobType::TRANSACTION);
    const FakeReply fail = FakeReply::json({{u"reason"_s, u"boom"_s}}, 500);
    const int pending = int(SyncJobStatus::PENDING);
    const int failed = int(SyncJobStatus::FAILED);
    QTest::newRow("200 deletes") << order << 0 << FakeReply::json({}) << false << false << 0 << pending
                                 << false;
    QTest::newRow("201 keeps") << order << 0 << FakeReply::json({}, 201) << false << true << 0 << pending
                               << false;
    QTest::newRow("first failure") << order << -1 << fail << true << true << 1 << pending << false;
    QTest::newRow("fourth failure") << order << 3 << fail << true << true << 4 << pending << false;
    // Besides the FAILED status, the order itself gets marked, so that the trouble is visible on
    // the order and not only in the queue.
    QTest::newRow("fifth failure flags the order")
        << order << 4 << fail << true << true << 5 << failed << true;
    // The payload names no order, so there is nothing to flag, but the job still has to become
    // FAILED.
    QTest::newRow("transaction without order key") << tx << 4 << fail << true << true << 5 << failed << false;
}

void TestServices::offlineSync() {
    QFETCH(int, type);
    QFETCH(int, syncedTimes);
    QFETCH(FakeReply, reply);
    QFETCH(bool, throws);
    QFETCH(bool, jobLeft);
    QFETCH(int, countAfter);
    QFETCH(int, statusAfter);
    QFETCH(bool, orderFlagged);

    SyncJobDB job = storeOfflineOrder(*m_db);
    if (syncedTimes >= 0) {
        // The database row and the copy handed to the request get the same count, as they would
        // have if the job had just been loaded.
        m_db->updateSyncJobSyncedTimes(job.uuid, syncedTimes);
        job.syncedTimes = syncedTimes;
    }
    // Only the copy becomes a transaction. It keeps the uuid of the stored row, so the updates
    // made by the request still reach that row.
    if (SyncJobType(type) == SyncJobType::TRANSACTION) {
        job.type = SyncJobType::TRANSACTION;
        job.payload = uR"({"uuid":"tx-1","amount":100})"_s;
    }
    m_backend->on("POST", u"/store/5d0b8c1e-7f2a-4c3b-9e1d-2a6b4c8d0e51/offline/order"_s, reply);

    std::optional<SyncOutcome> outcome;
    const bool threw =
        failureOf([&]() -> QCoro::Task<int> {
            outcome = co_await m_services->offlineSyncRequest(
                HttpMethod::Post, u"/store/5d0b8c1e-7f2a-4c3b-9e1d-2a6b4c8d0e51/offline/order"_s, *m_db, job);
            co_return 0;
        }())
            .has_value();
    QCOMPARE(threw, throws);
    QCOMPARE(m_backend->requests().size(), 1);
    // The stored payload is the body, sent without being rebuilt.
    QCOMPARE(m_backend->requests().first().body, job.payload.toUtf8());
    QCOMPARE(m_backend->requests().first().header("authorization"), kToken.toUtf8());
    // A failed sync stays silent even for a 500, for which an ordinary request would show a toast.
    QVERIFY(m_ui->toasts.isEmpty());

    QList<SyncJobDB> all = m_db->getPendingSyncJobs();
    const bool pendingLeft = !all.isEmpty();
    QCOMPARE(pendingLeft, jobLeft && statusAfter == int(SyncJobStatus::PENDING));
    // The count can be compared only while the job is pending, since getPendingSyncJobs() does not
    // return a FAILED one.
    if (pendingLeft)
        QCOMPARE(all.first().syncedTimes.value_or(0), qint64(countAfter));
    if (!throws)
        QCOMPARE(outcome->kind, jobLeft ? SyncOutcome::Kind::Kept : SyncOutcome::Kind::Synced);
    // The order has to be there after each outcome, including a successful sync; only its flag may
    // change. An unset flag counts as not failed.
    const std::optional<Order> stored = m_db->getOrderById(kOrderUuid);
    QVERIFY(stored);
    QCOMPARE(stored->syncFailed.value_or(false), orderFlagged);
}

// For a sync a timeout is an outcome and not an exception, unlike in hungBackendTimesOut(). It is
// not counted as an attempt either: syncedTimes stays unset, so a slow connection does not bring
// the job closer to being given up.
void TestServices::offlineSyncTimeoutLeavesTheJob() {
    Services quick(*m_secrets, m_ui.get(), 100ms);
    SyncJobDB job = storeOfflineOrder(*m_db);
    m_backend->on("POST", u"/store/5d0b8c1e-7f2a-4c3b-9e1d-2a6b4c8d0e51/offline/order"_s,
                  FakeReply::silence());
    const SyncOutcome outcome = run(quick.offlineSyncRequest(
        HttpMethod::Post, u"/store/5d0b8c1e-7f2a-4c3b-9e1d-2a6b4c8d0e51/offline/order"_s, *m_db, job));
    QCOMPARE(outcome.kind, SyncOutcome::Kind::TimedOut);
    QVERIFY(!outcome.response);
    const QList<SyncJobDB> jobs = m_db->getPendingSyncJobs();
    QCOMPARE(jobs.size(), 1);
    QVERIFY(!jobs.first().syncedTimes);
}

// Flagging the order fails here because the payload's uuid matches no stored order. The fifth
// failure still has to be written, or the job would stay pending and be sent again.
void TestServices::fifthFailureIsRecordedWhenTheOrderCannotBeFlagged() {
    SyncJobDB job = storeOfflineOrder(*m_db);
    job.payload = uR"({"uuid":"9d1c2b7e-0000-4000-8000-000000000000"})"_s; // no such order
    // Set on the copy only, while the stored row has no count. That the job still reaches its
    // limit shows that the count is taken from the job passed in and not read again from the
    // database.
    job.syncedTimes = 4;
    m_backend->on("POST", u"/o"_s, FakeReply::json({}, 500));
    QVERIFY(failureOf(m_services->offlineSyncRequest(HttpMethod::Post, u"/o"_s, *m_db, job)));
    QVERIFY(m_db->getPendingSyncJobs().isEmpty()); // FAILED, so no longer pending
}

QTEST_GUILESS_MAIN(TestServices)
#include "tst_services.moc"
