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
    void eatInWithOptionsAndNote();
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
        if (!stepOk_)                                                                                        \
            QFAIL(qPrintable(                                                                                \
                u"step \"%1\" failed on route %2 (screenshot %3); shown: %4; kiosk log: %5"_s.arg(           \
                    QStringLiteral(step), (driver).route(), shotPath_, (driver).names().join(u", "_s),       \
                    (driver).kioskLog().right(1500))));                                                      \
    } while (false)

// Compares one fact of a road; the message names it with both values.
#define ROAD_COMPARE(what, actual, expected)                                                                 \
    do {                                                                                                     \
        const auto actual_ = (actual);                                                                       \
        const auto expected_ = (expected);                                                                   \
        if (!(actual_ == expected_))                                                                         \
            QFAIL(qPrintable(u"%1: expected %2, got %3"_s.arg(                                               \
                QStringLiteral(what), QVariant(expected_).toString(), QVariant(actual_).toString())));       \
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

// Eat In: Wonton Noodle Soup with its required noodles (hand-pulled, +$1.50) and the note "no ice",
// $18.40, through the cart to the QR tile, which places the order (the demo store offers no
// pay-later tile). A caller checks QTest::currentTestFailed() afterwards.
namespace {
void orderWontonSoup(KioskDriver &kiosk) {
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/home"_s, 20000) && kiosk.waitFor(u"home.eatIn"_s, 20000), "/home");
    ROAD_STEP(kiosk, kiosk.tap(u"home.eatIn"_s), "tap eatIn");
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/menu"_s), "/menu");
    // The rail in the menu's order: Lunch Specials, then Noodles.
    const QStringList rail = kiosk.names(u"menu.category:"_s);
    QVERIFY2(rail.size() == 6, qPrintable(u"menu rail: "_s + rail.join(u", "_s)));
    ROAD_STEP(kiosk, kiosk.tap(rail[1]), "tap Noodles");
    ROAD_STEP(kiosk, kiosk.tap(u"menu.product:be917f7f-34a0-5640-8e94-ebc1b1041531"_s),
              "tap Wonton Noodle Soup");
    ROAD_STEP(kiosk, kiosk.waitFor(u"dialog:ProductDialog"_s), "product dialog");
    ROAD_STEP(kiosk, kiosk.tap(u"product.value:0.2"_s), "choose hand-pulled noodles");
    ROAD_STEP(kiosk, kiosk.tap(u"product.note"_s), "open the note");
    ROAD_STEP(kiosk, kiosk.waitFor(u"keyboard.key:a"_s), "keyboard");
    ROAD_STEP(kiosk, kiosk.typeKeys(u"keyboard.key:"_s, u"no ice"_s), "type the note");
    ROAD_STEP(kiosk, kiosk.tap(u"textEditing.close"_s), "close the keyboard");
    ROAD_STEP(kiosk, kiosk.waitGone(u"dialog:TextEditingDialog"_s), "note kept");
    ROAD_COMPARE("product button", kiosk.textOf(u"product.confirm"_s), u"($18.4) ADD"_s);
    ROAD_STEP(kiosk, kiosk.tap(u"product.confirm"_s), "add to the cart");
    ROAD_STEP(kiosk, kiosk.waitGone(u"dialog:ProductDialog"_s), "dialog closed");
    ROAD_STEP(kiosk, kiosk.tap(u"menu.viewCart"_s), "view the cart");
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/cart"_s), "/cart");
    ROAD_STEP(kiosk, kiosk.tap(u"cart.tile:CHINAPAY"_s), "QR tile");
}
} // namespace

void TestKioskRoads::startsAtHomeWithControlsByName() {
    KioskDriver kiosk(u"home"_s);
    QVERIFY2(kiosk.start(), qPrintable(kiosk.why()));
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/home"_s, 20000) && kiosk.waitFor(u"home.eatIn"_s, 20000), "/home");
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

void TestKioskRoads::eatInWithOptionsAndNote() {
    KioskDriver kiosk(u"eatIn"_s);
    QVERIFY2(kiosk.start(), qPrintable(kiosk.why()));
    orderWontonSoup(kiosk);
    if (QTest::currentTestFailed())
        return;
    QJsonArray orders;
    QVERIFY(QTest::qWaitFor([&] { return !(orders = kiosk.backendOrders()).isEmpty(); }, 8000));
    ROAD_COMPARE("orders at the backend", orders.size(), 1);
    const QJsonObject order = orders.first().toObject();
    ROAD_COMPARE("order type", order[u"type"].toString(), u"DINEIN"_s);
    ROAD_COMPARE("order total (cents)", order[u"amount"].toInteger(), 1840);
    const QJsonArray items = order[u"items"].toArray();
    ROAD_COMPARE("order lines", items.size(), 1);
    const QJsonObject line = items.first().toObject();
    ROAD_COMPARE("line product", line[u"product"][u"name"].toString(), u"Wonton Noodle Soup"_s);
    ROAD_COMPARE("line note", line[u"note"].toString(), u"no ice"_s);
    const QJsonArray options = line[u"options"].toArray();
    ROAD_COMPARE("line options", options.size(), 1);
    ROAD_COMPARE("chosen noodles", options.first()[u"selections"][0][u"name"].toString(),
                 u"Hand-pulled noodles"_s);
    // The kiosk's own row of it.
    const auto rows = kiosk.databaseRows(u"SELECT uuid, type, amount FROM orders"_s);
    QVERIFY2(rows.size() == 1, qPrintable(kiosk.why() + u" orders rows: "_s + QString::number(rows.size())));
    ROAD_COMPARE("database order uuid", rows.first().value(u"uuid"_s), order[u"uuid"].toString());
    ROAD_COMPARE("database order total", rows.first().value(u"amount"_s), u"1840"_s);
    if (!kiosk.waitFor(u"dialog:QrCodePayDialog"_s, 3000))
        QSKIP("the QR payment dialog (QrCodePayDialog) is not merged: the road stops at the placed, unpaid "
              "order; pay later is not offered by the demo store's tiles");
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
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/home"_s, 20000) && kiosk.waitFor(u"home.takeAway"_s, 20000), "/home");
    ROAD_STEP(kiosk, kiosk.tap(u"home.takeAway"_s), "tap takeAway");
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/menu"_s), "/menu");
    const QStringList rail = kiosk.names(u"menu.category:"_s);
    QVERIFY2(rail.size() == 6, qPrintable(u"menu rail: "_s + rail.join(u", "_s)));
    ROAD_STEP(kiosk, kiosk.tap(rail[1]), "tap Noodles");
    // Zha Jiang Noodles, $15.90, no options: straight into the cart.
    ROAD_STEP(kiosk, kiosk.tap(u"menu.product:1ebef64c-542f-559a-a2aa-b7bd71a0aa69"_s),
              "tap Zha Jiang Noodles");
    if (kiosk.waitFor(u"dialog:ProductDialog"_s, 1500))
        ROAD_STEP(kiosk, kiosk.tap(u"product.confirm"_s), "add to the cart");
    ROAD_STEP(kiosk, kiosk.waitGone(u"dialog:ProductDialog"_s), "dialog closed");
    ROAD_STEP(kiosk, kiosk.tap(u"menu.viewCart"_s), "view the cart");
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/cart"_s), "/cart");
    // The name fields have no on-screen keyboard: a hardware keyboard types into them.
    const bool askedNames = kiosk.find(u"cart.firstName"_s).has_value();
    if (askedNames) {
        ROAD_STEP(kiosk, kiosk.tap(u"cart.firstName"_s) && kiosk.typeHardware(u"Mei"_s), "first name");
        ROAD_STEP(kiosk, kiosk.tap(u"cart.lastName"_s) && kiosk.typeHardware(u"Chen"_s), "last name");
    }
    ROAD_STEP(kiosk, kiosk.tap(u"cart.tile:ASSEMBLYPAYMENT"_s), "card tile");
    QJsonArray orders;
    QVERIFY(QTest::qWaitFor([&] { return !(orders = kiosk.backendOrders()).isEmpty(); }, 8000));
    ROAD_COMPARE("orders at the backend", orders.size(), 1);
    const QJsonObject order = orders.first().toObject();
    ROAD_COMPARE("order type", order[u"type"].toString(), u"TAKEAWAY"_s);
    if (askedNames) {
        ROAD_COMPARE("first name", order[u"firstname"].toString(), u"Mei"_s);
        ROAD_COMPARE("last name", order[u"lastname"].toString(), u"Chen"_s);
    }
    ROAD_COMPARE("order total (cents)", order[u"amount"].toInteger(), 1590);
    if (!askedNames)
        qInfo("the demo store's cart asks no names for take-away");
    QSKIP("the card terminal dialogs are not merged and the seeded kiosk is not paired with the demo "
          "terminal (the kiosk logs \"Card terminal status 0 ready false\"): no card payment to drive");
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
    KioskDriver::Options options;
    options.printersOn9100 = true;
    QVERIFY2(kiosk.start(options), qPrintable(kiosk.why()));
    // An order first, for the history to show and reprint.
    orderWontonSoup(kiosk);
    if (QTest::currentTestFailed())
        return;
    QJsonArray orders;
    QVERIFY(QTest::qWaitFor([&] { return !(orders = kiosk.backendOrders()).isEmpty(); }, 8000));
    const QString orderUuid = orders.first()[u"uuid"].toString();
    // The order waits on its wallet code; staff leave it unpaid.
    if (QTest::qWaitFor([&] { return bool(kiosk.find(u"dialog:QrCodePayDialog"_s)); }, 3000)) {
        ROAD_STEP(kiosk, kiosk.tap(u"qrCodePay.cancel"_s), "leave the wallet code");
        ROAD_STEP(kiosk, kiosk.waitGone(u"dialog:QrCodePayDialog"_s), "wallet code closed");
    }
    ROAD_STEP(kiosk, kiosk.tap(u"cart.addMore"_s), "back to the menu");
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/menu"_s), "/menu");

    // With the store open, staff come in through the menu's logo, held down. No PIN yet: the hold
    // opens the settings straight away.
    ROAD_STEP(kiosk, kiosk.holdUntil(u"menu.logo"_s, [&] { return kiosk.route() == u"/setting"; }),
              "hold the logo");
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/setting"_s), "/setting");
    // A settings change: a staff PIN, kept only in protected form.
    ROAD_STEP(kiosk, kiosk.tap(u"setting.entry.pincode"_s), "tap the PIN entry");
    ROAD_STEP(kiosk, kiosk.waitFor(u"dialog:PincodeDialog"_s), "PIN pad to set");
    ROAD_STEP(kiosk, kiosk.typeKeys(u"pin.key:"_s, u"2580"_s), "type the new PIN");
    if (kiosk.find(u"pin.ok"_s))
        ROAD_STEP(kiosk, kiosk.tap(u"pin.ok"_s), "confirm the new PIN");
    ROAD_STEP(kiosk, kiosk.waitGone(u"dialog:PincodeDialog"_s), "PIN set");
    const QString preferences = kiosk.appFile(u"preferences.json"_s);
    QVERIFY2(!preferences.isEmpty(), "the kiosk's preferences file is missing");
    QVERIFY2(!preferences.contains(u"2580"_s), "the staff PIN is stored in clear");

    // Back in the menu, the hold now asks for the PIN: a wrong one is refused, the right one opens.
    ROAD_STEP(kiosk, kiosk.tap(u"setting.back"_s), "leave the settings");
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/menu"_s), "/menu again");
    ROAD_STEP(
        kiosk,
        kiosk.holdUntil(u"menu.logo"_s, [&] { return kiosk.find(u"dialog:PincodeDialog"_s).has_value(); }),
        "hold the logo again");
    ROAD_STEP(kiosk, kiosk.typeKeys(u"pin.key:"_s, u"1111"_s), "type a wrong PIN");
    if (kiosk.find(u"pin.ok"_s))
        ROAD_STEP(kiosk, kiosk.tap(u"pin.ok"_s), "confirm the wrong PIN");
    ROAD_STEP(kiosk, kiosk.waitFor(u"pin.invalid"_s), "wrong PIN shown");
    ROAD_COMPARE("route after a wrong PIN", kiosk.route(), u"/menu"_s);
    for (int i = 0; i < 4 && kiosk.find(u"pin.delete"_s); ++i)
        QVERIFY(kiosk.tap(u"pin.delete"_s));
    ROAD_STEP(kiosk, kiosk.typeKeys(u"pin.key:"_s, u"2580"_s), "type the right PIN");
    if (kiosk.find(u"pin.ok"_s))
        ROAD_STEP(kiosk, kiosk.tap(u"pin.ok"_s), "confirm the right PIN");
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/setting"_s), "/setting through the PIN");

    // The printer page's test print reaches the receipt printer.
    ROAD_STEP(kiosk, kiosk.tap(u"setting.entry.printing"_s), "tap printing");
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/printing"_s), "/printing");
    const qsizetype receiptsBefore = kiosk.printed(u"receipt"_s).size();
    ROAD_STEP(kiosk, kiosk.tap(u"printing.test:0"_s), "test print");
    QVERIFY2(QTest::qWaitFor([&] { return kiosk.printed(u"receipt"_s).size() > receiptsBefore; }, 8000),
             qPrintable(u"no test page reached the receipt printer; kiosk log: "_s +
                        kiosk.kioskLog().right(1500)));
    ROAD_STEP(kiosk, kiosk.tap(u"printing.back"_s), "leave printing");
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/setting"_s), "/setting after printing");

    // The history shows the order; a reprint sends its receipt again.
    ROAD_STEP(kiosk, kiosk.tap(u"setting.entry.history"_s), "tap history");
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/history"_s), "/history");
    ROAD_STEP(kiosk, kiosk.tap(u"history.order:"_s + orderUuid), "open the order");
    ROAD_STEP(kiosk, kiosk.waitFor(u"orderCard.reprint"_s), "order card");
    ROAD_COMPARE("history card total", kiosk.textOf(u"orderCard.total"_s), u"Total: $18.4"_s);
    const QStringList before = kiosk.printed(u"receipt"_s);
    ROAD_STEP(kiosk, kiosk.tap(u"orderCard.reprint"_s), "reprint");
    QVERIFY2(QTest::qWaitFor([&] { return kiosk.printed(u"receipt"_s).size() > before.size(); }, 8000),
             "the reprint reached no printer");
    const QString receipt = kiosk.printed(u"receipt"_s).constLast();
    QVERIFY2(receipt.contains(u"Wonton Noodle Soup"_s),
             qPrintable(u"reprinted receipt lacks the product:\n"_s + receipt));
    QVERIFY2(receipt.contains(u"18.40"_s),
             qPrintable(u"reprinted receipt total: expected 18.40 in\n"_s + receipt));
}

void TestKioskRoads::inactivityReturnsHomeFromTheCart() {
    QSKIP("the inactivity count (TimeoutRouteObserver, 120 ticks) takes an injectable tick, but the root "
          "builds it with the 1 s default and offers no way to pass a scaled one: the road would wait "
          "two real minutes");
}

QTEST_GUILESS_MAIN(TestKioskRoads)
#include "tst_kioskroads.moc"
