/*
 * Checks a Firestore REST client against a local fake server, looking both at what goes out
 * (method, encoded path, query, header, exact body) and at what comes back as decoded documents,
 * snapshots or DocumentStoreError. init() gives each test a new fake and a new store. A test
 * usually seeds documents straight into the fake with put(), runs store operations through
 * runTask(), and then reads the recorded requests or what the fake still holds. The last test
 * places a FirestoreServer on top of the same store, so polling, handling, deleting and archiving
 * all run over REST.
 */
#include "FakeDocumentStoreRest.h"
#include "TaskRunner.h"
#include "service/FirestoreRestStore.h"
#include "service/NotificationWatermark.h"
#include "states/FirestoreServer.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {
const QString kProject = u"kiosk-test"_s;
const QString kKey = u"local-test-key"_s;
// The space has to travel as %20 and the question mark as %3F. A bare question mark would end the
// path and start the query.
const QString kStore = u"s 1?"_s; // must stay one segment

// Wraps text in Firestore's typed form, so a becomes {"stringValue":"a"}. The fake is seeded with
// such typed fields, while list() hands back plain values.
QJsonObject str(const QString &s) {
    return {{u"stringValue"_s, s}};
}
} // namespace

class TestDocumentStoreRest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void listsEveryPageInIdOrder();
    void valuesDecode_data();
    void valuesDecode();
    void writeReplacesTheWholeDocument();
    void deleteEncodesEachSegment();
    void segmentsThatLeaveTheCollectionAreRefused_data();
    void segmentsThatLeaveTheCollectionAreRefused();
    void errorsFail_data();
    void errorsFail();
    void listeningPollsAndStopsOnFailure();
    void listenerAppliesDeletesAndArchivesThroughRest();

private:
    // The key can be replaced so that errorsFail() can build a store whose key differs from the
    // one given to the fake.
    [[nodiscard]] FirestoreRestConfig config(const QString &key = kKey) const {
        return {m_fake->baseUrl(), kProject, key};
    }
    // Declared before m_store, so that even without cleanup() the store is destroyed first, while
    // its server still exists.
    std::unique_ptr<FakeDocumentStoreRest> m_fake;
    std::unique_ptr<FirestoreRestStore> m_store;
};

void TestDocumentStoreRest::init() {
    m_fake = std::make_unique<FakeDocumentStoreRest>(kProject, kKey);
    QVERIFY(m_fake->start());
    m_store = std::make_unique<FirestoreRestStore>(config(), 20ms, 2000ms);
}

void TestDocumentStoreRest::cleanup() {
    // Objects released with deleteLater() are freed only when these events are delivered.
    // Delivering them here frees the objects while the store and the fake still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_store.reset();
    m_fake.reset();
}

void TestDocumentStoreRest::listsEveryPageInIdOrder() {
    const QString base = u"stores/"_s + kStore + u"/notifications/"_s;
    // The ids go in out of order, so the sorted result below cannot come from insertion order.
    for (const char *id : {"1714531510003", "1714531510001", "1714531510002"})
        m_fake->put(base + QLatin1String(id), {{u"type"_s, str(u"order"_s)}});
    // It shares the store prefix, so a list that matched too loosely would return a fourth id.
    m_fake->put(u"stores/"_s + kStore + u"/noti_history/1"_s, {}); // another collection
    // Three matching documents at two per page take two requests: the first returns two ids and a
    // page token, the second sends that token back and gets the last id.
    m_fake->pageSize = 2;

    const QList<StoreDocument> docs = runTask(m_store->list({u"stores"_s, kStore, u"notifications"_s}));
    QStringList ids;
    for (const StoreDocument &d : docs)
        ids << d.id;
    QCOMPARE(ids, (QStringList{u"1714531510001"_s, u"1714531510002"_s, u"1714531510003"_s}));
    // The path of a listed document holds the raw segments, "s 1?" and not "s%201%3F", so it can
    // be passed back to the store without being encoded twice.
    QCOMPARE(docs.first().path, (QStringList{u"stores"_s, kStore, u"notifications"_s, u"1714531510001"_s}));
    QCOMPARE(docs.first().fields.value(u"type"_s).toString(), u"order"_s);

    QCOMPARE(m_fake->requests().size(), 2);
    const RecordedRequest &first = m_fake->requests().first();
    QCOMPARE(first.method, QByteArray("GET"));
    QCOMPARE(first.encodedPath,
             u"/v1/projects/kiosk-test/databases/(default)/documents/stores/s%201%3F/notifications"_s);
    QCOMPARE(first.queryValue(u"orderBy"_s), u"__name__"_s);
    QCOMPARE(first.header("x-goog-api-key"), kKey.toUtf8());
    QVERIFY(!first.query.hasQueryItem(u"key"_s)); // the key never sits in the address
    QCOMPARE(m_fake->requests().at(1).queryValue(u"pageToken"_s), u"2"_s);
}

