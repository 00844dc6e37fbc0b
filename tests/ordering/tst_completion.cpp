/*
 * Checks what happens once a payment has succeeded or the order is cancelled. A typical test
 * builds an OrderingRig, brings an order as far as its payment dialog with reachDialog, bends one
 * answer or setting, then calls the cart's completion handler with the transaction id, as the
 * dialog would. It then compares the requests sent, the stored order and transaction, the queued
 * sync jobs, the printed documents and the order on the completed page. The rule running through
 * the payment tests is that a taken payment leaves the order PAID in the database, whatever the
 * backend, printer or station does afterwards.
 */
#include "OrderingRig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

using namespace ordering;

namespace {
// Built at start-up from kStore and kBackendOrder, which are defined earlier through the included
// header and so are ready by then.
const QString kOrderGet = storePath("v1", QStringLiteral("order/") + kBackendOrder);

QString callbackPath(const QString &provider) {
    return QStringLiteral("/store/v1/transaction/") + kBackendTx + u'/' + provider +
           QStringLiteral("/callback");
}

// Submits one line with `method` and waits for its dialog, as a customer reaching the terminal.
void reachDialog(OrderingRig &rig, PaymentMethod method, const QString &dialog, qint64 total = 1000) {
    rig.cart->addToCart({}, product(QStringLiteral("p-1"), total));
    rig.cart->updatePaymentMethod(method);
    // createOrder may be done before its pay handler has opened the dialog, hence the separate
    // wait on the next line.
    runTask(rig.cart->createOrder());
    QVERIFY(rig.waitForDialog(dialog));
}

// Gives each pending job as TYPE/ACTION, for example ORDER/UPDATE. Callers take the list before a
// step and cut that many entries off afterwards, so only the jobs added by the step are compared.
QStringList jobNames(AppDatabase &db) {
    QStringList out;
    for (const SyncJobDB &job : db.getPendingSyncJobs())
        out << EnumText<SyncJobType>::name(job.type) + u'/' + EnumText<SyncJobAction>::name(job.action);
    return out;
}

// The order the order-completed page was opened with, or none.
std::optional<Order> completedOrder(OrderingRig &rig) {
    // An empty navigator and a different page on top both give no order, so a test that expects
    // completion fails in either case.
    const RouteInfo *top = rig.ui.navigator().top();
    if (!top || top->name != CartState::kOrderCompleteRoute)
        return std::nullopt;
    return top->arguments.value<OrderCompleteArguments>().order;
}

// The order number 31 differs from the 17 in the backend's answer, so a test can tell whose copy
// reached the screen. Time and quantity are written as text here, which the reader of the reply
// has to accept.
QJsonObject stationOrderReply() {
    return QJsonDocument::fromJson(R"({"order":{"type":"dinein","createdAt":"1714540000000","amount":1000,
        "subtotal":1000,"gstAmount":90,"paymentStatus":"PAID","orderNumber":31,
        "items":[{"uuid":"line-1","quantity":"1","unitPrice":1000,
                  "product":{"id":"p-1","name":"Noodles","price":1000}}]}})")
        .object();
}
} // namespace

class TestCompletion : public QObject {
    Q_OBJECT
private slots:
    void terminalCompletionOnline_data();
    void terminalCompletionOnline();
    void offlineCardCompletionQueuesTwoJobs();
    void qrCompletion_data();
    void qrCompletion();
    void backendErrorAfterApprovalKeepsThePaidOrder();
    void backendErrorAfterWalletPaidKeepsThePaidOrder_data();
    void backendErrorAfterWalletPaidKeepsThePaidOrder();
    void silenceIsAskedAgainAnErrorIsNot();
    void afterPaidFailuresStillComplete_data();
    void afterPaidFailuresStillComplete();
    void stationGetsThePaidOrder_data();
    void stationGetsThePaidOrder();
    void stationCopyShortOfTotalsIsStillShown();
    void cancelThenEmptyDeclinesOnce();
    void cancelOffline();
    void paidOrderIsNeverDeclined();
};

