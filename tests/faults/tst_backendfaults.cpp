// The backend failing at each step of a card order (5xx, no answer in time, 403, a dropped
// connection): the customer is charged once, the paid order is kept once, printed once, and the
// backend learns of the payment.
#include "OrderingRig.h"

#include <QTest>

using namespace ordering;

namespace {

const QString kCallback =
    QStringLiteral("/store/v1/transaction/") + kBackendTx + QStringLiteral("/assemblyPayment/callback");

enum class Step { CreateOrder, CreateTransaction, Callback, ReadOrder };

struct Endpoint {
    QByteArray method;
    QString path;
};

Endpoint endpoint(Step step) {
    switch (step) {
    case Step::CreateOrder:
        return {"POST", storePath("v2", QStringLiteral("order"))};
    case Step::CreateTransaction:
        return {"POST", storePath("v2", QStringLiteral("transaction"))};
    case Step::Callback:
        return {"PUT", kCallback};
    case Step::ReadOrder:
        break;
    }
    return {"GET", storePath("v1", QStringLiteral("order/") + kBackendOrder)};
}

} // namespace

Q_DECLARE_METATYPE(Step)

class TestBackendFaults : public QObject {
    Q_OBJECT
private slots:
    void cardOrder_data();
    void cardOrder();
};

void TestBackendFaults::cardOrder_data() {
    QTest::addColumn<Step>("step");
    QTest::addColumn<FakeReply>("fault");
    const QList<QPair<const char *, Step>> steps{{"order", Step::CreateOrder},
                                                 {"transaction", Step::CreateTransaction},
                                                 {"callback", Step::Callback},
                                                 {"read back", Step::ReadOrder}};
    const QList<QPair<const char *, FakeReply>> faults{
        {"5xx", FakeReply::json({{QStringLiteral("reason"), QStringLiteral("Bad gateway")}}, 502)},
        {"time-out", FakeReply::silence()},
        {"403", FakeReply::json({{QStringLiteral("reason"), QStringLiteral("Please sign in again")}}, 403)},
        {"dropped", FakeReply::droppedConnection()}};
    for (const auto &[stepName, step] : steps) {
        for (const auto &[faultName, fault] : faults)
            QTest::addRow("%s, %s", stepName, faultName) << step << fault;
    }
}

void TestBackendFaults::cardOrder() {
    QFETCH(Step, step);
    QFETCH(FakeReply, fault);
    OrderingRig rig;
    rig.ui.navigator().pushNamed(QStringLiteral("/menu"));
    rig.ui.navigator().pushNamed(QStringLiteral("/cart"));
    rig.cart->addToCart({}, product(QStringLiteral("laksa"), 1650), std::nullopt, [] {});
    rig.cart->updatePaymentMethod(PaymentMethod::ASSEMBLYPAYMENT);
    const Endpoint failing = endpoint(step);
    rig.backend.enqueue(failing.method, failing.path, fault);

    // The customer tries again for as long as no charge has started.
    for (int attempt = 0;
         attempt < 2 && !rig.ui.dialogs().isOpen(QStringLiteral("EftposPaymentConfirmDialog")); ++attempt) {
        try {
            runTask(rig.cart->createOrder());
        } catch (...) {
            // the cart page shows the failure; the customer may tap again
        }
        if (!rig.waitForDialog(QStringLiteral("EftposPaymentConfirmDialog"), 2500))
            QCOMPARE(rig.cart->items().size(), 1); // nothing lost: the cart is still there
    }
    QVERIFY2(rig.ui.dialogs().isOpen(QStringLiteral("EftposPaymentConfirmDialog")), "no charge ever started");
    const auto dialog = rig.ui.lastDialog(QStringLiteral("EftposPaymentConfirmDialog"));
    QString payFailure;
    try {
        runTask(rig.cart->handleSpiOrderPay(dialog.arguments.value("transactionId").toString(),
                                            PaymentMethod::ASSEMBLYPAYMENT, QStringLiteral("APPROVED")));
    } catch (const std::exception &e) {
        payFailure = QString::fromUtf8(e.what());
    }
    rig.ui.closeDialog(QStringLiteral("EftposPaymentConfirmDialog"));
    QVERIFY2(rig.waitForPayHandlers(1),
             qPrintable(QStringLiteral("the approved payment ended in: ") + payFailure));

    // Charged once.
    QCOMPARE(rig.spi.purchases.size(), 1);
    // The paid order is shown and kept, once, with one successful transaction.
    const RouteInfo *top = rig.ui.navigator().top();
    QVERIFY(top);
    QVERIFY2(top->name == CartState::kOrderCompleteRoute,
             qPrintable(
                 QStringLiteral("on %1 after an approved payment; failure: %2").arg(top->name, payFailure)));
    const Order shown = top->arguments.value<OrderCompleteArguments>().order;
    const std::optional<Order> stored = rig.db.getOrderById(shown.uuid);
    QVERIFY(stored);
    QCOMPARE(stored->paymentStatus, PaymentStatus::PAID);
    const QList<Transaction> txs = rig.transactions(shown.uuid);
    QCOMPARE(txs.size(), 1);
    QCOMPARE(txs.first().status, std::optional(TransactionStatus::SUCCEEDED));
    // Printed once.
    QCOMPARE(rig.printLog->printed.size(), 3);
    // The backend learns of the payment: a callback went through, or the payment waits in the queue.
    const qsizetype callbacks = rig.requests("PUT", kCallback).size();
    const bool answered = !(step == Step::Callback) || callbacks >= 2;
    QStringList queued;
    for (const SyncJobDB &job : rig.db.getPendingSyncJobs())
        queued << EnumText<SyncJobType>::name(job.type) + u'/' + EnumText<SyncJobAction>::name(job.action);
    QVERIFY2(answered || !queued.isEmpty(),
             qPrintable(QStringLiteral("the approved payment reached the backend nowhere: %1 callback(s), "
                                       "queue: %2")
                            .arg(callbacks)
                            .arg(queued.join(u", "))));
}

QTEST_GUILESS_MAIN(TestBackendFaults)
#include "tst_backendfaults.moc"
