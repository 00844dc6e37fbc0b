/*
 * Runs the cart's createOrder() from a filled cart to its visible results: the requests a fake
 * backend records, the rows and sync jobs in the order database, the messages a fake station
 * receives, and the toasts and loading state of the UI. Each test builds its own rig, sets the app
 * settings before filling the cart, then runs the task to its end and inspects what was left
 * behind. The first call creates the order, and a later call on the same cart modifies that order,
 * so the resubmit tests depend on the order of their calls. Each successful run also starts a pay
 * handler, which those tests wait for before they go on.
 */
#include "OrderingRig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

using namespace ordering;

namespace {
// Creating an order posts to this v2 path; sending extra lines for an existing order uses a v1
// path instead, so requests filtered by this one count creations alone.
const QString kOrderPath = storePath("v2", QStringLiteral("order"));

// The card terminal is left unpaired so the started pay handler stops at once without touching
// the order; these tests look at the order step alone.
std::unique_ptr<OrderingRig> makeRig(bool withStation = false) {
    // A payment method has to be chosen here because createOrder() throws std::logic_error without
    // one. The station is requested just by the socket mode tests, which must still call
    // connectStation() themselves.
    auto rig = std::make_unique<OrderingRig>(withStation);
    rig->spi.setStatus(payspi::SpiStatus::UNPAIRED);
    rig->cart->updatePaymentMethod(PaymentMethod::ASSEMBLYPAYMENT);
    return rig;
}

// Counts stored orders in a window of one day either side of now. Both payment statuses are listed
// so that an order is counted whether or not it has been paid, which keeps a duplicate row from
// hiding behind its status.
int orderRows(AppDatabase &db) {
    return int(db.getOrders(QDateTime::currentDateTime().addDays(-1), QDateTime::currentDateTime().addDays(1),
                            {PaymentStatus::UNPAID, PaymentStatus::PAID})
                   .size());
}
} // namespace

// Qt Test calls the private slots in the order they are declared, and runs a slot that has a
// matching _data function once for each row. There is no init() or shared member, so nothing
// carries over from one test or row to the next.
class TestOrderCreation : public QObject {
    Q_OBJECT
private slots:
    void onlineBodyAndRows();
    void offlineRowsAndCounter();
    void gstIsATenthOfTheTaxInclusiveTotal_data();
    void gstIsATenthOfTheTaxInclusiveTotal();
    void standaloneAcceptsRightAfterCreating();
    void tableColumns_data();
    void tableColumns();
    void namesOnlyWhenAskedFor_data();
    void namesOnlyWhenAskedFor();
    void resubmitSendsOnlyNewLines();
    void socketModeResubmitGoesToTheStation();
    void socketModeRefusesAPaidOrder();
    void refusesWhileOneRuns();
    void refusesWithoutAPaymentMethod();
    void failuresLeaveTheCart_data();
    void failuresLeaveTheCart();
};