void TestDocumentStoreRest::valuesDecode_data() {
    QTest::addColumn<QJsonObject>("typed");
    QTest::addColumn<QJsonValue>("plain");
    QTest::newRow("text") << str(u"a"_s) << QJsonValue(u"a"_s);
    // Firestore sends 64-bit integers as JSON strings. One that a double can hold exactly is
    // decoded to a number.
    QTest::newRow("integer") << QJsonObject{{u"integerValue"_s, u"1714531510000"_s}}
                             << QJsonValue(1714531510000.0);
    // 9007199254740993 is 2^53 + 1, which has no exact double and would round to 9007199254740992.
    // Keeping the text preserves the last digit.
    QTest::newRow("integer past 2^53 stays text")
        << QJsonObject{{u"integerValue"_s, u"9007199254740993"_s}} << QJsonValue(u"9007199254740993"_s);
    QTest::newRow("double") << QJsonObject{{u"doubleValue"_s, 1.5}} << QJsonValue(1.5);
    QTest::newRow("bool") << QJsonObject{{u"booleanValue"_s, true}} << QJsonValue(true);
    // The key must be present with a null value. A dropped key would read back as Undefined, which
    // does not equal Null.
    QTest::newRow("null") << QJsonObject{{u"nullValue"_s, QJsonValue::Null}} << QJsonValue(QJsonValue::Null);
    QTest::newRow("map") << QJsonObject{{u"mapValue"_s,
                                         QJsonObject{{u"fields"_s, QJsonObject{{u"k"_s, str(u"v"_s)}}}}}}
                         << QJsonValue(QJsonObject{{u"k"_s, u"v"_s}});
    QTest::newRow("array")
        << QJsonObject{{u"arrayValue"_s,
                        QJsonObject{{u"values"_s,
                                     QJsonArray{str(u"x"_s), QJsonObject{{u"integerValue"_s, u"2"_s}}}}}}}
        << QJsonValue(QJsonArray{u"x"_s, 2});
    // An empty array comes without a "values" key, and must still decode to [] and not to null.
    QTest::newRow("empty array") << QJsonObject{{u"arrayValue"_s, QJsonObject{}}} << QJsonValue(QJsonArray{});
}

void TestDocumentStoreRest::valuesDecode() {
    QFETCH(QJsonObject, typed);
    QFETCH(QJsonValue, plain);
    // decodeFields() takes a whole field map, so the single value is wrapped under the key f and
    // read back from there.
    const QJsonObject decoded = FirestoreRestStore::decodeFields({{u"f"_s, typed}});
    QCOMPARE(decoded.value(u"f"_s), plain);
}

