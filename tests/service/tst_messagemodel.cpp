/*
 * Runs the order operations of MessageModel against a fake backend and a database in a temporary
 * directory, and checks which parts of a reply reach the stored order. A test sets the reply for
 * an order's path, runs an operation with runTask() and reads the order back from the database.
 * The operations differ in what they may write: fetchPendingOrderByOrderID() inserts or replaces
 * the whole order, updateOrderStatusFromAPI() inserts an unknown order but changes only the status
 * of a known one, and updateOrderFromAPI() refreshes a stored order and then plays a sound.
 */
#include "FakeBackend.h"
#include "RecordingUi.h"
#include "TaskRunner.h"
#include "TestSupport.h"
#include "db/AppDatabase.h"
#include "service/Services.h"
#include "states/MessageModel.h"
#include "utils/Constants.h"
#include "utils/SecretStore.h"
#include "utils/Task.h"
#include "utils/json/JsonReader.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {
const QString kStore = u"5d0b8c1e-7f2a-4c3b-9e1d-2a6b4c8d0e51"_s;
// The ids must be well-formed UUIDs, because the model refuses anything else before it sends a
// request.
const QString kOrder = u"0b6f8f0e-2d4f-4a39-9d35-7a5f9c1e2b11"_s;
const QString kOther = u"1c7a9f1e-3e5a-4b4a-8e46-8b6a0d2f3c22"_s;

QString orderPath(const QString &uuid) {
    return u"/store/v1/"_s + kStore + u"/order/"_s + uuid;
}
} // namespace

class TestMessageModel : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void statusUpdateInsertsAnUnknownOrder();
    void statusUpdateWritesOnlyTheStatus();
    void unknownStatusChangesNothing();
    void statusIgnoresCaseAndDefaultsToPending_data();
    void statusIgnoresCaseAndDefaultsToPending();
    void newOrderNotificationReplacesAStoredOrder();
    void itemUpdateSoundsAfterTheRefresh();
    void itemUpdateWithoutEventsFailsSilently();
    void nonUuidIdsAreRefused_data();
    void nonUuidIdsAreRefused();
    void operationsRunOneAtATime();

private:
    // The default reply carries one item and an amount of 1650, and later assertions rely on both.
    // Tests change a copy of it to describe the next answer.
    QJsonObject reply(const QString &status = u"PENDING"_s, const QString &uuid = kOrder) const {
        return FakeBackend::apiOrder(uuid, kStore, status);
    }

    // Members are declared from dependency to dependant, so default destruction, which runs in
    // reverse, takes the model before the database, services and secrets it relies on.
    std::unique_ptr<FakeBackend> m_backend;
    std::unique_ptr<RecordingUi> m_ui;
    MemorySecretStore m_secrets;
    std::unique_ptr<Services> m_services;
    std::unique_ptr<AppDatabase> m_db;
    std::unique_ptr<MessageModel> m_model;
    // One entry per sound played: the number of items stored at that moment, or "none" when the
    // order is not in the database.
    QStringList m_sounds;
};

void TestMessageModel::init() {
    m_backend = std::make_unique<FakeBackend>();
    QVERIFY(m_backend->start());
    // The address comes from the running fake, so this has to follow start().
    Constants::setEnvironment({{u"APIRUI"_s, m_backend->baseUrl()},
                               {u"WHERE_AM_I"_s, u"dev"_s},
                               {u"APIKEY"_s, u"k"_s.repeated(32)}});
    m_ui = std::make_unique<RecordingUi>();
    m_services = std::make_unique<Services>(m_secrets, m_ui.get(), 2000ms);
    // A new directory for each test keeps orders from one test out of the next.
    m_db = std::make_unique<AppDatabase>(testsupport::makeTempDir() + u"/ruzuvuri.sqlite"_s);
    m_sounds.clear();
    m_model = std::make_unique<MessageModel>(
        *m_services, *m_db, [] { return std::optional<QString>(kStore); },
        [this]() -> QCoro::Task<> {
            // What the database holds when the sound plays.
            const auto stored = m_db->getOrderById(kOrder);
            // Reading the database inside the callback reveals the order of events. After a
            // refresh from one item to two, "2" means the write came first and "1" would mean the
            // sound came too early.
            m_sounds << (stored ? QString::number(stored->items.size()) : u"none"_s);
            co_return;
        });
}

void TestMessageModel::cleanup() {
    // The model was built on references to the database and the services, so it goes first. m_ui
    // stays until init() replaces it, when the services given its raw pointer are already gone.
    m_model.reset();
    m_db.reset();
    m_services.reset();
    m_backend.reset();
}

void TestMessageModel::statusUpdateInsertsAnUnknownOrder() {
    m_backend->on("GET", orderPath(kOrder), FakeReply::json(reply()));
    runTask(m_model->updateOrderStatusFromAPI(kOrder));
    const auto stored = m_db->getOrderById(kOrder);
    QVERIFY(stored);
    QCOMPARE(stored->items.size(), 1);
    // The order came from the server, so storing it must not queue a job that would send it back.
    QVERIFY(m_db->getPendingSyncJobs().isEmpty()); // not an offline write
}