// Covers the online path in one go: first the request body, then the row written from the
// backend's reply, then the settled state. The cart mixes a line with a paid option and a line
// with a note so that prices, surcharge and tax can be followed through to the database.
void TestOrderCreation::onlineBodyAndRows() {
    auto rig = makeRig();
    // A fixed moment in the past, used further down as a lower bound for the pick-up time, which
    // differs from run to run.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1714531510000);
    rig->app.settings.table = table(QStringLiteral("t-1"), QStringLiteral("A1"), 1);
    rig->app.settings.inputUserName = true;
    rig->app.settings.defaultSurcharge = 100;
    rig->cart->updateFirstName(QStringLiteral("Mia"));
    rig->cart->updateLastName(QStringLiteral("Tan"));
    rig->cart->updateNote(QStringLiteral("no onion "));
    rig->cart->addToCart({chosen(QStringLiteral("size"), 250)}, product(QStringLiteral("p-1"), 1000));
    rig->cart->addToCart({}, product(QStringLiteral("p-2"), 750), QStringLiteral("cold"));
    runTask(rig->cart->createOrder());

    const QList<RecordedRequest> posts = rig->requests("POST", kOrderPath);
    QCOMPARE(posts.size(), 1);
    // The order of the keys is compared on the raw bytes, since a parsed QJsonObject sorts its
    // keys and would lose it.
    QCOMPARE(topLevelKeys(posts.first().body),
             (QStringList{"storeId", "type", "items", "note", "orderClient", "app", "dineInDetail",
                          "firstname", "lastname", "takeawayDetail", "surcharge", "customDiscount"}));
    const QJsonObject body = posts.first().json();
    QCOMPARE(body.value("storeId").toString(), kStore);
    QCOMPARE(body.value("type").toString(), QStringLiteral("DINEIN"));
    QCOMPARE(body.value("items").toArray().size(), 2);
    // The price sent for a line includes its options: 1000 for the product plus 250 for the chosen
    // size. The stored row keeps the two apart, as the unit price check below shows.
    QCOMPARE(body.value("items").toArray().at(0).toObject().value("price").toInteger(), 1250);
    QCOMPARE(body.value("note").toString(), QStringLiteral("no onion "));
    QCOMPARE(body.value("orderClient").toString(), QStringLiteral("VORNEX"));
    QCOMPARE(body.value("app").toString(), QStringLiteral("MOBREL"));
    // Nested objects as the backend reads them: exact text, key order included.
    const QByteArray text = posts.first().body;
    QVERIFY2(text.contains(R"(,"dineInDetail":{"tableId":"t-1","tableValidationCode":"v-t-1"},)"),
             text.constData());
    // The pick-up time can't be known in advance, so it is read back from the parsed body and put
    // into the expected text. Going through qint64 prints it as plain digits, without the exponent
    // a large double could get.
    const QString pickUp = QString::number(qint64(body.value("takeawayDetail")["pickUpTime"].toDouble()));
    QVERIFY2(text.contains(R"(,"takeawayDetail":{"customerLastName":"Tan","customerName":"Mia","phone":"",)"
                           R"("pickUpTime":)" +
                           pickUp.toUtf8() + R"(,"deliveryProvider":"GUEST"},)"),
             text.constData());
    QCOMPARE(body.value("firstname").toString(), QStringLiteral("Mia"));
    const QJsonObject takeaway = body.value("takeawayDetail").toObject();
    QCOMPARE(takeaway.value("customerName").toString(), QStringLiteral("Mia"));
    QCOMPARE(takeaway.value("customerLastName").toString(), QStringLiteral("Tan"));
    QCOMPARE(takeaway.value("deliveryProvider").toString(), QStringLiteral("GUEST"));
    QVERIFY(takeaway.value("pickUpTime").toDouble() > double(now.toMSecsSinceEpoch()));
    // The lines add up to 1250 + 750 = 2000 cents, and the setting of 100 charges one cent for
    // each whole dollar.
    QCOMPARE(body.value("surcharge").toInteger(), 20); // 20 whole dollars x 1
    QCOMPARE(body.value("customDiscount").toInteger(), 0);

    QVERIFY(rig->cart->order());
    QCOMPARE(rig->cart->order()->uuid, kBackendOrder);
    const std::optional<Order> stored = rig->db.getOrderById(kBackendOrder);
    QVERIFY(stored);
    QCOMPARE(stored->orderNumber, 17); // the backend's number
    // The stored amount includes the surcharge: 2000 + 20 = 2020. Tax is taken from that sum, and
    // the integer division gives 183.
    QCOMPARE(stored->amount, 2020);
    QCOMPARE(stored->subtotal, 2020);
    QCOMPARE(stored->gstAmount, 2020 / 11);
    QCOMPARE(stored->paymentStatus, PaymentStatus::UNPAID);
    QCOMPARE(stored->status, std::optional(OrderStatus::PROCESSING));
    QCOMPARE(stored->tableCode, std::optional<QString>(QStringLiteral("T9"))); // the created order's
    QCOMPARE(stored->tableId, std::optional<QString>(QStringLiteral("t-1")));
    QCOMPARE(stored->clientNote, std::optional<QString>(QStringLiteral("no onion ")));
    QCOMPARE(stored->items.size(), 2);
    QCOMPARE(stored->items.at(0).unitPrice, 1000); // the product alone
    QVERIFY(rig->db.getPendingSyncJobs().isEmpty());
    QCOMPARE(rig->app.number, 1); // the counter is for offline orders
    QVERIFY(rig->waitForPayHandlers(1));
    QVERIFY(!rig->ui.loading);
}

