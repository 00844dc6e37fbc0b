/*
 * Feeds notification documents to a FirestoreServer through an in-memory store, and checks which
 * reach a handler, which are archived or deleted, and how the subscription ends and restarts.
 * Batches arrive either by awaiting handleMsg() directly or by subscribing and letting the fake
 * push a snapshot. For each document the watermark decides whether the id is new; an id that is
 * not gets deleted without being handled or archived. The handlers write to the shared list
 * m_applied, and a fixed clock makes ids and process times exact.
 */
#include "FakeDocumentStore.h"
#include "TaskRunner.h"
#include "TestSupport.h"
#include "service/NotificationWatermark.h"
#include "states/FirestoreServer.h"
#include "utils/Constants.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {
const QString kStore = u"store-1"_s;
constexpr qint64 kNow = 1714531510000;           // 13 digits
// Six hours are 21600000 ms, so the mark starts at 1714509910000.
constexpr qint64 kMark = kNow - 6 * 3600 * 1000; // where the watermark starts

// Builds an id relative to the starting mark. at(1) is the smallest id that counts as new, while
// at(0) equals the mark and does not.
QString at(qint64 offset) {
    return QString::number(kMark + offset);
}

// An empty type leaves the key out altogether, which is how the "no type" row gets its document.
QJsonObject fields(const QString &type, const QString &message = u"m"_s, const QString &device = u"kiosk"_s) {
    QJsonObject f{{u"message"_s, message}, {u"deviceId"_s, device}};
    if (!type.isEmpty())
        f.insert(u"type"_s, type);
    return f;
}

StoreDocument doc(const QString &id, const QJsonObject &f) {
    return FakeDocumentStore::document(kStore, id, f);
}
} // namespace

class TestNotifications : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void watermark_data();
    void watermark();
    void watermarkStartsSixHoursBack();
    void historyForm();

    void decreasingIdsApplyOnlyTheFirst();
    void notApplied_data();
    void notApplied();
    void overlappingSnapshotAppliesOnce();
    void failingNotificationDoesNotStopTheBatch();
    void statusUpdatesAreNotAwaited();
    void linklyAnswerOnlyForTheWaitingSession_data();
    void linklyAnswerOnlyForTheWaitingSession();

    void oneLiveSubscription();
    void streamFailureBacksOff();
    void listeningEndsWithThePage();
    void noConfigNoListener();

private:
    FirestoreServer::Handlers recordingHandlers();
    void makeServer(FirestoreServer::Handlers handlers);

    std::unique_ptr<FakeDocumentStore> m_store;
    std::unique_ptr<NotificationWatermark> m_mark;
    // Declared after the store and the watermark, whose raw pointers it is given, so it is
    // destroyed before them.
    std::unique_ptr<FirestoreServer> m_server;
    QStringList m_applied; // "<type>:<message>"
    // What the linklySession handler reports. An empty optional means that no payment is waiting
    // for an answer.
    std::optional<QString> m_waitingSession;
};

FirestoreServer::Handlers TestNotifications::recordingHandlers() {
    FirestoreServer::Handlers h;
    // Builds one handler per kind, each noting "kind:uuid". Only the pointer to kind is captured,
    // which works because the callers pass string literals.
    auto record = [this](const char *kind) {
        return [this, kind](QString uuid) -> QCoro::Task<> {
            m_applied << QString::fromLatin1(kind) + u':' + uuid;
            co_return;
        };
    };
    h.orderItemUpdate = record("orderItemUpdate");
    h.order = record("order");
    h.orderStatusUpdate = record("orderStatusUpdate");
    // The member is read at each call and not copied here, so a test can set the waiting session
    // after init() has already built the server.
    h.linklySession = [this] {
        return m_waitingSession;
    };
    h.linklyPayment = [this](QString body) -> QCoro::Task<> {
        m_applied << u"LinklyPayment:"_s + body;
        co_return;
    };
    return h;
}

// A test with its own handlers calls this again after init(), which replaces the server but keeps
// the store and the mark. The two durations are the first pause before resubscribing and its upper
// limit.
void TestNotifications::makeServer(FirestoreServer::Handlers handlers) {
    m_server = std::make_unique<FirestoreServer>(
        std::move(handlers), m_store.get(), m_mark.get(), [] { return kNow; }, 10ms, 40ms);
}