void TestMessageModel::statusUpdateWritesOnlyTheStatus() {
    m_backend->on("GET", orderPath(kOrder), FakeReply::json(reply()));
    runTask(m_model->fetchPendingOrderByOrderID(kOrder));
    QJsonObject changed = reply(u"completed"_s);
    // The reply differs in two ways, but only the status may be taken over: it moves to COMPLETED
    // while the amount stays at 1650.
    changed.insert(u"amount"_s, 9999);
    m_backend->on("GET", orderPath(kOrder), FakeReply::json(changed));
    runTask(m_model->updateOrderStatusFromAPI(kOrder));
    const auto stored = m_db->getOrderById(kOrder);
    QCOMPARE(stored->status, std::optional<OrderStatus>(OrderStatus::COMPLETED));
    QCOMPARE(stored->amount, 1650);
}

void TestMessageModel::unknownStatusChangesNothing() {
    m_backend->on("GET", orderPath(kOrder), FakeReply::json(reply()));
    runTask(m_model->fetchPendingOrderByOrderID(kOrder));
    m_backend->on("GET", orderPath(kOrder), FakeReply::json(reply(u"SHIPPED"_s)));
    // The unknown status has to be rejected while the reply is read, before any write, so the
    // stored order keeps PENDING.
    QVERIFY_THROWS_EXCEPTION(JsonReadError, runTask(m_model->updateOrderStatusFromAPI(kOrder)));
    QCOMPARE(m_db->getOrderById(kOrder)->status, std::optional<OrderStatus>(OrderStatus::PENDING));
}

void TestMessageModel::statusIgnoresCaseAndDefaultsToPending_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("storedFirst");
    QTest::addColumn<QString>("status"); // null: the reply has no "status"
    QTest::addColumn<OrderStatus>("expected");
    // Two operations run with and without a stored order and the refresh only with one, which
    // makes five cases. Each gets a completed and a missing status, ten rows in all.
    for (const char *op : {"orderStatusUpdate", "order", "orderItemUpdate"}) {
        for (bool stored : {false, true}) {
            if (QLatin1String(op) == QLatin1String("orderItemUpdate") && !stored)
                continue; // a refresh never inserts
            const QString tag = QLatin1String(op) + (stored ? u", stored"_s : u", new"_s);
            QTest::newRow(qPrintable(tag + u", completed"_s))
                << QString::fromLatin1(op) << stored << u"completed"_s << OrderStatus::COMPLETED;
            QTest::newRow(qPrintable(tag + u", no status"_s))
                << QString::fromLatin1(op) << stored << QString() << OrderStatus::PENDING;
        }
    }
}

void TestMessageModel::statusIgnoresCaseAndDefaultsToPending() {
    QFETCH(QString, operation);
    QFETCH(bool, storedFirst);
    QFETCH(QString, status);
    QFETCH(OrderStatus, expected);
    // PROCESSING differs from both expected results, so an operation that left the stored status
    // alone would fail. It also shows that a missing status resets the order to PENDING and does
    // not keep the old value.
    if (storedFirst) {
        m_backend->on("GET", orderPath(kOrder), FakeReply::json(reply(u"PROCESSING"_s)));
        runTask(m_model->fetchPendingOrderByOrderID(kOrder));
        QCOMPARE(m_db->getOrderById(kOrder)->status, std::optional<OrderStatus>(OrderStatus::PROCESSING));
    }
    // The null string only marks the row. The reply is first built with a valid status, and the
    // key is then removed.
    QJsonObject next = reply(status.isNull() ? u"PENDING"_s : status);
    if (status.isNull())
        next.remove(u"status"_s);
    m_backend->on("GET", orderPath(kOrder), FakeReply::json(next));
    if (operation == u"orderStatusUpdate"_s)
        runTask(m_model->updateOrderStatusFromAPI(kOrder));
    else if (operation == u"order"_s)
        runTask(m_model->fetchPendingOrderByOrderID(kOrder));
    else
        runTask(m_model->updateOrderFromAPI(kOrder));
    QCOMPARE(m_db->getOrderById(kOrder)->status, std::optional<OrderStatus>(expected));
}