// With no connection the order gets everything locally: a random uuid, the number from the app's
// counter and the code of the table in the settings. The counter moves on from 5 to 6 once its
// value is used, and one pending job is left so that the order can be created on the backend
// later.
void TestOrderCreation::offlineRowsAndCounter() {
    auto rig = makeRig();
    rig->setOffline(true);
    rig->app.number = 5;
    rig->app.settings.table = table(QStringLiteral("t-1"), QStringLiteral("A1"), 1);
    rig->cart->addToCart({}, product(QStringLiteral("p-1"), 1100));
    runTask(rig->cart->createOrder());

    QVERIFY(rig->backend.requests().isEmpty());
    QVERIFY(rig->cart->order());
    const QString uuid = rig->cart->order()->uuid;
    QVERIFY(uuid != kBackendOrder);
    // A version 4 uuid shows that the id was generated on the device rather than taken from a
    // reply.
    QCOMPARE(QUuid::fromString(uuid).version(), QUuid::Random);
    const std::optional<Order> stored = rig->db.getOrderById(uuid);
    QVERIFY(stored);
    QCOMPARE(stored->orderNumber, 5);
    QCOMPARE(stored->tableCode, std::optional<QString>(QStringLiteral("A1")));
    QCOMPARE(rig->app.number, 6);
    const QList<SyncJobDB> jobs = rig->db.getPendingSyncJobs();
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs.first().type, SyncJobType::ORDER);
    QCOMPARE(jobs.first().action, SyncJobAction::CREATE);
}

// The total already contains the tax, so the tax is one eleventh of it: 3300 is 3000 plus 300.
// Fractions are cut off, not rounded: 1234 / 11 is 112.18 and gives 112, and 10 / 11 is 0.9 and
// gives 0.
void TestOrderCreation::gstIsATenthOfTheTaxInclusiveTotal_data() {
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("gst");
    QTest::newRow("3300") << 3300LL << 300LL;
    QTest::newRow("1100") << 1100LL << 100LL;
    QTest::newRow("1234") << 1234LL << 112LL;
    QTest::newRow("10") << 10LL << 0LL;
}

void TestOrderCreation::gstIsATenthOfTheTaxInclusiveTotal() {
    QFETCH(qint64, total);
    auto rig = makeRig();
    // Offline, the amounts have to be worked out without any reply from the backend.
    rig->setOffline(true);
    rig->cart->addToCart({}, product(QStringLiteral("p-1"), total));
    runTask(rig->cart->createOrder());
    QTEST(rig->db.getOrderById(rig->cart->order()->uuid)->gstAmount, "gst");
}

// In standalone mode the order is accepted by the same call that creates it. Comparing the full
// list of request lines checks the sequence as well: the status change needs the uuid returned by
// the POST, so it can't come first.
void TestOrderCreation::standaloneAcceptsRightAfterCreating() {
    auto rig = makeRig();
    rig->app.settings.standaloneMode = true;
    rig->cart->addToCart({}, product(QStringLiteral("p-1"), 500));
    runTask(rig->cart->createOrder());
    QCOMPARE(rig->backend.requestLines(),
             (QStringList{"POST " + storePath("v2", "order"),
                          "PUT " + storePath("v2", "order/" + kBackendOrder + "/status")}));
    QCOMPARE(rig->backend.requests().at(1).json(), (QJsonObject{{"action", "ACCEPT"}}));
}