void TestCompletion::terminalCompletionOnline_data() {
    // String literals streamed into a row are stored as QString, so they fit the QString columns,
    // while the optional and QByteArray values have to be built explicitly.
    QTest::addColumn<PaymentMethod>("method");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<std::optional<QString>>("receipt");
    QTest::addColumn<QString>("callback"); // empty: none
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("card with receipt") << PaymentMethod::ASSEMBLYPAYMENT << "EftposPaymentConfirmDialog"
                                       << std::optional<QString>("CUSTOMER COPY") << "assemblyPayment"
                                       << QByteArray(R"({"customerReceipt":"CUSTOMER COPY"})");
    // A missing receipt is sent as an explicit null for this method, whereas the linkly row below
    // sends no body at all.
    QTest::newRow("card without receipt")
        << PaymentMethod::ASSEMBLYPAYMENT << "EftposPaymentConfirmDialog" << std::optional<QString>()
        << "assemblyPayment" << QByteArray(R"({"customerReceipt":null})");
    QTest::newRow("linkly without receipt") << PaymentMethod::LINKLYCLOUD << "LinklyCloudTXDialog"
                                            << std::optional<QString>() << "linkly" << QByteArray();
    QTest::newRow("linkly with receipt")
        << PaymentMethod::LINKLYCLOUD << "LinklyCloudTXDialog" << std::optional<QString>("R") << "linkly"
        << QByteArray(R"({"customerReceipt":"R"})");
    // This method has no callback, so the only request expected is the read-back of the order.
    QTest::newRow("windcave") << PaymentMethod::WINDCAVE << "WindcavePaymentDialog"
                              << std::optional<QString>("W") << "" << QByteArray();
    // The callback goes out with an empty body although there is a receipt. The receipt is still
    // stored with the transaction, as the test checks for each row.
    QTest::newRow("anz") << PaymentMethod::ANZPOS << "AnzTransactionDialog" << std::optional<QString>("A")
                         << "anzpos" << QByteArray();
}

void TestCompletion::terminalCompletionOnline() {
    QFETCH(PaymentMethod, method);
    QFETCH(QString, dialog);
    QFETCH(std::optional<QString>, receipt);
    QFETCH(QString, callback);
    QFETCH(QByteArray, body);
    OrderingRig rig;
    reachDialog(rig, method, dialog);
    // Drops the requests made while creating the order, so that the list below holds only those of
    // the completion.
    rig.backend.clearRequests();
    rig.ui.showLoading(); // the dialog's own spinner
    if (method == PaymentMethod::ANZPOS)
        runTask(rig.cart->handleAnzPay(kBackendTx, receipt));
    else
        runTask(rig.cart->handleSpiOrderPay(kBackendTx, method, receipt));

    // The order of requests is part of the check: the provider's callback goes first, and the
    // order is read back after it.
    QStringList expected;
    if (!callback.isEmpty())
        expected << "PUT " + callbackPath(callback);
    expected << "GET " + kOrderGet;
    QCOMPARE(rig.backend.requestLines(), expected);
    if (!callback.isEmpty()) {
        const RecordedRequest &put = rig.backend.requests().first();
        QCOMPARE(put.queryValue("action"), QStringLiteral("APPROVE"));
        QCOMPARE(put.body, body);
    }
    const Transaction tx = rig.transactions(kBackendOrder).first();
    QCOMPARE(tx.status, std::optional(TransactionStatus::SUCCEEDED));
    QVERIFY(tx.finishedAt);
    // The receipt is kept locally whether or not it was sent to the backend.
    QCOMPARE(tx.eftposReceipt, receipt);
    const std::optional<Order> stored = rig.db.getOrderById(kBackendOrder);
    QCOMPARE(stored->paymentStatus, PaymentStatus::PAID);
    // A terminal payment prints three documents in this order. The wallet tests further down
    // expect no labels.
    QCOMPARE(rig.printLog->printed, (QStringList{"receipt " + kBackendOrder, "kitchen " + kBackendOrder,
                                                 "labels " + kBackendOrder}));
    const std::optional<Order> shown = completedOrder(rig);
    QVERIFY(shown);
    QCOMPARE(shown->uuid, kBackendOrder);
    QCOMPARE(shown->paymentStatus, PaymentStatus::PAID);
    // After completion the cart lets go of its lines and its order, which is why other tests copy
    // the order id before they call the handler.
    QVERIFY(rig.cart->items().isEmpty() && !rig.cart->order());
    QVERIFY(!rig.ui.loading);
}

