/*
 * Drives a cart from an empty state through createOrder, the provider's dialog and the payment
 * completion, then checks what is left behind. The data rows state the expected requests, sync
 * jobs and receipt count for each payment method, online and offline. The test body plays the
 * dialog's part itself by calling the cart's completion handler with the transaction id the dialog
 * was given. Afterwards the navigator, the database, the print log, the backend's request log and
 * the job queue must agree on the same order and transaction.
 */
#include "OrderingRig.h"

#include <QTest>

using namespace ordering;

// The road of one order, from the first tap on a product to the order-completed page, for the
// three kinds of payment the kiosk takes, with and without the backend.
class TestOrderRoad : public QObject {
    Q_OBJECT
private slots:
    void road_data();
    void road();
};

// Requests and jobs are compared as whole ordered lists, so a changed sequence fails a row just as
// a missing entry does.
void TestOrderRoad::road_data() {
    QTest::addColumn<PaymentMethod>("method");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<QStringList>("requests"); // "<method> <path>" with {order} and {tx} standing in
    QTest::addColumn<QStringList>("jobs");
    QTest::addColumn<int>("printed");
    QTest::addColumn<PaymentMethod>("rowMethod");

    const QString createOrder = "POST " + storePath("v2", "order");
    const QString createTx = "POST " + storePath("v2", "transaction");
    const QString readOrder = "GET " + storePath("v1", "order/{order}");
    QTest::newRow("pay later online")
        << PaymentMethod::PAYONDELIVERY << false << QStringList{createOrder, createTx} << QStringList{} << 0
        << PaymentMethod::PAYONDELIVERY;
    // The order is queued as a job, yet the transaction is still posted once, and a
    // TRANSACTION/CREATE job is expected as well.
    QTest::newRow("pay later offline") << PaymentMethod::PAYONDELIVERY << true << QStringList{createTx}
                                       << QStringList{"ORDER/CREATE", "TRANSACTION/CREATE", "ORDER/UPDATE"}
                                       << 0 << PaymentMethod::PAYONDELIVERY;
    // The read of the order comes after the PUT that reports the terminal's result, so the order
    // is fetched once the payment is known.
    QTest::newRow("card terminal online")
        << PaymentMethod::ASSEMBLYPAYMENT << false
        << QStringList{createOrder, createTx, "PUT /store/v1/transaction/{tx}/assemblyPayment/callback",
                       readOrder}
        << QStringList{} << 3 << PaymentMethod::ASSEMBLYPAYMENT;
    // Unlike the other two offline rows, no request is expected here; the whole payment is carried
    // by the four jobs.
    QTest::newRow("card terminal offline")
        << PaymentMethod::ASSEMBLYPAYMENT << true << QStringList{}
        << QStringList{"ORDER/CREATE", "TRANSACTION/CREATE", "TRANSACTION/UPDATE", "ORDER/UPDATE"} << 3
        << PaymentMethod::ASSEMBLYPAYMENT;
    QTest::newRow("qr wallet online")
        << PaymentMethod::MPAY << false << QStringList{createOrder, createTx, readOrder} << QStringList{} << 2
        << PaymentMethod::MPAY;
    // The two updates are queued in the opposite order to the card row: the order first, then the
    // transaction.
    QTest::newRow("qr wallet offline")
        << PaymentMethod::MPAY << true << QStringList{createTx}
        << QStringList{"ORDER/CREATE", "TRANSACTION/CREATE", "ORDER/UPDATE", "TRANSACTION/UPDATE"} << 2
        << PaymentMethod::MPAY;
}