// Separates the two places a table ends up in: the columns of the stored row and the dineInDetail
// of the request. They can differ, as a take-away order with a table set stores NA in both columns
// yet still sends t-1.
void TestOrderCreation::tableColumns_data() {
    QTest::addColumn<OrderType>("type");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<bool>("tableSet");
    QTest::addColumn<QList<int>>("storeTableOrders");
    QTest::addColumn<QString>("tableCode");
    QTest::addColumn<QString>("tableId");
    QTest::addColumn<QString>("dineInTable"); // the tableId sent, empty for null
    QTest::addColumn<bool>("assigned");

    QTest::newRow("take-away with a table") << OrderType::TAKEAWAY << false << true << QList<int>{} << "NA"
                                            << "NA"
                                            << "t-1" << false;
    QTest::newRow("take-away without a table")
        << OrderType::TAKEAWAY << false << false << QList<int>{} << "NA"
        << "NA"
        << "" << false;
    QTest::newRow("take-away never assigns")
        << OrderType::TAKEAWAY << true << false << QList<int>{3, 7} << "NA"
        << "NA"
        << "" << false;
    QTest::newRow("dine-in offline") << OrderType::DINEIN << true << true << QList<int>{} << "A1"
                                     << "t-1"
                                     << "t-1" << false;
    // Online, the code comes from the created order in the reply (T9) while the id stays the one
    // from the settings (t-1); offline, both come from the settings.
    QTest::newRow("dine-in online") << OrderType::DINEIN << false << true << QList<int>{} << "T9"
                                    << "t-1"
                                    << "t-1" << false;
    // With no table set, a dine-in order is given one of the store's tables. Sort orders 3, 7, 7
    // belong to s-1-0, s-1-1 and s-1-2, and s-1-1 is expected: the largest value wins, and the
    // first table wins a tie.
    QTest::newRow("dine-in assigns the largest sort order")
        << OrderType::DINEIN << false << false << QList<int>{3, 7, 7} << "T9"
        << "s-1-1"
        << "s-1-1" << true;
    // The largest sort order is now at index 0, so a rule that simply took the last table would
    // fail here. The dineInTable value isn't compared in offline rows, because no request is sent.
    QTest::newRow("dine-in offline assigned")
        << OrderType::DINEIN << true << false << QList<int>{7, 3} << "C0"
        << "s-1-0"
        << "" << true;
    QTest::newRow("dine-in without any table") << OrderType::DINEIN << true << false << QList<int>{} << "NA"
                                               << "NA"
                                               << "" << false;
}

void TestOrderCreation::tableColumns() {
    QFETCH(OrderType, type);
    QFETCH(bool, offline);
    QFETCH(bool, tableSet);
    QFETCH(QList<int>, storeTableOrders);
    QFETCH(QString, dineInTable);
    QFETCH(bool, assigned);
    auto rig = makeRig();
    rig->setOffline(offline);
    if (tableSet)
        rig->app.settings.table = table(QStringLiteral("t-1"), QStringLiteral("A1"), 1);
    // The index goes into both id and code, so the expected values tell which list entry was
    // picked.
    for (int i = 0; i < storeTableOrders.size(); ++i)
        rig->app.store->tables << table(QStringLiteral("s-1-%1").arg(i), QStringLiteral("C%1").arg(i),
                                        storeTableOrders.at(i));
    rig->cart->setOrderType(type);
    rig->cart->addToCart({}, product(QStringLiteral("p-1"), 500));
    runTask(rig->cart->createOrder());

    const std::optional<Order> stored = rig->db.getOrderById(rig->cart->order()->uuid);
    QVERIFY(stored);
    // QTEST looks up the expected value in the named column of the current row, which is why
    // tableCode and tableId are not fetched above.
    QTEST(stored->tableCode.value_or(QString()), "tableCode");
    QTEST(stored->tableId.value_or(QString()), "tableId");
    QCOMPARE(rig->app.assignedTables.size(), assigned ? 1 : 0);
    if (!offline) {
        const QJsonValue sent = rig->requests("POST", kOrderPath).first().json().value("dineInDetail");
        // The key has to be present with an explicit null: a missing key yields an undefined
        // value, for which isNull() is false.
        if (dineInTable.isEmpty())
            QVERIFY(sent.isNull());
        else
            QCOMPARE(sent.toObject().value("tableId").toString(), dineInTable);
    }
}

void TestOrderCreation::namesOnlyWhenAskedFor_data() {
    QTest::addColumn<bool>("inputUserName");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::newRow("asked") << true << "Mia"
                           << "Tan";
    QTest::newRow("not asked") << false << ""
                               << "";
}

// The cart holds both names in either row, so the setting alone decides whether they go out. It
// governs the top-level names and the copy inside takeawayDetail alike.
void TestOrderCreation::namesOnlyWhenAskedFor() {
    QFETCH(bool, inputUserName);
    auto rig = makeRig();
    rig->app.settings.inputUserName = inputUserName;
    rig->cart->updateFirstName(QStringLiteral("Mia"));
    rig->cart->updateLastName(QStringLiteral("Tan"));
    rig->cart->addToCart({}, product(QStringLiteral("p-1"), 500));
    runTask(rig->cart->createOrder());
    const QJsonObject body = rig->requests("POST", kOrderPath).first().json();
    QTEST(body.value("firstname").toString(), "first");
    QTEST(body.value("lastname").toString(), "last");
    QTEST(body.value("takeawayDetail").toObject().value("customerName").toString(), "first");
    // The cart's own takeaway detail must follow the setting too, not just the request. An unset
    // last name turns into "?" here, so it can't pass for one that is set but blank.
    QTEST(rig->cart->takeawayDetail()->customerLastName.value_or(QStringLiteral("?")), "last");
}

