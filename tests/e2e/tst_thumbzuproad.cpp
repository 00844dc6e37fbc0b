// The real kiosk with a Thumbzup card terminal, the demo peers' TLS terminal: the start-up pairs
// it, a take-away order is paid by card, and a declined card leaves the order unpaid until the
// staff close the failed view.
#include "KioskDriver.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using e2e::KioskDriver;

namespace {

// The orders table keeps the payment status by its index: UNPAID 0 ... PAID 3.
const QString kPaid = u"3"_s;

QString paymentStatus(KioskDriver &kiosk) {
    const auto rows = kiosk.databaseRows(u"SELECT payment_status FROM orders"_s);
    return rows.size() == 1 ? rows.first().value(u"payment_status"_s) : u"(%1 orders)"_s.arg(rows.size());
}

} // namespace

class TestThumbzupRoad : public QObject {
    Q_OBJECT
private slots:
    void takeAwayByThumbzupCard_data();
    void takeAwayByThumbzupCard();
};

void TestThumbzupRoad::takeAwayByThumbzupCard_data() {
    QTest::addColumn<QString>("outcome");
    QTest::newRow("approved") << u"approve"_s;
    QTest::newRow("declined") << u"decline"_s;
}

void TestThumbzupRoad::takeAwayByThumbzupCard() {
    QFETCH(QString, outcome);
    KioskDriver kiosk(u"thumbzup-"_s + outcome);
    KioskDriver::Options options;
    options.cardOutcome = outcome;
    options.cardDelayMs = 800;
    options.extraPeerArguments = {u"--card-provider"_s, u"THUMBZUP"_s};
    QVERIFY2(kiosk.start(options), qPrintable(kiosk.why()));
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/home"_s, 20000) && kiosk.waitFor(u"home.takeAway"_s, 20000), "/home");
    takeAwayNoodlesToCart(kiosk);
    if (QTest::currentTestFailed())
        return;
    if (kiosk.find(u"cart.firstName"_s)) {
        ROAD_STEP(kiosk, kiosk.tap(u"cart.firstName"_s) && kiosk.typeHardware(u"Mei"_s), "first name");
        ROAD_STEP(kiosk, kiosk.tap(u"cart.lastName"_s) && kiosk.typeHardware(u"Chen"_s), "last name");
    }
    // The start-up paired the terminal a second after the home screen; the card tile starts the sale.
    ROAD_STEP(kiosk, kiosk.tap(kiosk.names(u"cart.tile:"_s).value(0)), "card tile");
    ROAD_STEP(kiosk, kiosk.waitFor(u"dialog:EftposPaymentConfirmDialog"_s, 10000), "card dialog");
    if (outcome == u"approve"_s) {
        ROAD_STEP(kiosk, kiosk.waitRoute(u"/order_complete"_s, 15000), "/order_complete");
        QCOMPARE(paymentStatus(kiosk), kPaid);
        const QJsonArray orders = kiosk.backendOrders();
        QCOMPARE(orders.size(), 1);
        QCOMPARE(orders.first().toObject().value(u"amount"_s).toInteger(), 1590);
    } else {
        ROAD_STEP(kiosk, kiosk.waitFor(u"eftposPaymentConfirm.view:TxFaild"_s, 10000), "declined");
        QVERIFY(paymentStatus(kiosk) != kPaid);
        ROAD_STEP(kiosk, kiosk.tap(u"eftposPaymentConfirm.close"_s), "close the failed view");
        ROAD_STEP(kiosk, kiosk.waitRoute(u"/order_failed"_s, 10000), "/order_failed");
        QVERIFY(paymentStatus(kiosk) != kPaid);
    }
}

QTEST_GUILESS_MAIN(TestThumbzupRoad)
#include "tst_thumbzuproad.moc"