void TestCompletion::offlineCardCompletionQueuesTwoJobs() {
    OrderingRig rig;
    rig.setOffline(true);
    // With automatic printing off the completion must leave the print log empty, which is checked
    // at the end.
    rig.app.autoPrint = false;
    reachDialog(rig, PaymentMethod::ASSEMBLYPAYMENT, QStringLiteral("EftposPaymentConfirmDialog"));
    const QString uuid = rig.cart->order()->uuid;
    // Offline there is no backend transaction id, so the id is taken from the purchase the
    // terminal was asked to make.
    const QString tx = rig.spi.purchases.first().first;
    // Creating the order offline may already have queued jobs, and these are cut off in the
    // comparison below.
    const QStringList before = jobNames(rig.db);
    runTask(rig.cart->handleSpiOrderPay(tx, PaymentMethod::ASSEMBLYPAYMENT, QStringLiteral("R")));
    QVERIFY(rig.backend.requests().isEmpty());
    // The transaction is queued ahead of the order that it pays for.
    QCOMPARE(jobNames(rig.db).mid(before.size()), (QStringList{"TRANSACTION/UPDATE", "ORDER/UPDATE"}));
    QCOMPARE(rig.db.getOrderById(uuid)->paymentStatus, PaymentStatus::PAID);
    QVERIFY(rig.printLog->printed.isEmpty());
    QCOMPARE(completedOrder(rig)->uuid, uuid);
}

void TestCompletion::qrCompletion_data() {
    QTest::addColumn<bool>("offline");
    QTest::addColumn<bool>("force");
    QTest::addColumn<QString>("orderType"); // the backend's order type
    QTest::addColumn<bool>("inputUserName");
    QTest::addColumn<int>("printed");

    QTest::newRow("online") << false << false << "DINEIN" << false << 2;
    QTest::newRow("online forced") << false << true << "DINEIN" << false << 2;
    // The backend's type TAKEAWAY together with the inputUserName setting suppresses printing. The
    // row after it shows that the type alone does not.
    QTest::newRow("take-away with names prints nothing") << false << false << "TAKEAWAY" << true << 0;
    QTest::newRow("take-away without names") << false << false << "TAKEAWAY" << false << 2;
    QTest::newRow("offline") << true << false << "" << false << 2;
}

void TestCompletion::qrCompletion() {
    QFETCH(bool, offline);
    QFETCH(bool, force);
    QFETCH(QString, orderType);
    QFETCH(bool, inputUserName);
    QFETCH(int, printed);
    OrderingRig rig;
    rig.setOffline(offline);
    rig.app.settings.inputUserName = inputUserName;
    // An empty type leaves the rig's own answer in place, as the offline row never reads it.
    if (!orderType.isEmpty())
        rig.backend.on("GET", kOrderGet,
                       FakeReply::json(apiOrder(kBackendOrder, QStringLiteral("PAID"), orderType)));
    reachDialog(rig, PaymentMethod::MPAY, QStringLiteral("QrCodePayDialog"));
    const QString uuid = rig.cart->order()->uuid;
    // The id is read from the dialog's arguments, which works both online and offline.
    const QString tx =
        rig.ui.lastDialog(QStringLiteral("QrCodePayDialog")).arguments.value("transactionId").toString();
    rig.backend.clearRequests();
    runTask(rig.cart->handleQrcodePay(tx, force));

    QStringList expected;
    if (!offline) {
        // Forcing adds one request, which marks the transaction as paid before the order is read
        // back.
        if (force)
            expected << "PUT " + storePath("v1", "transaction/" + kBackendTx + "/overrideAsPaid");
        expected << "GET " + kOrderGet;
    }
    QCOMPARE(rig.backend.requestLines(), expected);
    QCOMPARE(rig.printLog->printed.size(), printed);
    // The two documents are the receipt and the kitchen ticket, with no labels on the wallet path.
    QVERIFY(!rig.printLog->printed.join(u' ').contains(QLatin1String("labels")));
    QCOMPARE(rig.db.getOrderById(uuid)->paymentStatus, PaymentStatus::PAID);
    QCOMPARE(rig.transactions(uuid).first().status, std::optional(TransactionStatus::SUCCEEDED));
    const std::optional<Order> shown = completedOrder(rig);
    QVERIFY(shown);
    QCOMPARE(shown->uuid, uuid);
    if (!offline)
        QCOMPARE(shown->orderNumber, 17); // the backend's copy
    QVERIFY(!rig.cart->order());
}