// Submits one cart three times. The first call creates the order, the second sends the line added
// since, and the third finds nothing new and makes no request at all.
void TestOrderCreation::resubmitSendsOnlyNewLines() {
    auto rig = makeRig();
    rig->cart->addToCart({}, product(QStringLiteral("p-1"), 500));
    runTask(rig->cart->createOrder());
    QVERIFY(rig->waitForPayHandlers(1));
    rig->cart->addToCart({}, product(QStringLiteral("p-2"), 300), QStringLiteral("extra"));
    // Drops the recorded creation so that the checks below see the resubmit alone.
    rig->backend.clearRequests();
    runTask(rig->cart->createOrder());

    QCOMPARE(rig->backend.requestLines(), QStringList{"PUT " + storePath("v1", "order/" + kBackendOrder)});
    const QJsonObject body = rig->backend.requests().first().json();
    const QJsonArray lines = body.value("newOrderItems").toArray();
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().toObject().value("productId").toString(), pid("p-2"));
    const QJsonObject event = body.value("itemsModificationEvent").toObject();
    // The flag travels as the text "false", not as a JSON boolean, and comparing QJsonValue
    // objects tells the two apart.
    QCOMPARE(event.value("printed"), QJsonValue(QStringLiteral("false")));
    const QJsonObject meta = event.value("itemsMeta").toArray().first().toObject();
    QCOMPARE(meta.value("action").toString(), QStringLiteral("INSERT"));
    // The new line is sent twice in one body, as newOrderItems and again inside the modification
    // event, and both copies must be identical.
    QCOMPARE(meta.value("items").toArray(), lines);
    QCOMPARE(orderRows(rig->db), 1); // the addition writes no row

    // Nothing new: the payment alone is tried again.
    QVERIFY(rig->waitForPayHandlers(2));
    rig->backend.clearRequests();
    runTask(rig->cart->createOrder());
    QVERIFY(rig->backend.requests().isEmpty());
}

// In socket mode an addition goes to the station as an update_order message and the backend hears
// nothing. The order still keeps the uuid the backend gave it, and no second row is written.
void TestOrderCreation::socketModeResubmitGoesToTheStation() {
    auto rig = makeRig(true);
    QVERIFY(rig->connectStation());
    // Set up before the resubmit, so that the station answers the update as soon as it arrives.
    rig->station->setAutoAck(QStringLiteral("update_order"), FakeStation::AckStyle::ReplyTo);
    rig->app.settings.table = table(QStringLiteral("t-1"), QStringLiteral("A1"), 1);
    rig->cart->addToCart({}, product(QStringLiteral("p-1"), 500));
    runTask(rig->cart->createOrder());
    QVERIFY(rig->waitForPayHandlers(1));
    // Switched on after the first order, which therefore is created through the backend and gives
    // the update a known uuid to refer to.
    rig->app.socketMode = true;
    rig->cart->addToCart({}, product(QStringLiteral("p-2"), 300));
    rig->backend.clearRequests();
    runTask(rig->cart->createOrder());

    QVERIFY(rig->backend.requests().isEmpty());
    const auto updates = rig->station->receivedOfType(QStringLiteral("update_order"));
    QCOMPARE(updates.size(), 1);
    const QJsonObject payload = updates.first().message.value("payload").toObject();
    QCOMPARE(payload.value("orderUuid").toString(), kBackendOrder);
    QCOMPARE(payload.value("storeTableId").toString(), QStringLiteral("t-1"));
    // Just the added line is sent, though the cart holds two by now; the list sits one level
    // deeper, in an items object of its own.
    QCOMPARE(payload.value("items").toObject().value("items").toArray().size(), 1);
    QCOMPARE(orderRows(rig->db), 1);
    QCOMPARE(rig->cart->order()->uuid, kBackendOrder);
}