void TestMessageModel::newOrderNotificationReplacesAStoredOrder() {
    m_backend->on("GET", orderPath(kOrder), FakeReply::json(reply()));
    runTask(m_model->fetchPendingOrderByOrderID(kOrder));
    QJsonObject two = reply(u"PROCESSING"_s);
    QJsonArray items = two.value(u"items"_s).toArray();
    QJsonObject second = items.first().toObject();
    // The second item is a copy of the first, so it needs its own itemId to count as a separate
    // item.
    second.insert(u"itemId"_s, u"7a2d3c8f-2e8b-4d66-8b64-7c1e2d2a1b02"_s);
    items.append(second);
    two.insert(u"items"_s, items);
    m_backend->on("GET", orderPath(kOrder), FakeReply::json(two));
    runTask(m_model->fetchPendingOrderByOrderID(kOrder));
    const auto stored = m_db->getOrderById(kOrder);
    QCOMPARE(stored->items.size(), 2);
    QCOMPARE(stored->status, std::optional<OrderStatus>(OrderStatus::PROCESSING));
}

void TestMessageModel::itemUpdateSoundsAfterTheRefresh() {
    m_backend->on("GET", orderPath(kOrder), FakeReply::json(reply()));
    runTask(m_model->fetchPendingOrderByOrderID(kOrder));
    QJsonObject two = reply();
    QJsonArray items = two.value(u"items"_s).toArray();
    QJsonObject second = items.first().toObject();
    second.insert(u"itemId"_s, u"7a2d3c8f-2e8b-4d66-8b64-7c1e2d2a1b02"_s);
    items.append(second);
    two.insert(u"items"_s, items);
    m_backend->on("GET", orderPath(kOrder), FakeReply::json(two));
    runTask(m_model->updateOrderFromAPI(kOrder));
    // The exact list also proves that the sound played once, and that the earlier fetch of the
    // order played none.
    QCOMPARE(m_sounds, QStringList{u"2"_s});
}

void TestMessageModel::itemUpdateWithoutEventsFailsSilently() {
    m_backend->on("GET", orderPath(kOrder), FakeReply::json(reply()));
    runTask(m_model->fetchPendingOrderByOrderID(kOrder));
    QJsonObject bare = reply();
    // A refresh needs this key in the reply. Without it reading fails with JsonReadError, and the
    // sound, which comes last, is never reached.
    bare.remove(u"itemsModificationEvents"_s);
    m_backend->on("GET", orderPath(kOrder), FakeReply::json(bare));
    QVERIFY_THROWS_EXCEPTION(JsonReadError, runTask(m_model->updateOrderFromAPI(kOrder)));
    QVERIFY(m_sounds.isEmpty());
    // A refresh never inserts.
    m_backend->on("GET", orderPath(kOther), FakeReply::json(reply(u"PENDING"_s, kOther)));
    // Any standard exception will do here. What matters is that the order stays absent and no
    // sound is played.
    QVERIFY_THROWS_EXCEPTION(std::exception, runTask(m_model->updateOrderFromAPI(kOther)));
    QVERIFY(!m_db->getOrderById(kOther));
    QVERIFY(m_sounds.isEmpty());
}

void TestMessageModel::nonUuidIdsAreRefused_data() {
    QTest::addColumn<QString>("id");
    // Appended to the order path, the dots would climb two levels and the request would go to
    // /store/v1/account/token/expiration.
    QTest::newRow("path escape") << u"../../account/token/expiration"_s;
    // The last character is a slash, so a check of the length alone would let it through.
    QTest::newRow("36 characters, not a UUID") << u"0b6f8f0e-2d4f-4a39-9d35-7a5f9c1e2b1/"_s;
    QTest::newRow("empty") << QString();
    // QUuid::fromString() accepts braces, so parsing alone is not enough: the id goes into the
    // path as written and must have the plain form.
    QTest::newRow("braced") << u"{0b6f8f0e-2d4f-4a39-9d35-7a5f9c1e2b11}"_s;
}

void TestMessageModel::nonUuidIdsAreRefused() {
    QFETCH(QString, id);
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, runTask(m_model->fetchPendingOrderByOrderID(id)));
    QVERIFY(m_backend->requests().isEmpty());
}

void TestMessageModel::operationsRunOneAtATime() {
    // The first reply is held back for 150 ms, which leaves time to see whether the second
    // operation starts meanwhile.
    m_backend->on("GET", orderPath(kOrder), FakeReply::late(FakeReply::json(reply()), 150));
    m_backend->on("GET", orderPath(kOther), FakeReply::json(reply(u"PENDING"_s, kOther)));
    // detach() starts an operation without waiting for it, so both are under way before the event
    // loop runs again.
    detach(m_model->fetchPendingOrderByOrderID(kOrder));
    detach(m_model->fetchPendingOrderByOrderID(kOther));
    QTest::qWait(60);
    QCOMPARE(m_backend->requests().size(), 1); // the second waits for its turn
    // Only the second order is waited for. If operations run in turn, the first is already stored
    // by then, so the next check needs no waiting.
    QTRY_VERIFY(m_db->getOrderById(kOther).has_value());
    QVERIFY(m_db->getOrderById(kOrder).has_value());
    QCOMPARE(m_backend->requests().at(1).path, orderPath(kOther));
}

QTEST_GUILESS_MAIN(TestMessageModel)
#include "tst_messagemodel.moc"
