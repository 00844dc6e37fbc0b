// The real kiosk paying by Windcave and by a QR wallet against the demo peers program: the order
// ends paid at the backend and on the order-completed page.
#include "KioskDriver.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using e2e::KioskDriver;

namespace {

// Take Away, Zha Jiang Noodles ($15.90, no options), to the cart.
void fillCart(KioskDriver &kiosk) {
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/home"_s, 20000) && kiosk.waitFor(u"home.takeAway"_s, 20000), "/home");
    takeAwayNoodlesToCart(kiosk);
    if (QTest::currentTestFailed())
        return;
    if (kiosk.find(u"cart.firstName"_s)) {
        ROAD_STEP(kiosk, kiosk.tap(u"cart.firstName"_s) && kiosk.typeHardware(u"Mei"_s), "first name");
        ROAD_STEP(kiosk, kiosk.tap(u"cart.lastName"_s) && kiosk.typeHardware(u"Chen"_s), "last name");
    }
}

// The one order at the backend, once it is paid.
QJsonObject paidOrder(KioskDriver &kiosk) {
    QJsonObject order;
    const bool paid = QTest::qWaitFor(
        [&] {
            const QJsonArray orders = kiosk.backendOrders();
            if (orders.size() != 1)
                return false;
            order = orders.first().toObject();
            return order[u"paymentStatus"].toString() == u"PAID"_s;
        },
        10000);
    return paid ? order : QJsonObject();
}

} // namespace

class TestWalletRoads : public QObject {
    Q_OBJECT
private slots:
    // Windcave: the station's display while the backend follows it, then the order completes and
    // the station's receipt prints once.
    void windcavePaysTheOrder() {
        KioskDriver kiosk(u"windcave"_s);
        KioskDriver::Options options;
        options.windcaveStation = u"DEMO-STATION-1"_s;
        options.printersOn9100 = true;
        QVERIFY2(kiosk.start(options), qPrintable(kiosk.why()));
        fillCart(kiosk);
        if (QTest::currentTestFailed())
            return;
        // Paired with Windcave, the card tile pays by Windcave.
        ROAD_STEP(kiosk, kiosk.tap(kiosk.names(u"cart.tile:"_s).value(0)), "Windcave tile");
        ROAD_STEP(kiosk, kiosk.waitFor(u"dialog:WindcavePaymentDialog"_s, 10000), "Windcave dialog");
        ROAD_STEP(kiosk, kiosk.waitFor(u"windcaveResponse.b2"_s, 10000), "station display with CANCEL");
        ROAD_STEP(kiosk, kiosk.waitRoute(u"/order_complete"_s, 30000), "/order_complete");
        const QJsonObject order = paidOrder(kiosk);
        QCOMPARE(order[u"paymentStatus"].toString(), u"PAID"_s);
        QCOMPARE(order[u"amount"].toInteger(), 1590);
        QVERIFY(QTest::qWaitFor([&] { return !kiosk.printed(u"receipt"_s).isEmpty(); }, 10000));
        const QStringList receipts = kiosk.printed(u"receipt"_s).filter(u"PURCHASE"_s);
        QCOMPARE(receipts.size(), 1);
    }

    // A QR wallet paid at the wallet itself (the kiosk made the payment there): the code shows, the
    // wallet answers pending twice and then paid, and the order completes.
    void walletPaysTheOrder_data() {
        QTest::addColumn<int>("tile"); // its place among the payment tiles
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("code");
        QTest::newRow("huepay") << 1 << u"dialog:HuepayQrCodePayDialog"_s << u"huepayQrCodePay.qr"_s;
        QTest::newRow("pyng") << 2 << u"dialog:PyngQrCodePayDialog"_s << u"pyngQrCodePay.image"_s;
    }
    void walletPaysTheOrder() {
        QFETCH(int, tile);
        QFETCH(QString, dialog);
        QFETCH(QString, code);
        KioskDriver kiosk(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY2(kiosk.start(), qPrintable(kiosk.why()));
        fillCart(kiosk);
        if (QTest::currentTestFailed())
            return;
        ROAD_STEP(kiosk, kiosk.tap(kiosk.names(u"cart.tile:"_s).value(tile)), "wallet tile");
        ROAD_STEP(kiosk, kiosk.waitFor(dialog, 10000), "wallet dialog");
        ROAD_STEP(kiosk, kiosk.waitFor(code), "QR code shown");
        ROAD_STEP(kiosk, kiosk.waitRoute(u"/order_complete"_s, 30000), "/order_complete");
        const QJsonObject order = paidOrder(kiosk);
        QCOMPARE(order[u"paymentStatus"].toString(), u"PAID"_s);
    }
};

QTEST_MAIN(TestWalletRoads)
#include "tst_walletroads.moc"