// The terminal has taken the money: an error answer from the backend keeps the order paid here,
// queues the payment for the backend and ends on the completed order, so nobody pays twice.
void TestCompletion::backendErrorAfterApprovalKeepsThePaidOrder() {
    OrderingRig rig;
    reachDialog(rig, PaymentMethod::ASSEMBLYPAYMENT, QStringLiteral("EftposPaymentConfirmDialog"));
    // Replaced only after the dialog is open, so creating the order still succeeds and just the
    // read-back fails.
    rig.backend.on("GET", kOrderGet, FakeReply::json({{"reason", "gone"}}, 500));
    rig.ui.showLoading();
    // The error has to be logged, not merely survived: the test fails if no critical message
    // matches.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("did not take the approved payment"));
    runTask(rig.cart->handleSpiOrderPay(kBackendTx, PaymentMethod::ASSEMBLYPAYMENT, {}));
    QCOMPARE(rig.transactions(kBackendOrder).first().status, std::optional(TransactionStatus::SUCCEEDED));
    QCOMPARE(rig.db.getOrderById(kBackendOrder)->paymentStatus, PaymentStatus::PAID);
    // The rig is online, yet a job must be waiting, because the backend has not confirmed the
    // payment.
    QVERIFY(!rig.db.getPendingSyncJobs().isEmpty());
    QVERIFY(completedOrder(rig));
    QVERIFY(!rig.ui.loading);
}

void TestCompletion::backendErrorAfterWalletPaidKeepsThePaidOrder_data() {
    QTest::addColumn<bool>("force");
    // Holds method and path in one text, split again at the first space: "PUT /store/..." gives
    // PUT and the path from /store on.
    QTest::addColumn<QString>("failing"); // the request answered with an error
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("log");

    const QString override = storePath("v1", "transaction/" + kBackendTx + "/overrideAsPaid");
    QTest::newRow("override refused") << true << "PUT " + override << 403 << "did not take the paid";
    QTest::newRow("override 5xx") << true << "PUT " + override << 503 << "did not take the paid";
    QTest::newRow("order read-back 5xx") << false << "GET " + kOrderGet << 500 << "did not take the paid";
    // Status 200 stands for an answer that arrives well but cannot be used: the body is valid JSON
    // whose uuid is a number instead of text. A different log message is expected for it.
    QTest::newRow("order read-back unreadable") << false << "GET " + kOrderGet << 200 << "is unreadable";
}

// The wallet has taken the money: whatever the backend answers, the order stays paid here, the
// payment waits in the sync queue and the customer sees the completed order, not the cart again.
void TestCompletion::backendErrorAfterWalletPaidKeepsThePaidOrder() {
    QFETCH(bool, force);
    QFETCH(QString, failing);
    QFETCH(int, status);
    QFETCH(QString, log);
    OrderingRig rig;
    reachDialog(rig, PaymentMethod::MPAY, QStringLiteral("QrCodePayDialog"));
    const QString uuid = rig.cart->order()->uuid;
    const QString tx =
        rig.ui.lastDialog(QStringLiteral("QrCodePayDialog")).arguments.value("transactionId").toString();
    const qsizetype space = failing.indexOf(u' ');
    if (status == 200)
        rig.backend.on(failing.left(space).toLatin1(), failing.mid(space + 1),
                       FakeReply::text(200, "{\"uuid\": 7}"));
    else
        rig.backend.on(failing.left(space).toLatin1(), failing.mid(space + 1),
                       FakeReply::json({{"reason", "no"}}, status));
    // Only growth of the queue is checked, so jobs that were there before the completion do not
    // matter.
    const qsizetype jobsBefore = rig.db.getPendingSyncJobs().size();
    rig.ui.showLoading();
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(log));
    runTask(rig.cart->handleQrcodePay(tx, force));

    QCOMPARE(rig.db.getOrderById(uuid)->paymentStatus, PaymentStatus::PAID);
    QCOMPARE(rig.transactions(uuid).first().status, std::optional(TransactionStatus::SUCCEEDED));
    QVERIFY(rig.db.getPendingSyncJobs().size() > jobsBefore);
    const std::optional<Order> shown = completedOrder(rig);
    QVERIFY(shown);
    QCOMPARE(shown->uuid, uuid);
    QCOMPARE(shown->paymentStatus, PaymentStatus::PAID);
    QVERIFY(!rig.cart->order());
    QVERIFY(!rig.ui.loading);
}