void TestDocumentStoreRest::writeReplacesTheWholeDocument() {
    const QString path = u"stores/"_s + kStore + u"/noti_history/17"_s;
    m_fake->put(path, {{u"old"_s, str(u"gone"_s)}});
    FirestoreMessageModel m;
    m.type = u"order"_s;
    m.message = u"u-1"_s;
    m.table = u"T5"_s;
    runTask(m_store->setDocument({u"stores"_s, kStore, u"noti_history"_s, u"17"_s}, m.toMap(1714531510000)));

    const RecordedRequest &r = m_fake->requests().last();
    QCOMPARE(r.method, QByteArray("PATCH"));
    // A Firestore PATCH without an update mask replaces the document. With a mask, fields outside
    // it would survive, and "old" would still be there at the end.
    QVERIFY(!r.query.hasQueryItem(u"updateMask.fieldPaths"_s));
    // Comparing bytes fixes the key order as well as the values. The model's unset deviceId is
    // written as an empty string, while the unset deviceType and body are written as explicit
    // nulls.
    QCOMPARE(r.body,
             QByteArray(
                 R"({"fields":{"type":{"stringValue":"order"},"message":{"stringValue":"u-1"},)"
                 R"("deviceId":{"stringValue":""},"deviceType":{"nullValue":null},"body":{"nullValue":null},)"
                 R"("processTime":{"integerValue":"1714531510000"},"table":{"stringValue":"T5"}}})"));
    QVERIFY(!m_fake->fieldsOf(path).contains(u"old"_s));
}

void TestDocumentStoreRest::deleteEncodesEachSegment() {
    const QString path = u"stores/"_s + kStore + u"/notifications/17"_s;
    m_fake->put(path, {});
    runTask(m_store->deleteDocument({u"stores"_s, kStore, u"notifications"_s, u"17"_s}));
    QVERIFY(!m_fake->has(path));
    QCOMPARE(m_fake->requests().last().method, QByteArray("DELETE"));
    QCOMPARE(m_fake->requests().last().encodedPath,
             u"/v1/projects/kiosk-test/databases/(default)/documents/stores/s%201%3F/notifications/17"_s);
    // Deleting what is already gone is no failure: two snapshots may both list it.
    runTask(m_store->deleteDocument({u"stores"_s, kStore, u"notifications"_s, u"17"_s}));
}

void TestDocumentStoreRest::segmentsThatLeaveTheCollectionAreRefused_data() {
    QTest::addColumn<QString>("storeId");
    // Unchecked, this one id would become three segments and the delete would address
    // stores/s1/notifications/x/notifications/1, a different document.
    QTest::newRow("slash") << u"s1/notifications/x"_s;
    // Path normalisation would resolve the dots and climb out of "stores". Percent-encoding does
    // not help, because dots are not escaped.
    QTest::newRow("dot dot") << u".."_s;
    QTest::newRow("empty") << QString();
}

void TestDocumentStoreRest::segmentsThatLeaveTheCollectionAreRefused() {
    QFETCH(QString, storeId);
    QVERIFY_THROWS_EXCEPTION(DocumentStoreError, runTask(m_store->deleteDocument(
                                                     {u"stores"_s, storeId, u"notifications"_s, u"1"_s})));
    QVERIFY_THROWS_EXCEPTION(DocumentStoreError,
                             runTask(m_store->list({u"stores"_s, storeId, u"notifications"_s})));
    // An exception alone could also come from a server error. The empty request list shows that
    // the refusal happens before anything is sent.
    QVERIFY(m_fake->requests().isEmpty());
}

void TestDocumentStoreRest::errorsFail_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("wrongKey");
    QTest::newRow("500") << 500 << false;
    QTest::newRow("400") << 400 << false;
    // The status is not used in this row, because the test takes the wrongKey branch and queues no
    // failure.
    QTest::newRow("wrong key") << 0 << true;
}

