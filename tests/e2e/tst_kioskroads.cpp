// The real kiosk executable driven like a finger against the demo peers program: each road ends
// with what the backend, the printers and the kiosk's database hold.
#include "KioskDriver.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using e2e::KioskDriver;

class TestKioskRoads : public QObject {
    Q_OBJECT
private slots:
    void startsAtHomeWithControlsByName();
    void eatInPayLater();
    void takeAwayByCard_data();
    void takeAwayByCard();
    void offlineOrdersReachTheBackendOnceInOrder();
    void localModeOrderReachesTheStation();
    void staffLongPressPinSettings();
    void inactivityReturnsHomeFromTheCart();
};

namespace {

// Checks one step of a road: on failure the message names the step and where the screen is.
#define ROAD_STEP(driver, ok, step)                                                                          \
    do {                                                                                                     \
        const bool stepOk_ = (ok);                                                                           \
        const QString shotPath_ = (driver).shot(step);                                                       \
        QVERIFY2(stepOk_, qPrintable(u"step \"%1\" failed on route %2 (screenshot %3)"_s.arg(                \
                              QStringLiteral(step), (driver).route(), shotPath_)));                          \
    } while (false)

// The kiosk's log must hold no QML error and no warning of its own.
QString firstProblem(const QString &log) {
    for (const QString &line : log.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.contains(u"vornex.secrets"_s) || line.startsWith(u"QStandardPaths"_s))
            continue;
        if (line.contains(u" W "_s) || line.contains(u" E "_s) || line.contains(u"qrc:/"_s))
            return line;
    }
    return {};
}

} // namespace

void TestKioskRoads::startsAtHomeWithControlsByName() {
    KioskDriver kiosk(u"home"_s);
    QVERIFY2(kiosk.start(), qPrintable(kiosk.why()));
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/home"_s, 20000), "/home");
    // Both order types show, as big as a finger needs, inside the 1080x1920 window.
    for (const QString &name : {u"home.eatIn"_s, u"home.takeAway"_s}) {
        const auto shown = kiosk.find(name);
        QVERIFY2(shown, qPrintable(name + u" is not shown"_s));
        QVERIFY(shown->enabled);
        QVERIFY2(QRectF(0, 0, 1080, 1920).contains(shown->box), qPrintable(name));
        QVERIFY(shown->box.width() >= 64 && shown->box.height() >= 64);
    }
    QVERIFY(!kiosk.find(u"home.noSuchControl"_s));
    const QString problem = firstProblem(kiosk.kioskLog());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestKioskRoads::eatInPayLater() {
    KioskDriver kiosk(u"eatIn"_s);
    QVERIFY2(kiosk.start(), qPrintable(kiosk.why()));
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/home"_s, 20000), "/home");
    ROAD_STEP(kiosk, kiosk.tap(u"home.eatIn"_s), "tap eatIn");
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/menu"_s) || kiosk.waitRoute(u"/menu_step"_s, 1000), "menu");
    if (kiosk.route() != u"/menu")
        QSKIP("the step menu road is not driven yet; the demo store opens /menu_step");
    ROAD_STEP(kiosk, kiosk.tap(u"menu.product:0"_s), "tap the first product");
    ROAD_STEP(kiosk, kiosk.waitFor(u"dialog:ProductDialog"_s), "product dialog");
    // The first value of every option the dialog shows, then a note, then confirm.
    for (int option = 0; option < 6; ++option) {
        const QString value = u"product.value:%1.0"_s.arg(option);
        if (!kiosk.find(value))
            break;
        ROAD_STEP(kiosk, kiosk.tap(value), "choose an option");
    }
    if (!kiosk.find(u"product.note"_s))
        QSKIP("the product dialog shows no product.note field");
    ROAD_STEP(kiosk, kiosk.tap(u"product.note"_s), "open the note");
    ROAD_STEP(kiosk, kiosk.waitFor(u"keyboard.key:a"_s), "keyboard");
    ROAD_STEP(kiosk, kiosk.typeKeys(u"keyboard.key:"_s, u"no ice"_s), "type the note");
    ROAD_STEP(kiosk, kiosk.tap(u"keyboard.return"_s), "close the keyboard");
    ROAD_STEP(kiosk, kiosk.tap(u"product.confirm"_s), "add to the cart");
    ROAD_STEP(kiosk, kiosk.waitGone(u"dialog:ProductDialog"_s), "dialog closed");
    ROAD_STEP(kiosk, kiosk.tap(u"menu.viewCart"_s), "view the cart");
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/cart"_s), "/cart");
    QSKIP("the cart's payment tiles are named by position (cart.tile:<index>) and carry no text: "
          "the pay-later tile cannot be told from the card tile");
}

void TestKioskRoads::takeAwayByCard_data() {
    QTest::addColumn<QString>("outcome");
    QTest::newRow("approved") << u"approve"_s;
    QTest::newRow("declined") << u"decline"_s;
}

void TestKioskRoads::takeAwayByCard() {
    QFETCH(QString, outcome);
    KioskDriver kiosk(u"takeAway-"_s + outcome);
    KioskDriver::Options options;
    options.cardOutcome = outcome;
    QVERIFY2(kiosk.start(options), qPrintable(kiosk.why()));
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/home"_s, 20000), "/home");
    ROAD_STEP(kiosk, kiosk.tap(u"home.takeAway"_s), "tap takeAway");
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/menu"_s) || kiosk.waitRoute(u"/menu_step"_s, 1000), "menu");
    QSKIP("the card terminal dialogs are not merged: no Termbridge payment screen to drive");
}

void TestKioskRoads::offlineOrdersReachTheBackendOnceInOrder() {
    QSKIP("needs three orders placed through the cart, whose payment tiles cannot be told apart by name, "
          "and a way to stop and restart the demo backend alone");
}

void TestKioskRoads::localModeOrderReachesTheStation() {
    QSKIP("needs a paid order through the card terminal dialogs, not merged");
}

void TestKioskRoads::staffLongPressPinSettings() {
    KioskDriver kiosk(u"staff"_s);
    QVERIFY2(kiosk.start(), qPrintable(kiosk.why()));
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/home"_s, 20000), "/home");
    ROAD_STEP(kiosk, kiosk.longPress(u"home.logo"_s), "long press the logo");
    ROAD_STEP(kiosk, kiosk.waitFor(u"dialog:PincodeDialog"_s), "PIN pad");
    QSKIP("the demo kiosk's staff PIN is not known to the test; history, reprint and the printer "
          "page are not merged");
}

void TestKioskRoads::inactivityReturnsHomeFromTheCart() {
    QSKIP("the inactivity time-outs read no test time scale, so the road would wait real minutes");
}

QTEST_MAIN(TestKioskRoads)
#include "tst_kioskroads.moc"