void TestCompletion::silenceIsAskedAgainAnErrorIsNot() {
    OrderingRig rig;
    reachDialog(rig, PaymentMethod::ANZPOS, QStringLiteral("AnzTransactionDialog"));
    rig.backend.clearRequests();
    // The queued silence is used up by the first request, and the second gets the rig's standing
    // answer. That makes two PUT requests and a normal completion.
    rig.backend.enqueue("PUT", callbackPath(QStringLiteral("anzpos")), FakeReply::silence());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No answer to"));
    runTask(rig.cart->handleAnzPay(kBackendTx, std::nullopt));
    QCOMPARE(rig.requests("PUT", callbackPath(QStringLiteral("anzpos"))).size(), 2);
    QVERIFY(completedOrder(rig));

    // Building a second rig sets the environment to its own backend, so the first one is not used
    // from here on.
    OrderingRig other;
    reachDialog(other, PaymentMethod::ANZPOS, QStringLiteral("AnzTransactionDialog"));
    // An error is an answer, so it is not asked again: one PUT, the order PAID locally and a sync
    // job waiting.
    other.backend.on("PUT", callbackPath(QStringLiteral("anzpos")),
                     FakeReply::json({{"reason", "declined"}}, 400));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("did not take the approved payment.*declined"));
    runTask(other.cart->handleAnzPay(kBackendTx, std::nullopt));
    QCOMPARE(other.requests("PUT", callbackPath(QStringLiteral("anzpos"))).size(), 1);
    QCOMPARE(other.db.getOrderById(kBackendOrder)->paymentStatus, PaymentStatus::PAID);
    QVERIFY(!other.db.getPendingSyncJobs().isEmpty());
}

void TestCompletion::afterPaidFailuresStillComplete_data() {
    QTest::addColumn<QString>("failPrint"); // the document that fails, empty for none
    QTest::addColumn<bool>("stationSilent");
    QTest::addColumn<QStringList>("printed");
    // When the kitchen ticket fails, the labels after it are not printed either, so only the
    // receipt remains in the log. The order completes all the same.
    QTest::newRow("kitchen printer fails") << "kitchen" << false << QStringList{"receipt"};
    QTest::newRow("station never confirms") << "" << true << QStringList{"receipt", "kitchen", "labels"};
}

void TestCompletion::afterPaidFailuresStillComplete() {
    QFETCH(QString, failPrint);
    QFETCH(bool, stationSilent);
    QFETCH(QStringList, printed);
    OrderingRig rig(true);
    QVERIFY(rig.connectStation());
    // No automatic reply to order_created is set in this test, so with socketMode on the cart
    // waits for a confirmation that never comes. In the printer row the order is not sent to the
    // station.
    rig.app.socketMode = stationSilent;
    rig.printLog->failOn = failPrint;
    reachDialog(rig, PaymentMethod::ASSEMBLYPAYMENT, QStringLiteral("EftposPaymentConfirmDialog"));
    QTest::ignoreMessage(QtCriticalMsg,
                         QRegularExpression(stationSilent ? "did not reach the station" : "Printing"));
    runTask(rig.cart->handleSpiOrderPay(kBackendTx, PaymentMethod::ASSEMBLYPAYMENT, {}));
    QStringList what;
    // A log line holds the document and the order id, and only the part before the first space is
    // compared.
    for (const QString &line : rig.printLog->printed)
        what << line.section(u' ', 0, 0);
    QCOMPARE(what, printed);
    if (stationSilent)
        QVERIFY(!rig.station->receivedOfType(QStringLiteral("order_created")).isEmpty());
    QCOMPARE(rig.db.getOrderById(kBackendOrder)->paymentStatus, PaymentStatus::PAID);
    const std::optional<Order> shown = completedOrder(rig);
    QVERIFY(shown);
    QCOMPARE(shown->orderNumber, 17); // the database's copy
    QVERIFY(!rig.cart->order());
}