void TestOrderRoad::road() {
    QFETCH(PaymentMethod, method);
    QFETCH(bool, offline);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, jobs);
    QFETCH(int, printed);
    QFETCH(PaymentMethod, rowMethod);
    OrderingRig rig;
    rig.setOffline(offline);
    rig.app.number = 41;
    rig.app.settings.table = table(QStringLiteral("t-1"), QStringLiteral("A1"), 1);
    rig.ui.navigator().pushNamed(QStringLiteral("/menu"));
    rig.ui.navigator().pushNamed(QStringLiteral("/cart"));

    // The customer builds the cart and submits it.
    int flights = 0;
    rig.cart->addToCart({chosen(QStringLiteral("size"), 200)}, product(QStringLiteral("laksa"), 1650),
                        std::nullopt, [&] { ++flights; });
    rig.cart->addToCart({}, product(QStringLiteral("tea"), 450), QStringLiteral("no sugar"),
                        [&] { ++flights; });
    // Nothing runs the event loop between the calls, so both callbacks have to fire inside
    // addToCart.
    QCOMPARE(flights, 2);
    // The size option is added to its product's price: 1650 + 200 + 450 = 2300 cents. This sum is
    // expected again in the dialog, the stored order and the transaction row.
    QCOMPARE(rig.cart->cartTotal(), 2300);
    rig.cart->updateNote(QStringLiteral("window seat "));
    rig.cart->updatePaymentMethod(method);
    runTask(rig.cart->createOrder());
    // Paying later opens no dialog, so its order may already be completed and cleared from the
    // cart here. The other methods must still hold theirs, because the completion below works on
    // it.
    QVERIFY(rig.cart->order() || method == PaymentMethod::PAYONDELIVERY);

    // The provider's dialog approves the payment and hands over to the completion.
    if (method == PaymentMethod::ASSEMBLYPAYMENT) {
        QVERIFY(rig.waitForDialog(QStringLiteral("EftposPaymentConfirmDialog")));
        const auto dialog = rig.ui.lastDialog(QStringLiteral("EftposPaymentConfirmDialog"));
        QCOMPARE(dialog.arguments.value("amount").toLongLong(), 2300);
        // The transaction id is taken from the dialog's arguments, which proves that the dialog
        // received an id the cart can complete with.
        runTask(rig.cart->handleSpiOrderPay(dialog.arguments.value("transactionId").toString(), method,
                                            QStringLiteral("APPROVED")));
        QVERIFY(rig.ui.closeDialog(QStringLiteral("EftposPaymentConfirmDialog")));
    } else if (method == PaymentMethod::MPAY) {
        QVERIFY(rig.waitForDialog(QStringLiteral("QrCodePayDialog")));
        const auto dialog = rig.ui.lastDialog(QStringLiteral("QrCodePayDialog"));
        QVERIFY(rig.ui.closeDialog(QStringLiteral("QrCodePayDialog")));
        // The overlay is raised by hand so that the check on loading near the end shows that the
        // completion lowers it.
        rig.ui.showLoading();
        runTask(rig.cart->handleQrcodePay(dialog.arguments.value("transactionId").toString()));
    }
    // The checks below read final state, so the pay handler has to finish first.
    QVERIFY(rig.waitForPayHandlers(1));

    // The order-completed page shows the paid order; the cart is ready for the next customer.
    const RouteInfo *top = rig.ui.navigator().top();
    QVERIFY(top);
    QCOMPARE(top->name, CartState::kOrderCompleteRoute);
    const Order shown = top->arguments.value<OrderCompleteArguments>().order;
    QVERIFY(!shown.uuid.isEmpty());
    // Online the order carries the backend's id. Offline the id is made on the kiosk, so it can
    // only be checked for not being empty.
    if (!offline)
        QCOMPARE(shown.uuid, kBackendOrder);
    const std::optional<Order> stored = rig.db.getOrderById(shown.uuid);
    QVERIFY(stored);
    QCOMPARE(stored->paymentStatus, PaymentStatus::PAID);
    QCOMPARE(stored->amount, 2300);
    QCOMPARE(stored->items.size(), 2);
    if (offline)
        QCOMPARE(stored->orderNumber, 41);
    // The kiosk's own counter is used up only offline: the order takes 41 and the counter moves to
    // 42. Online it stays at 41.
    QCOMPARE(rig.app.number, offline ? 42 : 41);
    const QList<Transaction> txs = rig.transactions(shown.uuid);
    QCOMPARE(txs.size(), 1);
    QCOMPARE(txs.first().status, std::optional(TransactionStatus::SUCCEEDED));
    QCOMPARE(txs.first().method, std::optional(rowMethod));
    QCOMPARE(txs.first().amount, std::optional<qint64>(2300));
    QCOMPARE(rig.printLog->printed.size(), printed);
    QVERIFY(rig.cart->items().isEmpty());
    QVERIFY(!rig.cart->order() && !rig.cart->paymentMethod());
    QVERIFY(!rig.ui.loading);
    QVERIFY(rig.ui.toasts.isEmpty());

    QStringList sent = rig.backend.requestLines();
    // Ids made on the kiosk differ from run to run, so they are swapped for the placeholders used
    // in the rows. The fallback text avoids reading an optional that holds no id.
    for (QString &line : sent)
        line.replace(shown.uuid, QStringLiteral("{order}"))
            .replace(txs.first().uuid.value_or(QStringLiteral("?")), "{tx}");
    QCOMPARE(sent, requests);
    QStringList queued;
    for (const SyncJobDB &job : rig.db.getPendingSyncJobs())
        queued << EnumText<SyncJobType>::name(job.type) + u'/' + EnumText<SyncJobAction>::name(job.action);
    QCOMPARE(queued, jobs);
}

QTEST_GUILESS_MAIN(TestOrderRoad)
#include "tst_orderroad.moc"