void TestNotifications::init() {
    m_store = std::make_unique<FakeDocumentStore>();
    m_mark = std::make_unique<NotificationWatermark>([] { return kNow; });
    m_applied.clear();
    m_waitingSession.reset();
    makeServer(recordingHandlers());
}

void TestNotifications::cleanup() {
    // The server goes first because it was given raw pointers to the store and the mark. Objects
    // waiting for deletion are then freed while the store still exists.
    m_server.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_store.reset();
}

void TestNotifications::watermark_data() {
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("isNew");

    const QString t = QString::number(kNow);
    QTest::newRow("t + 1") << t << QString::number(kNow + 1) << true;
    QTest::newRow("t") << t << t << false;
    QTest::newRow("t - 1, same length") << t << QString::number(kNow - 1) << false;
    // As text "999" sorts after "1714531510000", yet it is the smaller number, so plain string
    // comparison would give the wrong answer.
    QTest::newRow("3 digits") << t << u"999"_s << false;
    // The reverse case: as text it sorts before the mark because 0 comes before 7, but with 14
    // digits it is the larger number.
    QTest::newRow("14 digits") << t << u"10000000000000"_s << true;
    // It has the same 13 characters as the mark and differs first where a letter meets a 0, so a
    // text comparison would call it newer. Only digits may count.
    QTest::newRow("letters sorting after digits") << t << u"17145315100ab"_s << false;
    // Longer than the mark, so a rule that looked at length alone would accept it. The minus sign
    // in the last row makes the same point.
    QTest::newRow("14 characters with a letter") << t << u"1000000000000x"_s << false;
    QTest::newRow("empty") << t << QString() << false;
    QTest::newRow("sign") << t << u"-1714531510001"_s << false;
}

void TestNotifications::watermark() {
    QFETCH(QString, mark);
    QFETCH(QString, id);
    QFETCH(bool, isNew);
    // The clock is moved forward by the look-back time, so the mark starts exactly at kNow, the
    // value in the mark column.
    NotificationWatermark w([] { return kNow + NotificationWatermark::kLookBackMs; });
    QCOMPARE(w.value(), mark);
    QCOMPARE(w.advance(id), isNew);
    // A refused id must leave the mark where it was. Otherwise a malformed id could hide the valid
    // notifications that come after it.
    QCOMPARE(w.value(), isNew ? id : mark);
}

void TestNotifications::watermarkStartsSixHoursBack() {
    // Six hours and one millisecond old is past the mark; six hours less one is not.
    QVERIFY(!m_mark->advance(at(-1)));
    QVERIFY(m_mark->advance(at(1)));
    QCOMPARE(m_mark->value(), at(1));
}