void TestCompletion::stationGetsThePaidOrder_data() {
    QTest::addColumn<PaymentMethod>("method");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("payType");
    // The station knows fewer methods than the cart: both terminal rows become CARD, the wallet
    // QR_CODE and pay later CASH.
    QTest::newRow("card") << PaymentMethod::ASSEMBLYPAYMENT << "EftposPaymentConfirmDialog"
                          << "CARD";
    QTest::newRow("linkly cloud") << PaymentMethod::LINKLYCLOUD << "LinklyCloudTXDialog"
                                  << "CARD";
    QTest::newRow("mpay") << PaymentMethod::MPAY << "QrCodePayDialog"
                          << "QR_CODE";
    // An empty dialog name marks the method that needs no action from the customer. The test then
    // waits for the pay handler instead of calling a completion handler.
    QTest::newRow("pay later") << PaymentMethod::PAYONDELIVERY << ""
                               << "CASH";
}

void TestCompletion::stationGetsThePaidOrder() {
    QFETCH(PaymentMethod, method);
    QFETCH(QString, dialog);
    OrderingRig rig(true);
    QVERIFY(rig.connectStation());
    // Both the acknowledgement and the order reply have to be set up before the payment completes,
    // since completing it sends order_created at once.
    rig.station->setAutoAck(QStringLiteral("order_created"), FakeStation::AckStyle::ReplyTo);
    rig.station->setOrderReply(stationOrderReply(), FakeStation::ReplyTiming::AfterAck);
    rig.app.socketMode = true;
    rig.app.settings.table = table(QStringLiteral("t-1"), QStringLiteral("A1"), 1);
    rig.cart->updateNote(QStringLiteral("extra hot "));
    if (dialog.isEmpty()) {
        rig.cart->addToCart({}, product(QStringLiteral("p-1"), 1000));
        rig.cart->updatePaymentMethod(method);
        runTask(rig.cart->createOrder());
        QVERIFY(rig.waitForPayHandlers(1));
    } else {
        reachDialog(rig, method, dialog);
        if (method == PaymentMethod::MPAY)
            runTask(rig.cart->handleQrcodePay(kBackendTx));
        else
            runTask(rig.cart->handleSpiOrderPay(kBackendTx, method, {}));
    }
    const auto sent = rig.station->receivedOfType(QStringLiteral("order_created"));
    QCOMPARE(sent.size(), 1);
    const QJsonObject payload = sent.first().message.value("payload").toObject();
    const QJsonObject transaction = payload.value("transaction").toObject();
    QTEST(transaction.value("method").toString(), "payType");
    QCOMPARE(transaction.value("transactionId").toString().size(), 36);
    QFETCH(QString, payType);
    // The end of the raw line is compared as bytes, because reading it into a QJsonObject would
    // lose the key order. The braces close the transaction, the payload and, with the one added
    // below, the whole message.
    const QByteArray transactionText = R"("paymentStatus":"PAID","transaction":{"transactionId":")" +
                                       transaction.value("transactionId").toString().toUtf8() +
                                       R"(","status":"SUCCEEDED","method":")" + payType.toUtf8() + R"("}})";
    QVERIFY2(sent.first().line.endsWith(transactionText + "}"), sent.first().line.constData());
    QCOMPARE(payload.value("orderUuid").toString(), kBackendOrder);
    QCOMPARE(payload.value("storeTableId").toString(), QStringLiteral("t-1"));
    // The trailing space must arrive too, so the note is passed on without trimming.
    QCOMPARE(payload.value("note").toString(), QStringLiteral("extra hot "));
    QCOMPARE(payload.value("items").toArray().size(), 1);
    const std::optional<Order> shown = completedOrder(rig);
    QVERIFY(shown);
    QCOMPARE(shown->orderNumber, 31); // the station's copy
}

