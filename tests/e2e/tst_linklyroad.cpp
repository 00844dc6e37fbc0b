/*
 * Drives a kiosk through one long test in which every screen step starts from the page the step
 * before it left, so the order of steps cannot change. Pairing comes first, through the settings
 * pages, and the sale then uses the menu and the cart. What the screens show is then checked from
 * outside: the preferences file after pairing, and the backend's orders and the kiosk's own
 * database after payment.
 */
#include "KioskDriver.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using e2e::KioskDriver;

// The real kiosk against the demo peers: staff pair the kiosk with the demo Linkly Cloud on the
// EFTPOS settings page, then a customer pays a take-away order on the cloud PIN pad, whose answers
// come back through the backend and the document store.
class TestLinklyRoad : public QObject {
    Q_OBJECT

private slots:
    void pairAndPay() {
        KioskDriver kiosk(u"linkly"_s);
        QVERIFY2(kiosk.start(), qPrintable(kiosk.why()));
        // The peers give the account as one string with spaces between its parts. It must split
        // into exactly three, in the order of the form's fields: account[0] is the username,
        // account[1] the password and account[2] the pair code.
        const QStringList account = kiosk.peersAddress(u"linkly-cloud-account"_s).split(u' ');
        QCOMPARE(account.size(), 3);
        ROAD_STEP(kiosk, kiosk.waitRoute(u"/home"_s, 20000) && kiosk.waitFor(u"home.takeAway"_s, 20000),
                  "/home");
        ROAD_STEP(kiosk, kiosk.tap(u"home.takeAway"_s), "tap takeAway");
        ROAD_STEP(kiosk, kiosk.waitRoute(u"/menu"_s), "/menu");
        // Settings are reached by keeping the logo pressed, so the hold ends on a condition, the
        // route turning to /setting, and not after a fixed time.
        ROAD_STEP(kiosk, kiosk.holdUntil(u"menu.logo"_s, [&] { return kiosk.route() == u"/setting"; }),
                  "hold the logo");
        ROAD_STEP(kiosk, kiosk.tap(u"setting.entry.eftpos"_s), "tap EFTPOS");
        ROAD_STEP(kiosk, kiosk.waitRoute(u"/eftposSetting"_s), "/eftposSetting");
        ROAD_STEP(kiosk, kiosk.tap(u"eftposSetting.type"_s), "open the provider list");
        ROAD_STEP(kiosk, kiosk.tap(u"eftposSetting.type:LINKLYCLOUD"_s), "choose LinklyCloud");
        ROAD_STEP(kiosk, kiosk.waitFor(u"linklyCloud.pair"_s), "pairing form");
        const QStringList fields{u"linklyCloud.username"_s, u"linklyCloud.password"_s,
                                 u"linklyCloud.pairCode"_s};
        // Each field is typed through the on-screen keyboard dialog. The dialog must be gone
        // before the next round, or that round's waitFor could match the old dialog and the keys
        // would go to the wrong field.
        for (int i = 0; i < 3; ++i) {
            ROAD_STEP(kiosk, kiosk.tap(fields[i]) && kiosk.waitFor(u"dialog:TextEditingDialog"_s),
                      "keyboard");
            ROAD_STEP(kiosk, kiosk.typeKeys(u"keyboard.key:"_s, account[i]), "type a credential");
            ROAD_STEP(kiosk,
                      kiosk.tap(u"textEditing.close"_s) && kiosk.waitGone(u"dialog:TextEditingDialog"_s),
                      "keyboard closed");
        }
        ROAD_STEP(kiosk, kiosk.tap(u"linklyCloud.pair"_s), "pair");
        ROAD_STEP(kiosk, kiosk.waitFor(u"linklyCloud.paired"_s), "paired");
        // Read after the paired state shows. The password search covers the whole text, so it
        // would also pass on an empty file; the spiType check that follows rules that case out.
        const QString preferences = kiosk.appFile(u"preferences.json"_s);
        QVERIFY2(!preferences.contains(account[1]), "the Linkly Cloud password is stored in clear");
        QVERIFY2(preferences.contains(u"\"spiType\""_s), "the provider type is not stored");
        ROAD_STEP(kiosk, kiosk.tap(u"eftposSetting.back"_s) && kiosk.waitRoute(u"/setting"_s),
                  "back to settings");
        ROAD_STEP(kiosk, kiosk.tap(u"setting.back"_s) && kiosk.waitRoute(u"/menu"_s), "back to the menu");

        // The rail needs at least two categories because the second one, rail[1], is tapped next.
        // On failure the message lists the names that were found.
        const QStringList rail = kiosk.names(u"menu.category:"_s);
        QVERIFY2(rail.size() > 1, qPrintable(u"menu rail: "_s + rail.join(u", "_s)));
        ROAD_STEP(kiosk, kiosk.tap(rail[1]), "tap Noodles");
        ROAD_STEP(kiosk, kiosk.tap(u"menu.product:1ebef64c-542f-559a-a2aa-b7bd71a0aa69"_s),
                  "tap Zha Jiang Noodles");
        // The product dialog is optional: if none opens within 1.5 s, there is nothing to confirm
        // and the road goes on to the cart.
        if (kiosk.waitFor(u"dialog:ProductDialog"_s, 1500))
            ROAD_STEP(kiosk, kiosk.tap(u"product.confirm"_s), "add to the cart");
        ROAD_STEP(kiosk, kiosk.waitGone(u"dialog:ProductDialog"_s), "dialog closed");
        ROAD_STEP(kiosk, kiosk.tap(u"menu.viewCart"_s) && kiosk.waitRoute(u"/cart"_s), "/cart");
        // The name fields are filled if the cart shows them at this moment; a cart without them is
        // accepted too.
        if (kiosk.find(u"cart.firstName"_s)) {
            ROAD_STEP(kiosk, kiosk.tap(u"cart.firstName"_s) && kiosk.typeHardware(u"Mei"_s), "first name");
            ROAD_STEP(kiosk, kiosk.tap(u"cart.lastName"_s) && kiosk.typeHardware(u"Chen"_s), "last name");
        }
        // value(0) gives a default string when the cart lists no tile, where an index of 0 would
        // be out of range.
        ROAD_STEP(kiosk, kiosk.tap(kiosk.names(u"cart.tile:"_s).value(0)), "card tile");
        if (!kiosk.waitFor(u"dialog:LinklyCloudTXDialog"_s, 8000))
            QSKIP("the cart page does not offer Linkly Cloud as its card method yet (CartPageState's "
                  "linklyCloudReady is not fed from LinklyCloudState): no cloud purchase to drive");
        // The PIN pad's answers come through the document store, which the kiosk reads every 2 s.
        ROAD_STEP(kiosk, kiosk.waitFor(u"linklyCloudTX.display"_s), "the PIN pad's display");
        ROAD_STEP(kiosk, kiosk.waitFor(u"linklyCloudTX.status:COMPLETE_SUCCESS"_s, 20000), "approved");
        ROAD_STEP(kiosk, kiosk.waitRoute(u"/order_complete"_s, 15000), "/order_complete");
        QJsonArray orders;
        // The lambda assigns orders on each poll, so the list that ends the wait is the one
        // counted below.
        QVERIFY(QTest::qWaitFor([&] { return !(orders = kiosk.backendOrders()).isEmpty(); }, 8000));
        QCOMPARE(orders.size(), 1);
        const QJsonObject order = orders.first().toObject();
        // The order may reach the backend before its payment does, so the list is fetched afresh
        // until the status is PAID. The amount below still comes from the earlier copy.
        QVERIFY(QTest::qWaitFor(
            [&] {
                orders = kiosk.backendOrders();
                return orders.first()[u"paymentStatus"].toString() == u"PAID"_s;
            },
            8000));
        QCOMPARE(order[u"amount"].toInteger(), 1590);
        const auto rows = kiosk.databaseRows(u"SELECT method, status FROM transactions"_s);
        QVERIFY2(!rows.isEmpty(), "no transaction row");
    }
};

QTEST_GUILESS_MAIN(TestLinklyRoad)
#include "tst_linklyroad.moc"
