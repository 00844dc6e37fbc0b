// The real kiosk executable paying by ANZ: the runner registers the simulated TIM API terminal
// because the installation config asks for it, the kiosk pairs with it at start-up, and a take-away
// order paid on the card tile ends on "/order_complete" with the cardholder's slip printed.
#include "KioskDriver.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using e2e::KioskDriver;

namespace {} // namespace

class TestAnzRoad : public QObject {
    Q_OBJECT
private slots:
    void takeAwayPaidByAnz();
};

void TestAnzRoad::takeAwayPaidByAnz() {
    KioskDriver kiosk(u"anz"_s);
    KioskDriver::Options options;
    options.anzSimulator = u"pairing=ok,purchase=approved,delayMs=300,surcharge=20"_s;
    options.printersOn9100 = true;
    QVERIFY2(kiosk.start(options), qPrintable(kiosk.why()));
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/home"_s, 20000), "/home");
    // The start-up pairing shows its progress until staff close it.
    ROAD_STEP(kiosk, kiosk.waitFor(u"anzConnect.status:activated"_s, 20000), "paired at start-up");
    ROAD_STEP(kiosk, kiosk.tap(u"anzConnect.close"_s), "close the pairing progress");
    ROAD_STEP(kiosk, kiosk.waitGone(u"dialog:AnzConnectUI"_s), "pairing progress closed");
    ROAD_STEP(kiosk, kiosk.waitFor(u"home.takeAway"_s, 20000), "home");
    takeAwayNoodlesToCart(kiosk);
    if (QTest::currentTestFailed())
        return;
    if (kiosk.find(u"cart.firstName"_s)) {
        ROAD_STEP(kiosk, kiosk.tap(u"cart.firstName"_s) && kiosk.typeHardware(u"Mei"_s), "first name");
        ROAD_STEP(kiosk, kiosk.tap(u"cart.lastName"_s) && kiosk.typeHardware(u"Chen"_s), "last name");
    }
    // Tiles are named by their method; the card tile's (ANZPOS or ASSEMBLYPAYMENT) sorts first.
    ROAD_STEP(kiosk, kiosk.tap(kiosk.names(u"cart.tile:"_s).value(0)), "card tile");
    ROAD_STEP(kiosk, kiosk.waitFor(u"dialog:AnzTransactionDialog"_s, 15000), "ANZ charge dialog");
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/order_complete"_s, 20000), "/order_complete");
    const QJsonArray orders = kiosk.backendOrders();
    QCOMPARE(orders.size(), 1);
    QCOMPARE(orders.first().toObject()[u"amount"].toInteger(), 1590);
    QStringList slips;
    QVERIFY(QTest::qWaitFor([&] { return !(slips = kiosk.printed(u"receipt"_s)).isEmpty(); }, 8000));
    QVERIFY2(slips.join(u'\n').contains(u"CARDHOLDER COPY"_s), qPrintable(slips.join(u"\n---\n"_s)));
    QVERIFY(!slips.join(u'\n').contains(u"MERCHANT COPY"_s));
    // Neither QML nor the terminal's side complained on the way.
    for (const QString &line : kiosk.kioskLog().split(u'\n', Qt::SkipEmptyParts)) {
        const bool terminalSide = line.contains(u"vornex.anz"_s) || line.contains(u"vornex.payspi"_s);
        QVERIFY2(!line.contains(u"qrc:/"_s) && !(terminalSide && line.contains(u" W "_s)), qPrintable(line));
    }
}

QTEST_MAIN(TestAnzRoad)
#include "tst_anzroad.moc"