void TestDocumentStoreRest::errorsFail() {
    QFETCH(int, status);
    QFETCH(bool, wrongKey);
    if (wrongKey)
        m_store = std::make_unique<FirestoreRestStore>(config(u"other"_s), 20ms, 2000ms);
    else
        m_fake->failNext(status, 3);
    // The three queued failures are meant for the three calls that follow, one request each. List,
    // write and delete must all report the failure as an exception.
    QVERIFY_THROWS_EXCEPTION(DocumentStoreError,
                             runTask(m_store->list({u"stores"_s, kStore, u"notifications"_s})));
    QVERIFY_THROWS_EXCEPTION(DocumentStoreError,
                             runTask(m_store->setDocument({u"stores"_s, kStore, u"noti_history"_s, u"1"_s},
                                                          OrderedJson::object())));
    QVERIFY_THROWS_EXCEPTION(DocumentStoreError, runTask(m_store->deleteDocument(
                                                     {u"stores"_s, kStore, u"notifications"_s, u"1"_s})));
}

void TestDocumentStoreRest::listeningPollsAndStopsOnFailure() {
    m_fake->put(u"stores/"_s + kStore + u"/notifications/1"_s, {});
    auto subscription = m_store->listen({u"stores"_s, kStore, u"notifications"_s});
    QSignalSpy snapshots(subscription.get(), &DocumentSubscription::snapshot);
    QSignalSpy failures(subscription.get(), &DocumentSubscription::failed);
    // The collection holds one document that does not change, so three snapshots mean that every
    // successful poll reports, not just those that find a difference.
    QTRY_VERIFY(snapshots.size() >= 3);
    m_fake->failNext(503);
    QTRY_COMPARE(failures.size(), 1);
    // Both counts are taken after the failure arrived. If they are unchanged 100 ms later, the
    // subscription has stopped asking and does not retry by itself; starting again is left to its
    // user.
    const qsizetype seen = snapshots.size();
    const qsizetype asked = m_fake->requests().size();
    QTest::qWait(100);
    QCOMPARE(snapshots.size(), seen);
    QCOMPARE(m_fake->requests().size(), asked);
}

void TestDocumentStoreRest::listenerAppliesDeletesAndArchivesThroughRest() {
    // The watermark accepts only ids newer than its start, six hours behind its clock, so the id
    // is made from the current time. A fixed old id would never reach the handler.
    const QString id = QString::number(QDateTime::currentMSecsSinceEpoch());
    m_fake->put(u"stores/"_s + kStore + u"/notifications/"_s + id,
                {{u"type"_s, str(u"order"_s)}, {u"message"_s, str(u"u-1"_s)}, {u"deviceId"_s, str(u"d"_s)}});
    QStringList applied;
    FirestoreServer::Handlers h;
    h.order = [&applied](QString uuid) -> QCoro::Task<> {
        applied << uuid;
        co_return;
    };
    NotificationWatermark mark;
    // The server's clock is fixed at 42, which makes the archived processTime predictable:
    // {"integerValue":"42"}.
    FirestoreServer server(h, m_store.get(), &mark, [] { return qint64(42); });
    QVERIFY(server.initFirestore());
    server.subscribeToNotification(kStore);
    // Handling, deleting and archiving finish at different moments while the event loop runs, so
    // each result is waited for on its own.
    QTRY_COMPARE(applied, QStringList{u"u-1"_s});
    QTRY_VERIFY(!m_fake->has(u"stores/"_s + kStore + u"/notifications/"_s + id));
    const QString history = u"stores/"_s + kStore + u"/noti_history/"_s + id;
    QTRY_VERIFY(m_fake->has(history));
    QCOMPARE(m_fake->fieldsOf(history).value(u"processTime"_s).toObject(),
             (QJsonObject{{u"integerValue"_s, u"42"_s}}));
    QTest::qWait(60); // later polls find nothing new
    QCOMPARE(applied.size(), 1);
}

// The guiless main creates a QCoreApplication, which supplies the event loop that sockets and
// timers need without requiring a display.
QTEST_GUILESS_MAIN(TestDocumentStoreRest)
#include "tst_documentstorerest.moc"