void TestNotifications::historyForm() {
    const FirestoreMessageModel m =
        FirestoreMessageModel::fromMap(QJsonObject{{u"type"_s, u"order"_s},
                                                   {u"message"_s, u"u-1"_s},
                                                   {u"deviceType"_s, 7},
                                                   {u"body"_s, QJsonObject{{u"SessionId"_s, u"s"_s}}},
                                                   {u"extra"_s, true}},
                                       u"17"_s);
    // A missing deviceId becomes an empty string, while a missing table stays an empty optional.
    // The number 7 turns into text, and the body object into compact JSON text.
    QCOMPARE(m.deviceId, QString());
    QCOMPARE(m.deviceType, std::optional<QString>(u"7"_s));
    QCOMPARE(m.body, std::optional<QString>(u"{\"SessionId\":\"s\"}"_s));
    QVERIFY(!m.table);
    // The text comparison fixes the key order too. Neither the document id nor the unknown "extra"
    // field is carried into the history.
    QCOMPARE(m.toMap(kNow).toJson(),
             QByteArray(R"({"type":"order","message":"u-1","deviceId":"","deviceType":"7",)"
                        R"("body":"{\"SessionId\":\"s\"}","processTime":1714531510000,"table":null})"));
}

void TestNotifications::decreasingIdsApplyOnlyTheFirst() {
    runTask(
        m_server->handleMsg({doc(at(3), fields(u"order"_s, u"a"_s)), doc(at(2), fields(u"order"_s, u"b"_s)),
                             doc(at(1), fields(u"order"_s, u"c"_s))},
                            kStore));
    // The first document moves the mark to at(3), so at(2) and at(1) are already old when their
    // turn comes. All three are deleted, but only the first is handled and archived.
    QCOMPARE(m_applied, QStringList{u"order:a"_s});
    QCOMPARE(m_store->deleted.size(), 3);
    QCOMPARE(m_store->deleted.at(2), (QStringList{u"stores"_s, kStore, u"notifications"_s, at(1)}));
    QCOMPARE(m_store->written.size(), 1);
    QCOMPARE(m_store->written.first().path, (QStringList{u"stores"_s, kStore, u"noti_history"_s, at(3)}));
    QCOMPARE(m_store->written.first().fields[u"processTime"_s].toInteger(), kNow);
}

void TestNotifications::notApplied_data() {
    QTest::addColumn<QJsonObject>("fields");
    QTest::newRow("unsupported type") << fields(u"booking"_s);
    QTest::newRow("no type") << fields(QString());
    QTest::newRow("unsupported platform")
        << fields(u"order"_s, u"m"_s, FirestoreServer::kUnsupportedPlatform);
}

void TestNotifications::notApplied() {
    // This declares a local variable named fields, which hides the helper function of the same
    // name for the rest of the test.
    QFETCH(QJsonObject, fields);
    runTask(m_server->handleMsg({doc(at(1), fields)}, kStore));
    QVERIFY(m_applied.isEmpty());
    QCOMPARE(m_store->written.size(), 1); // archived all the same
    QCOMPARE(m_store->deleted.size(), 1);
    // The mark advances even though no handler ran, so a later snapshot listing this document
    // would not archive it again.
    QCOMPARE(m_mark->value(), at(1));
}

void TestNotifications::overlappingSnapshotAppliesOnce() {
    // The first batch waits inside its first notification while the second snapshot arrives.
    FirestoreServer::Handlers h = recordingHandlers();
    h.order = [this](QString uuid) -> QCoro::Task<> {
        m_applied << u"order:"_s + uuid;
        // The handler has already noted the order when it pauses, which keeps the first batch open
        // for 50 ms while the second snapshot comes in.
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    };
    makeServer(h);
    m_server->subscribeToNotification(kStore);
    QSignalSpy finished(m_server.get(), &FirestoreServer::batchFinished);

    m_store->push({doc(at(1), fields(u"order"_s, u"a"_s))});
    // No waiting is needed: push() runs the batch up to the first suspension point, and by then
    // the handler has made its note.
    QCOMPARE(m_applied, QStringList{u"order:a"_s});
    // at(1) is listed again because the first batch has not deleted it yet. Only at(2) is new.
    m_store->push({doc(at(1), fields(u"order"_s, u"a"_s)), doc(at(2), fields(u"orderItemUpdate"_s, u"b"_s))});
    QTRY_COMPARE(finished.size(), 2);
    QCOMPARE(m_applied, (QStringList{u"order:a"_s, u"orderItemUpdate:b"_s}));
    QCOMPARE(m_store->written.size(), 2);
    // at(1) is deleted once by each batch and at(2) once, three in all, while each of the two is
    // archived only once.
    QCOMPARE(m_store->deleted.size(), 3);
}

void TestNotifications::failingNotificationDoesNotStopTheBatch() {
    FirestoreServer::Handlers h = recordingHandlers();
    h.orderItemUpdate = [](QString) -> QCoro::Task<> {
        throw std::runtime_error("backend answered 500");
        // Never reached, but it makes the lambda a coroutine. The exception is therefore kept in
        // the task and appears when the server awaits it, not at the call itself.
        co_return;
    };
    makeServer(h);
    m_store->failWrites = true; // a lost history copy is no reason to stop either
    runTask(m_server->handleMsg(
        {doc(at(1), fields(u"orderItemUpdate"_s, u"a"_s)), doc(at(2), fields(u"order"_s, u"b"_s))}, kStore));
    QCOMPARE(m_applied, QStringList{u"order:b"_s});
}

void TestNotifications::statusUpdatesAreNotAwaited() {
    testsupport::Gate never;
    FirestoreServer::Handlers h = recordingHandlers();
    h.orderStatusUpdate = [this, &never](QString uuid) -> QCoro::Task<> {
        m_applied << u"status started:"_s + uuid;
        co_await qCoro(&never, &testsupport::Gate::opened); // stays pending until the test has looked
    };
    makeServer(h);
    // The gate is still closed here, so a server that awaited the status handler would never
    // finish this batch. That it returns, with the order handled, is the proof.
    runTask(m_server->handleMsg(
        {doc(at(1), fields(u"orderStatusUpdate"_s, u"a"_s)), doc(at(2), fields(u"order"_s, u"b"_s))},
        kStore));
    QCOMPARE(m_applied, (QStringList{u"status started:a"_s, u"order:b"_s}));
    // The suspended handler refers to the local gate, so it is released and given a chance to
    // finish before the gate goes out of scope.
    never.open();
    QCoreApplication::processEvents();
}

void TestNotifications::linklyAnswerOnlyForTheWaitingSession_data() {
    QTest::addColumn<std::optional<QString>>("waiting");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("delivered");
    const QString body = uR"({"SessionId":"s-1","ResponseType":"transaction","Response":{}})"_s;
    QTest::newRow("waiting session") << std::optional<QString>(u"s-1"_s) << body << true;
    QTest::newRow("another session") << std::optional<QString>(u"s-2"_s) << body << false;
    QTest::newRow("no session waiting") << std::optional<QString>() << body << false;
    // The body equals the waiting session's id, but it is not a JSON object with a SessionId, so
    // comparing the raw text would be wrong.
    QTest::newRow("not JSON") << std::optional<QString>(u"s-1"_s) << u"s-1"_s << false;
}

void TestNotifications::linklyAnswerOnlyForTheWaitingSession() {
    QFETCH(std::optional<QString>, waiting);
    QFETCH(QString, body);
    QFETCH(bool, delivered);
    m_waitingSession = waiting;
    QJsonObject f = fields(u"LinklyPayment"_s);
    f.insert(u"body"_s, body);
    runTask(m_server->handleMsg({doc(at(1), f)}, kStore));
    // The handler receives the body as the original text, not a parsed or rewritten form.
    QCOMPARE(m_applied, delivered ? QStringList{u"LinklyPayment:"_s + body} : QStringList{});
}

void TestNotifications::oneLiveSubscription() {
    m_server->subscribeToNotification(kStore);
    m_server->subscribeToNotification(kStore);
    // Subscribing twice must leave one live listener, otherwise every snapshot would be processed
    // twice.
    QCOMPARE(m_store->liveSubscriptions(), 1);
    QCOMPARE(m_store->listened.last(), (QStringList{u"stores"_s, kStore, u"notifications"_s}));
    m_store->push({doc(at(1), fields(u"order"_s, u"a"_s))});
    QTRY_COMPARE(m_applied, QStringList{u"order:a"_s});
}

void TestNotifications::streamFailureBacksOff() {
    QSignalSpy again(m_server.get(), &FirestoreServer::resubscribed);
    m_server->subscribeToNotification(kStore);
    // The pause doubles from 10 ms and stops at the limit of 40 ms that makeServer() sets.
    const QList<int> expected{10, 20, 40, 40};
    for (int i = 0; i < expected.size(); ++i) {
        // Read before the stream fails, this is the pause that the coming failure will use.
        QCOMPARE(m_server->nextBackoff().count(), expected.at(i));
        m_store->failStream();
        QTRY_COMPARE(m_store->liveSubscriptions(), 0);
        QTRY_COMPARE(again.size(), i + 1);
        QCOMPARE(m_store->liveSubscriptions(), 1);
    }
    // Even an empty snapshot proves that the stream works, so the pause falls from 40 ms back to
    // 10 ms.
    m_store->push({});
    QCOMPARE(m_server->nextBackoff().count(), 10); // a good snapshot starts the pause over
}

void TestNotifications::listeningEndsWithThePage() {
    auto page = std::make_unique<QObject>();
    // The second argument ties the listener to the life of an object. Destroying the page ends the
    // subscription at once, so the checks below do not wait.
    m_server->subscribeToNotification(kStore, page.get());
    QVERIFY(m_server->isSubscribed());
    page.reset();
    QVERIFY(!m_server->isSubscribed());
    QCOMPARE(m_store->liveSubscriptions(), 0);
}

void TestNotifications::noConfigNoListener() {
    Constants::setEnvironment({{u"APIRUI"_s, u"http://127.0.0.1:9"_s},
                               {u"WHERE_AM_I"_s, u"dev"_s},
                               {u"APIKEY"_s, u"k"_s.repeated(32)}});
    // With no store passed in and no Firestore settings in the environment, initFirestore()
    // returns false. Subscribing afterwards must simply do nothing.
    FirestoreServer server(recordingHandlers(), nullptr, m_mark.get());
    QVERIFY(!server.initFirestore());
    server.subscribeToNotification(kStore);
    QVERIFY(!server.isSubscribed());
}

QTEST_GUILESS_MAIN(TestNotifications)
#include "tst_notifications.moc"