// An order that is already paid can't be extended through the station. The refusal must reach the
// customer as a toast and the caller as an exception, send nothing, and leave both lines in the
// cart.
void TestOrderCreation::socketModeRefusesAPaidOrder() {
    auto rig = makeRig(true);
    QVERIFY(rig->connectStation());
    // Replaces the reply to the creation so that the order counts as paid from the start.
    rig->backend.on("POST", kOrderPath, FakeReply::json(apiOrder(kBackendOrder, QStringLiteral("PAID"))));
    rig->cart->addToCart({}, product(QStringLiteral("p-1"), 500));
    runTask(rig->cart->createOrder());
    QVERIFY(rig->waitForPayHandlers(1));
    rig->app.socketMode = true;
    rig->cart->addToCart({}, product(QStringLiteral("p-2"), 300));
    // Has to be registered before the call that logs it. It also works as a check, since Qt Test
    // fails the test if the expected message never appears.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Attempt to create/modify order failed"));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(rig->cart->createOrder()));
    QCOMPARE(rig->ui.toastTexts().last(),
             QStringLiteral("Only unpaid kiosk orders can be modified in socket mode."));
    QVERIFY(rig->station->receivedOfType(QStringLiteral("update_order")).isEmpty());
    QCOMPARE(rig->cart->items().size(), 2);
}

// A second call during a running one returns with a warning instead of throwing, and neither posts
// nor stores anything. The late reply keeps the first call waiting long enough for the two to
// overlap.
void TestOrderCreation::refusesWhileOneRuns() {
    auto rig = makeRig();
    rig->backend.on("POST", kOrderPath, FakeReply::late(FakeReply::json(apiOrder(kBackendOrder)), 200));
    rig->cart->addToCart({}, product(QStringLiteral("p-1"), 500));
    QTest::ignoreMessage(QtWarningMsg, "createOrder: an order is being created already");
    // The task is kept, not awaited, so the order is still in progress when the next line calls
    // createOrder() again.
    auto first = rig->cart->createOrder();
    runTask(rig->cart->createOrder());
    runTask(std::move(first));
    QCOMPARE(rig->requests("POST", kOrderPath).size(), 1);
    QCOMPARE(orderRows(rig->db), 1);
}

void TestOrderCreation::refusesWithoutAPaymentMethod() {
    // Built directly instead of through makeRig(), which would choose a payment method.
    OrderingRig rig;
    rig.cart->addToCart({}, product(QStringLiteral("p-1"), 500));
    QVERIFY_THROWS_EXCEPTION(std::logic_error, runTask(rig.cart->createOrder()));
    QVERIFY(rig.backend.requests().isEmpty());
    QVERIFY(!rig.cart->order());
}

// Four ways for the creation to fail: an error status with a reason, no answer, valid JSON whose
// uuid is a number, and a body that isn't JSON. The last two arrive with status 200, so a good
// status alone must not count as success.
void TestOrderCreation::failuresLeaveTheCart_data() {
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("toast");
    QTest::newRow("error status") << FakeReply::json({{"reason", "Store closed"}}, 500)
                                  << "500: Store closed";
    QTest::newRow("no answer in time") << FakeReply::silence() << "";
    QTest::newRow("malformed order") << FakeReply::text(200, "{\"uuid\": 5}") << "";
    QTest::newRow("not JSON") << FakeReply::text(200, "<html>") << "";
}

// Whatever the failure, the customer can try again: the line stays in the cart, there is no order
// and no row, and loading has ended. Exactly one toast appears, and its text is compared just
// where the row gives one.
void TestOrderCreation::failuresLeaveTheCart() {
    QFETCH(FakeReply, reply);
    QFETCH(QString, toast);
    auto rig = makeRig();
    rig->backend.on("POST", kOrderPath, reply);
    rig->cart->addToCart({}, product(QStringLiteral("p-1"), 500));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Attempt to create/modify order failed"));
    QVERIFY_THROWS_EXCEPTION(std::exception, runTask(rig->cart->createOrder()));
    QCOMPARE(rig->cart->items().size(), 1);
    QVERIFY(!rig->cart->order());
    QVERIFY(!rig->ui.loading);
    QCOMPARE(rig->ui.loadingShown, 0);
    QCOMPARE(rig->ui.toasts.size(), 1);
    if (!toast.isEmpty())
        QCOMPARE(rig->ui.toastTexts().first(), toast);
    QCOMPARE(orderRows(rig->db), 0);
    QVERIFY(rig->ui.opened.isEmpty());
}

// The guiless main creates a QCoreApplication, enough for the event loop that the tasks and
// delayed replies need, so the tests run without a display.
QTEST_GUILESS_MAIN(TestOrderCreation)
#include "tst_ordercreation.moc"