void TestCompletion::stationCopyShortOfTotalsIsStillShown() {
    OrderingRig rig(true);
    QVERIFY(rig.connectStation());
    rig.station->setAutoAck(QStringLiteral("order_created"), FakeStation::AckStyle::ReplyTo);
    // The reply leaves out the amounts and the items and names the method only as QR_CODE, so the
    // gaps have to be filled from the kiosk's own order.
    rig.station->setOrderReply(
        QJsonDocument::fromJson(R"({"order":{"type":"dinein","createdAt":1714540000000,"paymentStatus":"PAID",
            "orderNumber":31,"items":[],"transactions":[{"method":"QR_CODE","status":"SUCCEEDED"}]}})")
            .object(),
        FakeStation::ReplyTiming::AfterAck);
    rig.app.socketMode = true;
    reachDialog(rig, PaymentMethod::MPAY, QStringLiteral("QrCodePayDialog"));
    // Read before the handler runs, because the cart gives up its order on completion.
    const qint64 amount = rig.cart->order()->amount;
    runTask(rig.cart->handleQrcodePay(kBackendTx));
    const std::optional<Order> shown = completedOrder(rig);
    QVERIFY(shown);
    QCOMPARE(shown->orderNumber, 31); // the station's
    QCOMPARE(shown->amount, amount);  // the kiosk's, which the station left out
    QCOMPARE(shown->transactions.size(), 1);
    // The shown method is the precise MPAY of the kiosk, although the station spoke of QR_CODE,
    // and the size check rules out that both transactions are listed.
    QCOMPARE(shown->transactions.first().method, std::optional<PaymentMethod>(PaymentMethod::MPAY));
}

void TestCompletion::cancelThenEmptyDeclinesOnce() {
    OrderingRig rig;
    reachDialog(rig, PaymentMethod::ASSEMBLYPAYMENT, QStringLiteral("EftposPaymentConfirmDialog"));
    rig.backend.clearRequests();
    // The task is started but not yet waited for, so emptyCart arrives while the cancellation is
    // under way. Both could decline the order, and exactly one request must go out.
    auto cancelling = rig.cart->cancelOrder();
    rig.cart->emptyCart();
    runTask(std::move(cancelling));
    const QString status = storePath("v2", "order/" + kBackendOrder + "/status");
    QCOMPARE(rig.backend.requestLines(), QStringList{"PUT " + status});
    // Reason and note are sent as empty texts, not left out.
    QCOMPARE(rig.backend.requests().first().json(),
             (QJsonObject{{"action", "DECLINE"}, {"reason", ""}, {"note", ""}}));
    QCOMPARE(rig.db.getOrderById(kBackendOrder)->status, std::optional(OrderStatus::CANCELLED));
    runTask(rig.cart->cancelOrder()); // nothing held any more
    QCOMPARE(rig.backend.requests().size(), 1);
}

// Offline the cancellation is stored locally and queued as a single order update, and the backend
// hears nothing during the whole test.
void TestCompletion::cancelOffline() {
    OrderingRig rig;
    rig.setOffline(true);
    reachDialog(rig, PaymentMethod::ASSEMBLYPAYMENT, QStringLiteral("EftposPaymentConfirmDialog"));
    const QString uuid = rig.cart->order()->uuid;
    const QStringList before = jobNames(rig.db);
    runTask(rig.cart->cancelOrder());
    QVERIFY(rig.backend.requests().isEmpty());
    QCOMPARE(jobNames(rig.db).mid(before.size()), QStringList{"ORDER/UPDATE"});
    QCOMPARE(rig.db.getOrderById(uuid)->status, std::optional(OrderStatus::CANCELLED));
}

void TestCompletion::paidOrderIsNeverDeclined() {
    OrderingRig rig;
    reachDialog(rig, PaymentMethod::ASSEMBLYPAYMENT, QStringLiteral("EftposPaymentConfirmDialog"));
    // The payment is written to the database alone, without telling the cart. Cancelling must
    // therefore go by the stored payment state, send no decline and leave the status at
    // PROCESSING.
    OrdersCompanion paid;
    paid.paymentStatus = PaymentStatus::PAID;
    rig.db.updateOrder(paid, kBackendOrder);
    rig.backend.clearRequests();
    runTask(rig.cart->cancelOrder());
    QVERIFY(rig.backend.requests().isEmpty());
    QCOMPARE(rig.db.getOrderById(kBackendOrder)->status, std::optional(OrderStatus::PROCESSING));
}

QTEST_GUILESS_MAIN(TestCompletion)
#include "tst_completion.moc"
