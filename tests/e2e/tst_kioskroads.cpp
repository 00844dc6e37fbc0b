// The real kiosk executable driven like a finger against the demo peers program: each road ends
// with what the backend, the printers and the kiosk's database hold.
#include "KioskDriver.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using e2e::KioskDriver;

// The roads start a kiosk under a name of their own, move through it by tapping named controls,
// and wait for a route, a dialog or a control before going on. What they expect is then compared
// with the backend's orders, the printed pages and the kiosk's rows. A failing check returns only
// from the function it stands in, so after a shared helper a road has to ask whether the test has
// already failed. Card roads also need one fixed terminal port and are skipped when it is taken.
class TestKioskRoads : public QObject {
    Q_OBJECT
private slots:
    void startsAtHomeWithControlsByName();
    void eatInWithOptionsAndNote();
    // QtTest finds the rows by name, the slot's name followed by _data, so the two must be renamed
    // together.
    void takeAwayByCard_data();
    void takeAwayByCard();
    void qrWalletPaidByPolling();
    void windcaveAndLinklyCloud_data();
    void windcaveAndLinklyCloud();
    void staffLongPressPinSettings();
    void staffAddNetworkPrinterByAddress();
    void inactivityReturnsHomeFromTheCart();
};

namespace {

// Products of the demo menu (tools/demo/data/restaurant.json).
const QString kWontonSoup = u"be917f7f-34a0-5640-8e94-ebc1b1041531"_s;
// The id must match the demo menu, because the product's control is looked up by it.
const QString kZhaJiang = u"1ebef64c-542f-559a-a2aa-b7bd71a0aa69"_s;

// Compares one fact of a road; the message names it with both values.
#define ROAD_COMPARE(what, actual, expected)                                                                 \
    do {                                                                                                     \
        const auto actual_ = (actual);                                                                       \
        const auto expected_ = (expected);                                                                   \
        if (!(actual_ == expected_))                                                                         \
            QFAIL(qPrintable(u"%1: expected %2, got %3"_s.arg(                                               \
                QStringLiteral(what), QVariant(expected_).toString(), QVariant(actual_).toString())));       \
    } while (false)

// Checks the end of a road; the message names every fact that differs.
#define ROAD_CHECK(driver, check)                                                                            \
    do {                                                                                                     \
        const QStringList differences_ = (check).differences((driver).evidence());                           \
        if (!differences_.isEmpty())                                                                         \
            QFAIL(qPrintable(u"the road ended wrong: "_s + differences_.join(u"; "_s)));                     \
    } while (false)

// The kiosk's log must hold no QML error and no warning of its own.
QString firstProblem(const QString &log) {
    // Returns the first offending line whole, so that the failure message can show it, or an empty
    // string when there is none.
    for (const QString &line : log.split(u'\n', Qt::SkipEmptyParts)) {
        // These lines are passed over before the level is looked at, so even a warning from
        // vornex.secrets does not count.
        if (line.contains(u"vornex.secrets"_s) || line.startsWith(u"QStandardPaths"_s))
            continue;
        // The spaces around W and E keep ordinary words with these letters from matching. A line
        // that mentions a qrc:/ path counts whatever its level.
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
// Returns right after the tap on the QR tile, when the order may still be on its way. Callers
// therefore poll the backend or wait for the wallet dialog instead of reading the result at once.
void orderWontonSoup(KioskDriver &kiosk) {
    // The long limits cover the start of the kiosk; the later steps use the driver's shorter
    // defaults.
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/home"_s, 20000) && kiosk.waitFor(u"home.eatIn"_s, 20000), "/home");
    ROAD_STEP(kiosk, kiosk.tap(u"home.eatIn"_s), "tap eatIn");
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/menu"_s), "/menu");
    // The rail in the menu's order: Lunch Specials, then Noodles.
    const QStringList rail = kiosk.names(u"menu.category:"_s);
    // Checked before rail[1] is used: a menu that is not fully loaded would otherwise lead to a
    // wrong category or an index out of range.
    QVERIFY2(rail.size() == 6, qPrintable(u"menu rail: "_s + rail.join(u", "_s)));
    ROAD_STEP(kiosk, kiosk.tap(rail[1]), "tap Noodles");
    ROAD_STEP(kiosk, kiosk.tap(KioskDriver::menuProduct(kWontonSoup)), "tap Wonton Noodle Soup");
    ROAD_STEP(kiosk, kiosk.waitFor(u"dialog:ProductDialog"_s), "product dialog");
    ROAD_STEP(kiosk, kiosk.tap(u"product.value:0.2"_s), "choose hand-pulled noodles");
    ROAD_STEP(kiosk, kiosk.tap(u"product.note"_s), "open the note");
    ROAD_STEP(kiosk, kiosk.waitFor(u"keyboard.key:a"_s), "keyboard");
    ROAD_STEP(kiosk, kiosk.typeKeys(u"keyboard.key:"_s, u"no ice"_s), "type the note");
    ROAD_STEP(kiosk, kiosk.tap(u"textEditing.close"_s), "close the keyboard");
    // The keyboard dialog must be gone before the product dialog below it is read and tapped
    // again.
    ROAD_STEP(kiosk, kiosk.waitGone(u"dialog:TextEditingDialog"_s), "note kept");
    // The noodles add $1.50 to a base of $16.90, which makes 18.40, and the note adds nothing. The
    // button drops the trailing zero, so the text holds 18.4.
    ROAD_COMPARE("product button", kiosk.textOf(u"product.confirm"_s), u"($18.4) ADD"_s);
    ROAD_STEP(kiosk, kiosk.tap(u"product.confirm"_s), "add to the cart");
    ROAD_STEP(kiosk, kiosk.waitGone(u"dialog:ProductDialog"_s), "dialog closed");
    ROAD_STEP(kiosk, kiosk.tap(u"menu.viewCart"_s), "view the cart");
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/cart"_s), "/cart");
    ROAD_STEP(kiosk, kiosk.tap(KioskDriver::cartTile(u"CHINAPAY"_s)), "QR tile");
}
} // namespace

void TestKioskRoads::startsAtHomeWithControlsByName() {
    KioskDriver kiosk(u"home"_s);
    QVERIFY2(kiosk.start(), qPrintable(kiosk.why()));
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/home"_s, 20000) && kiosk.waitFor(u"home.eatIn"_s, 20000), "/home");
    // Both order types show, as big as a finger needs, inside the 1080x1920 window.
    for (const QString &name : {u"home.eatIn"_s, u"home.takeAway"_s}) {
        // One look gives a snapshot of the control; the state, position and size below all come
        // from that same moment.
        const auto shown = kiosk.find(name);
        QVERIFY2(shown, qPrintable(name + u" is not shown"_s));
        QVERIFY(shown->enabled);
        // The whole box must lie inside the window, so a button partly pushed off an edge fails
        // too.
        QVERIFY2(QRectF(0, 0, 1080, 1920).contains(shown->box), qPrintable(name));
        QVERIFY(shown->box.width() >= 64 && shown->box.height() >= 64);
    }
    // The counter-check: an unknown name must not be found, or the finds above would prove
    // nothing.
    QVERIFY(!kiosk.find(u"home.noSuchControl"_s));
    // Read last, so the log covers the start as well as the showing of the home screen.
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
    // The lambda stores each answer in orders, so the list used below is the very one that ended
    // the wait.
    QVERIFY(QTest::qWaitFor([&] { return !(orders = kiosk.backendOrders()).isEmpty(); }, 8000));
    // More than one entry would mean that a single tap on the tile placed the order twice.
    ROAD_COMPARE("orders at the backend", orders.size(), 1);
    const QJsonObject order = orders.first().toObject();
    ROAD_COMPARE("order type", order[u"type"].toString(), u"DINEIN"_s);
    // The backend holds whole cents: the $18.40 on the product button arrives as 1840.
    ROAD_COMPARE("order total (cents)", order[u"amount"].toInteger(), 1840);
    const QJsonArray items = order[u"items"].toArray();
    ROAD_COMPARE("order lines", items.size(), 1);
    const QJsonObject line = items.first().toObject();
    ROAD_COMPARE("line product", line[u"product"][u"name"].toString(), u"Wonton Noodle Soup"_s);
    ROAD_COMPARE("line note", line[u"note"].toString(), u"no ice"_s);
    const QJsonArray options = line[u"options"].toArray();
    // The count is checked before first() is called on the list. The deeper lookups need no such
    // guard, since a missing JSON key or index gives an undefined value and the comparison then
    // fails on an empty string.
    ROAD_COMPARE("line options", options.size(), 1);
    ROAD_COMPARE("chosen noodles", options.first()[u"selections"][0][u"name"].toString(),
                 u"Hand-pulled noodles"_s);
    // The kiosk's own row of it.
    const auto rows = kiosk.databaseRows(u"SELECT uuid, type, amount FROM orders"_s);
    // A query that fails also gives no single row, so the driver's own reason goes into the
    // message.
    QVERIFY2(rows.size() == 1, qPrintable(kiosk.why() + u" orders rows: "_s + QString::number(rows.size())));
    // The same uuid on both sides shows that the backend's order and the kiosk's row are one
    // order, not two that happen to look alike.
    ROAD_COMPARE("database order uuid", rows.first().value(u"uuid"_s), order[u"uuid"].toString());
    // Database values come back as text, so the total is compared with the string 1840 and not
    // with a number.
    ROAD_COMPARE("database order total", rows.first().value(u"amount"_s), u"1840"_s);
    // The facts about the placed order have been checked by now, so skipping here hides none of
    // them.
    if (!kiosk.waitFor(u"dialog:QrCodePayDialog"_s, 3000))
        QSKIP("the QR payment dialog (QrCodePayDialog) is not merged: the road stops at the placed, unpaid "
              "order; pay later is not offered by the demo store's tiles");
}

// Each value does two jobs: it is handed to the demo terminal as its card outcome, and it picks
// the branch of checks in takeAwayByCard. A new value would land in the last branch, the one for
// declined cards, unless it gets a branch of its own.
void TestKioskRoads::takeAwayByCard_data() {
    QTest::addColumn<QString>("outcome");
    QTest::newRow("approved") << u"approve"_s;
    QTest::newRow("declined") << u"decline"_s;
    QTest::newRow("terminal hangs up mid-sale") << u"hang-up"_s;
}

namespace {

// The demo store's card terminal is a local one ("LINKLY" in the settings the pairing writes), on
// the one port the kiosk dials.
void pairWithTheDemoTerminal(KioskDriver::Options &options) {
    // The port is fixed, so two card roads cannot run side by side on one machine. Callers must be
    // ready for a start that fails because the port is taken.
    options.terminalPort = 2011;
    // These go in before the kiosk starts, so it comes up already set for the terminal and no road
    // has to walk through the pairing screens.
    options.preferences.insert(u"spiType"_s, u"LINKLY"_s);
    options.preferences.insert(u"eftPosAddress"_s, u"127.0.0.1"_s);
}

// Taps the card tile until the terminal, paired a moment after the home screen, takes the sale.
bool startCardSale(KioskDriver &kiosk) {
    // Each try waits up to 1.5 seconds for the dialog and 3 for the toast, so ten tries give the
    // pairing about 45 seconds.
    for (int attempt = 0; attempt < 10; ++attempt) {
        // A tile that cannot be tapped is a fault of the screen, not a terminal that is still
        // pairing, so there is no second try.
        if (!kiosk.tap(KioskDriver::cartTile(u"ASSEMBLYPAYMENT"_s)))
            return false;
        // The dialog is the sign that the sale has started. Returning here keeps the loop from
        // tapping the tile again and starting another.
        if (kiosk.waitFor(u"dialog:EftposPaymentConfirmDialog"_s, 1500))
            return true;
        // Lets the message of the refused try disappear before the next tap. The result is ignored
        // on purpose, since the next try follows either way.
        kiosk.waitGone(u"toast"_s, 3000);
    }
    return false;
}

} // namespace

void TestKioskRoads::takeAwayByCard() {
    QFETCH(QString, outcome);
    KioskDriver kiosk(u"takeAway-"_s + outcome);
    KioskDriver::Options options;
    options.cardOutcome = outcome;
    options.printersOn9100 = true;
    pairWithTheDemoTerminal(options);
    // Only a start that fails over the terminal port is skipped, as that depends on the machine.
    // Any other reason is a real failure.
    if (!kiosk.start(options)) {
        if (kiosk.why().contains(u"2011"_s))
            QSKIP(qPrintable(u"the card terminal's port is taken on this machine: "_s + kiosk.why()));
        QFAIL(qPrintable(kiosk.why()));
    }
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/home"_s, 20000) && kiosk.waitFor(u"home.takeAway"_s, 20000), "/home");
    takeAwayNoodlesToCart(kiosk);
    if (QTest::currentTestFailed())
        return;
    // The name fields have no on-screen keyboard: a hardware keyboard types into them.
    const bool askedNames = kiosk.find(u"cart.firstName"_s).has_value();
    // Decided once, before typing, and used again below: the names are demanded from the backend
    // only if the cart had asked for them.
    if (askedNames) {
        ROAD_STEP(kiosk, kiosk.tap(u"cart.firstName"_s) && kiosk.typeHardware(u"Mei"_s), "first name");
        ROAD_STEP(kiosk, kiosk.tap(u"cart.lastName"_s) && kiosk.typeHardware(u"Chen"_s), "last name");
    }
    ROAD_STEP(kiosk, startCardSale(kiosk), "card sale at the terminal");
    QJsonArray orders;
    // The order is awaited whatever the card's outcome, because it reaches the backend in all
    // three rows, declined and cut off included.
    QVERIFY(QTest::qWaitFor([&] { return !(orders = kiosk.backendOrders()).isEmpty(); }, 8000));
    ROAD_COMPARE("orders at the backend", orders.size(), 1);
    const QJsonObject order = orders.first().toObject();
    ROAD_COMPARE("order type", order[u"type"].toString(), u"TAKEAWAY"_s);
    if (askedNames) {
        ROAD_COMPARE("first name", order[u"firstname"].toString(), u"Mei"_s);
        ROAD_COMPARE("last name", order[u"lastname"].toString(), u"Chen"_s);
    }
    // The order carries the goods alone. The surcharge, 1590 × 0.015 = 23.85 cut to 23 cents, is
    // found only in the terminal's own total, 1590 + 23 = 1613.
    ROAD_COMPARE("order total (cents)", order[u"amount"].toInteger(), 1590);
    if (outcome == u"approve") {
        ROAD_STEP(kiosk, kiosk.waitRoute(u"/order_complete"_s, 15000), "/order_complete");
        // The ticket can come after the route has changed, so it is awaited before the evidence is
        // collected.
        QVERIFY2(QTest::qWaitFor([&] { return !kiosk.printed(u"kitchen"_s).isEmpty(); }, 8000),
                 "no kitchen ticket");
        e2e::RoadCheck check;
        // The empty list means that no sync job may be left over, and the payment must be reported
        // to the backend exactly once. Receipts are not counted here, because this road prints
        // more than one; they are checked by hand below.
        check.orders(1).paid(true).kitchenTickets(1).syncJobs({}).requests(u"PUT /store/v1/transaction/"_s,
                                                                           1);
        ROAD_CHECK(kiosk, check);
        // The customer's receipt and the terminal's receipt both reach the receipt printer.
        const QStringList receipts = kiosk.printed(u"receipt"_s);
        QVERIFY2(receipts.size() >= 2, qPrintable(u"receipts: "_s + receipts.join(u"\n----\n"_s)));
        QVERIFY2(receipts.join(u'\n').contains(u"Zha Jiang Noodles"_s), qPrintable(receipts.join(u'\n')));
        // The terminal charges the order and the store's 1.5 % credit surcharge (23 cents, rounded down).
        QVERIFY2(receipts.join(u'\n').contains(u"TOTAL AUD 16.13"_s), qPrintable(receipts.join(u'\n')));
        // Only the start of the name is looked for, as the ticket's large type can break a product
        // name across lines.
        QVERIFY2(kiosk.printed(u"kitchen"_s).constFirst().contains(u"Zha Jiang"_s),
                 qPrintable(kiosk.printed(u"kitchen"_s).constFirst()));
    } else if (outcome == u"hang-up") {
        // The link went down while the card was processed: the outcome is unknown, never approved.
        const auto ended = [&] {
            // Any of these three counts as an end, since the kiosk may show its view in the dialog
            // or already have left for the failure page.
            return kiosk.find(u"eftposPaymentConfirm.view:TxUnknown"_s) ||
                   kiosk.find(u"eftposPaymentConfirm.view:TxFaild"_s) || kiosk.route() == u"/order_failed";
        };
        ROAD_STEP(kiosk, QTest::qWaitFor(ended, 15000), "link lost mid-sale");
        // Checked apart from the wait above, which would not notice a success view standing beside
        // one of the others.
        ROAD_COMPARE("dialog after the link was lost",
                     kiosk.names(u"eftposPaymentConfirm.view:TxSuccessful"_s).size(), 0);
        e2e::RoadCheck check;
        // With the outcome unknown, nothing may act as if money had moved: no payment reported to
        // the backend, no receipt and no kitchen ticket.
        check.orders(1).paid(false).receipts(0).kitchenTickets(0).requests(u"PUT /store/v1/transaction/"_s,
                                                                           0);
        ROAD_CHECK(kiosk, check);
        // The kiosk must still hold the order, so that an unclear payment leaves a trace to follow
        // up.
        QVERIFY2(kiosk.databaseRows(u"SELECT uuid FROM orders"_s).size() == 1, "the order is not kept");
    } else {
        // Declined: the dialog says so; closed, the order failed, nothing charged, nothing printed.
        ROAD_STEP(kiosk, kiosk.waitFor(u"eftposPaymentConfirm.close"_s, 15000), "declined at the terminal");
        ROAD_STEP(kiosk, kiosk.tap(u"eftposPaymentConfirm.close"_s), "close the card dialog");
        ROAD_STEP(kiosk, kiosk.waitRoute(u"/order_failed"_s, 15000), "/order_failed");
        e2e::RoadCheck check;
        // A declined card leaves the order at the backend unpaid. The same zeros as after a lost
        // link apply.
        check.orders(1).paid(false).receipts(0).kitchenTickets(0).requests(u"PUT /store/v1/transaction/"_s,
                                                                           0);
        ROAD_CHECK(kiosk, check);
        ROAD_STEP(kiosk, kiosk.tap(u"orderFailed.back"_s), "back");
    }
}

void TestKioskRoads::qrWalletPaidByPolling() {
    KioskDriver kiosk(u"qrWallet"_s);
    KioskDriver::Options options;
    options.printersOn9100 = true;
    QVERIFY2(kiosk.start(options), qPrintable(kiosk.why()));
    // The helper's own checks only return from the helper, so without the test below this road
    // would go on after a failed order.
    orderWontonSoup(kiosk);
    if (QTest::currentTestFailed())
        return;
    ROAD_STEP(kiosk, kiosk.waitFor(u"dialog:QrCodePayDialog"_s), "wallet code shown");
    std::optional<e2e::ShownItem> code;
    // The code's control can be there before its text is. Waiting for both means that code holds a
    // usable value on the lines below.
    QVERIFY(QTest::qWaitFor([&] { return (code = kiosk.find(u"qrCodePay.qr"_s)) && !code->text.isEmpty(); },
                            8000));
    // The customer's phone opens the code; the kiosk learns of the payment by asking the backend.
    QVERIFY2(kiosk.payByPhone(code->text), qPrintable(u"the backend refused the payment of "_s + code->text));
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/order_complete"_s, 15000), "/order_complete");
    QVERIFY2(
        QTest::qWaitFor(
            [&] { return !kiosk.printed(u"kitchen"_s).isEmpty() && !kiosk.printed(u"receipt"_s).isEmpty(); },
            8000),
        "the receipt or the kitchen ticket was not printed");
    e2e::RoadCheck check;
    // One receipt here, unlike the card road, since no terminal adds its own. The total is the
    // soup's 1840 cents, with no surcharge.
    check.orders(1).totalCents(1840).paid(true).receipts(1).kitchenTickets(1).syncJobs({});
    ROAD_CHECK(kiosk, check);
    // The wait and the count above guarantee a ticket, so taking the first one is valid.
    const QString ticket = kiosk.printed(u"kitchen"_s).constFirst();
    // Double-size lines wrap the product name on the ticket.
    QVERIFY2(ticket.contains(u"Wonton Noodle"_s) && ticket.contains(u"no ice"_s), qPrintable(ticket));
    ROAD_STEP(kiosk, kiosk.tap(u"orderComplete.back"_s), "done");
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/home"_s), "/home again");
}

void TestKioskRoads::windcaveAndLinklyCloud_data() {
    QTest::addColumn<QString>("provider");
    QTest::newRow("Windcave") << u"WINDCAVE"_s;
    QTest::newRow("Linkly Cloud") << u"LINKLYCLOUD"_s;
}

void TestKioskRoads::windcaveAndLinklyCloud() {
    QFETCH(QString, provider);
    QSKIP(qPrintable(provider + u": the demo peers have no station of this provider to pair the kiosk "
                                u"with yet, so its tile is not offered"_s));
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
    // Kept for the history page further down, where the order's entry is named by this uuid.
    const QString orderUuid = orders.first()[u"uuid"].toString();
    // The order waits on its wallet code; staff leave it unpaid.
    if (QTest::qWaitFor([&] { return bool(kiosk.find(u"dialog:QrCodePayDialog"_s)); }, 3000)) {
        ROAD_STEP(kiosk, kiosk.tap(u"qrCodePay.cancel"_s), "leave the wallet code");
        ROAD_STEP(kiosk, kiosk.waitGone(u"dialog:QrCodePayDialog"_s), "wallet code closed");
    }
    // The logo that leads to the settings is on the menu, so the road has to leave the cart first.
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
    // The pad may close by itself after the last digit or offer an OK button. Asking first lets
    // the road work with both.
    if (kiosk.find(u"pin.ok"_s))
        ROAD_STEP(kiosk, kiosk.tap(u"pin.ok"_s), "confirm the new PIN");
    ROAD_STEP(kiosk, kiosk.waitGone(u"dialog:PincodeDialog"_s), "PIN set");
    const QString preferences = kiosk.appFile(u"preferences.json"_s);
    // This has to come first: an empty text contains no PIN either, so a missing file would pass
    // the next check without proving anything.
    QVERIFY2(!preferences.isEmpty(), "the kiosk's preferences file is missing");
    // The whole file is searched, so any other setting that happened to contain 2580 would fail
    // here too.
    QVERIFY2(!preferences.contains(u"2580"_s), "the staff PIN is stored in clear");

    // Back in the menu, the hold now asks for the PIN: a wrong one is refused, the right one opens.
    ROAD_STEP(kiosk, kiosk.tap(u"setting.back"_s), "leave the settings");
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/menu"_s), "/menu again");
    // The hold now ends on the PIN pad and not on the settings route, so a kiosk that ignored the
    // new PIN would not meet this condition.
    ROAD_STEP(
        kiosk,
        kiosk.holdUntil(u"menu.logo"_s, [&] { return kiosk.find(u"dialog:PincodeDialog"_s).has_value(); }),
        "hold the logo again");
    ROAD_STEP(kiosk, kiosk.typeKeys(u"pin.key:"_s, u"1111"_s), "type a wrong PIN");
    if (kiosk.find(u"pin.ok"_s))
        ROAD_STEP(kiosk, kiosk.tap(u"pin.ok"_s), "confirm the wrong PIN");
    ROAD_STEP(kiosk, kiosk.waitFor(u"pin.invalid"_s), "wrong PIN shown");
    // Showing the error is not enough: the wrong PIN must also have left the kiosk on the menu.
    ROAD_COMPARE("route after a wrong PIN", kiosk.route(), u"/menu"_s);
    // One delete for each of the four wrong digits, stopping early if the pad has no delete key to
    // show. Leftover digits would spoil the right PIN typed next.
    for (int i = 0; i < 4 && kiosk.find(u"pin.delete"_s); ++i)
        QVERIFY(kiosk.tap(u"pin.delete"_s));
    ROAD_STEP(kiosk, kiosk.typeKeys(u"pin.key:"_s, u"2580"_s), "type the right PIN");
    if (kiosk.find(u"pin.ok"_s))
        ROAD_STEP(kiosk, kiosk.tap(u"pin.ok"_s), "confirm the right PIN");
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/setting"_s), "/setting through the PIN");

    // The printer page's test print reaches the receipt printer.
    ROAD_STEP(kiosk, kiosk.tap(u"setting.entry.printing"_s), "tap printing");
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/printing"_s), "/printing");
    // The checks look for growth over this count, so pages printed earlier cannot pass for the
    // test print.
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
    // Finding the entry by the uuid from the backend ties the history page to the order placed at
    // the start.
    ROAD_STEP(kiosk, kiosk.tap(u"history.order:"_s + orderUuid), "open the order");
    ROAD_STEP(kiosk, kiosk.waitFor(u"orderCard.reprint"_s), "order card");
    // Screens drop the trailing zero, so the card shows $18.4, while the printed receipt below
    // must read 18.40.
    ROAD_COMPARE("history card total", kiosk.textOf(u"orderCard.total"_s), u"Total: $18.4"_s);
    // Counted anew, because the test print has added a page since the last count.
    const QStringList before = kiosk.printed(u"receipt"_s);
    ROAD_STEP(kiosk, kiosk.tap(u"orderCard.reprint"_s), "reprint");
    QVERIFY2(QTest::qWaitFor([&] { return kiosk.printed(u"receipt"_s).size() > before.size(); }, 8000),
             "the reprint reached no printer");
    // The wait above saw the number of pages grow, so the last one exists and is the newest.
    const QString receipt = kiosk.printed(u"receipt"_s).constLast();
    QVERIFY2(receipt.contains(u"Wonton Noodle Soup"_s),
             qPrintable(u"reprinted receipt lacks the product:\n"_s + receipt));
    QVERIFY2(receipt.contains(u"18.40"_s),
             qPrintable(u"reprinted receipt total: expected 18.40 in\n"_s + receipt));
}

// Staff replace the kitchen printer by hand: remove it, add it again by its address on the
// on-screen keyboard, and its test page reaches the demo printer.
void TestKioskRoads::staffAddNetworkPrinterByAddress() {
    KioskDriver kiosk(u"printer"_s);
    KioskDriver::Options options;
    options.printersOn9100 = true;
    QVERIFY2(kiosk.start(options), qPrintable(kiosk.why()));
    // The peers give host and port together. The part before the first colon is kept, so
    // "host:9100" becomes "host", which is what the dialog's address field takes.
    const QString kitchenAddress = kiosk.peersAddress(u"kitchen-printer"_s).section(u':', 0, 0);
    // An empty address would make the later checks on the field and on the preferences pass or
    // fail for the wrong reason.
    QVERIFY2(!kitchenAddress.isEmpty(), "the peers named no kitchen printer");

    // Staff come in through the menu's logo, held down (no PIN is set).
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/home"_s, 20000) && kiosk.waitFor(u"home.eatIn"_s, 20000), "/home");
    ROAD_STEP(kiosk, kiosk.tap(u"home.eatIn"_s), "tap eatIn");
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/menu"_s), "/menu");
    ROAD_STEP(kiosk, kiosk.holdUntil(u"menu.logo"_s, [&] { return kiosk.route() == u"/setting"; }),
              "hold the logo");
    ROAD_STEP(kiosk, kiosk.tap(u"setting.entry.printing"_s), "tap printing");
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/printing"_s) && kiosk.waitFor(u"printing.edit:1"_s), "/printing");
    // The cards are numbered from zero: 0 is the receipt printer, as in the staff road's test
    // print, and 1 is the kitchen printer.
    ROAD_STEP(kiosk, kiosk.tap(u"printing.edit:1"_s), "edit the kitchen printer");
    ROAD_STEP(kiosk, kiosk.waitFor(u"printerEdit.remove"_s), "edit dialog");
    ROAD_STEP(kiosk, kiosk.tap(u"printerEdit.remove"_s), "remove");
    // Removing takes two taps; the printer goes only after this confirmation.
    ROAD_STEP(kiosk, kiosk.tap(u"printerEdit.removeYes"_s), "confirm the removal");
    // The old card must be gone as well as the dialog. The new printer takes the same number, so a
    // card left standing would be mistaken for it below.
    ROAD_STEP(kiosk, kiosk.waitGone(u"dialog:PrinterEditDialog"_s) && kiosk.waitGone(u"printing.edit:1"_s),
              "kitchen printer removed");

    ROAD_STEP(kiosk, kiosk.tap(u"printing.manual"_s), "add by hand");
    ROAD_STEP(kiosk, kiosk.waitFor(u"dialog:PrinterManuallyAddedDialog"_s), "manual add dialog");
    ROAD_STEP(kiosk, kiosk.tap(u"manualPrinter.name"_s), "tap the name");
    ROAD_STEP(kiosk, kiosk.waitFor(u"keyboard.key:a"_s), "keyboard for the name");
    ROAD_STEP(kiosk, kiosk.typeKeys(u"keyboard.key:"_s, u"bar"_s), "type the name");
    ROAD_STEP(kiosk, kiosk.tap(u"textEditing.close"_s), "close the keyboard");
    ROAD_STEP(kiosk, kiosk.waitGone(u"dialog:TextEditingDialog"_s), "name kept");
    ROAD_STEP(kiosk, kiosk.tap(u"manualPrinter.ip"_s), "tap the address");
    // Waits for the dot, since an address cannot be typed on a keyboard without it.
    ROAD_STEP(kiosk, kiosk.waitFor(u"keyboard.key:."_s), "keyboard for the address");
    ROAD_STEP(kiosk, kiosk.typeKeys(u"keyboard.key:"_s, kitchenAddress), "type the address");
    ROAD_STEP(kiosk, kiosk.tap(u"textEditing.close"_s), "close the keyboard again");
    ROAD_STEP(kiosk, kiosk.waitGone(u"dialog:TextEditingDialog"_s), "address kept");
    // Catches a lost or doubled key press here, before it turns into a connection failure that is
    // harder to explain.
    ROAD_COMPARE("address field", kiosk.textOf(u"manualPrinter.ip"_s), kitchenAddress);
    ROAD_STEP(kiosk, kiosk.tap(u"manualPrinter.connect"_s), "connect");
    ROAD_STEP(kiosk, kiosk.waitGone(u"dialog:PrinterManuallyAddedDialog"_s), "printer added");
    // With the old card removed, the added printer takes the free place and is number 1 again.
    ROAD_STEP(kiosk, kiosk.waitFor(u"printing.test:1"_s), "the new printer's card");
    // A card on the page could live in memory only; the address in the file shows that the printer
    // was saved.
    QVERIFY2(kiosk.appFile(u"preferences.json"_s).contains(kitchenAddress),
             "the added printer is not in the preferences");

    // Counted after the printer was added, so a page printed during that step cannot pass for the
    // test page.
    const qsizetype before = kiosk.printed(u"kitchen"_s).size();
    ROAD_STEP(kiosk, kiosk.tap(u"printing.test:1"_s), "test page");
    QVERIFY2(QTest::qWaitFor([&] { return kiosk.printed(u"kitchen"_s).size() > before; }, 8000),
             qPrintable(u"no test page reached the kitchen printer; kiosk log: "_s +
                        kiosk.kioskLog().right(1500)));
    // The text shows that the page came out of the test print and that the address leads to the
    // kitchen printer, not to the other one.
    QVERIFY2(kiosk.printed(u"kitchen"_s).constLast().contains(u"Printer Connected!"_s),
             qPrintable(u"the kitchen printer got:\n"_s + kiosk.printed(u"kitchen"_s).constLast()));
    // Removing and adding a printer must also leave the log free of warnings, which the screens
    // would not show.
    const QString problem = firstProblem(kiosk.kioskLog());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestKioskRoads::inactivityReturnsHomeFromTheCart() {
    KioskDriver kiosk(u"inactivity"_s);
    KioskDriver::Options options;
    // A counted second lasts 25 ms here, so 120 of them make 3000 ms.
    options.secondMs = 25; // the 120 counted seconds pass in three
    QVERIFY2(kiosk.start(options), qPrintable(kiosk.why()));
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/home"_s, 20000) && kiosk.waitFor(u"home.eatIn"_s, 20000), "/home");
    // Chinese first, so the return to English shows.
    ROAD_STEP(kiosk, kiosk.tap(u"home.eatIn"_s), "tap eatIn");
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/menu"_s), "/menu");
    // The label is read from the running kiosk while the cart is still empty, so the comparison at
    // the end needs no fixed wording and expects the same state.
    const QString english = kiosk.textOf(u"menu.viewCart"_s);
    ROAD_STEP(kiosk, kiosk.tap(u"menu.back"_s), "back home");
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/home"_s), "/home to change language");
    ROAD_STEP(kiosk, kiosk.tap(u"home.language"_s), "language menu");
    ROAD_STEP(kiosk, kiosk.tap(u"home.language:zh"_s), "Chinese");
    ROAD_STEP(kiosk, kiosk.tap(u"home.eatIn"_s), "tap eatIn in Chinese");
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/menu"_s), "/menu in Chinese");
    // Makes sure the switch took effect; without it, the return to English at the end would prove
    // nothing.
    QVERIFY2(kiosk.textOf(u"menu.viewCart"_s) != english, "the menu did not change language");
    const QStringList rail = kiosk.names(u"menu.category:"_s);
    QVERIFY2(rail.size() == 6, qPrintable(u"menu rail: "_s + rail.join(u", "_s)));
    ROAD_STEP(kiosk, kiosk.tap(rail[1]), "tap Noodles");
    ROAD_STEP(kiosk, kiosk.tap(KioskDriver::menuProduct(kZhaJiang)), "tap Zha Jiang Noodles");
    // The product may open its dialog or go straight into the cart, so a dialog that does not
    // appear is no failure.
    if (kiosk.waitFor(u"dialog:ProductDialog"_s, 1500))
        ROAD_STEP(kiosk, kiosk.tap(u"product.confirm"_s), "add to the cart");
    ROAD_STEP(kiosk, kiosk.tap(u"menu.viewCart"_s), "view the cart");
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/cart"_s), "/cart");
    // Nobody touches the kiosk: the warning, then home.
    ROAD_STEP(kiosk, kiosk.waitFor(u"dialog:OrderingTimeoutDialog"_s, 15000), "time-out warning");
    // The 15 seconds are five times the shortened count, which leaves room for a slow machine.
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/home"_s, 15000), "back home by itself");
    // The route can change while the warning still covers the page, so its closing is checked
    // separately.
    ROAD_STEP(kiosk, kiosk.waitGone(u"dialog:OrderingTimeoutDialog"_s), "warning gone");
    // In English again, with an empty cart; nothing was ordered.
    ROAD_STEP(kiosk, kiosk.tap(u"home.eatIn"_s), "tap eatIn after the time-out");
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/menu"_s), "/menu after the time-out");
    // The label must equal the one recorded before the language change, which shows that the
    // time-out also reset the last customer's choice.
    ROAD_COMPARE("view-cart button after the time-out", kiosk.textOf(u"menu.viewCart"_s), english);
    // The product had reached the cart, so this shows that running out of time drops an order and
    // does not send it.
    ROAD_COMPARE("orders at the backend", kiosk.backendOrders().size(), 0);
}

// The kiosk runs as a process of its own, so the test needs an event loop but no window system
// connection.
QTEST_GUILESS_MAIN(TestKioskRoads)
#include "tst_kioskroads.moc"
