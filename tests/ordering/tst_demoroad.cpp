#include "DemoBackend.h"
#include "ScreenHarness.h"
#include "TaskRunner.h"
#include "states/AppRoot.h"
#include "states/AppState.h"
#include "states/CartState.h"
#include "utils/Constants.h"
#include "utils/SecretStore.h"
#include "utils/ui/Navigator.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using testsupport::ScreenHarness;
using namespace Qt::StringLiterals;

namespace {
const QString kData = QStringLiteral(VORNEX_DEMO_DATA_DIR) + u"/restaurant.json"_s;
const QString kImages = QStringLiteral(VORNEX_DEMO_DATA_DIR) + u"/images"_s;
const QString kNoodles = u"e3d3822d-6ecd-512e-b19f-aa5b643c7ea1"_s;
const QString kWonton = u"be917f7f-34a0-5640-8e94-ebc1b1041531"_s;
} // namespace

// The ordering pages over the demo restaurant's own backend (menu, pictures, orders), as a customer
// walks them: Eat In, a soup with its required noodles and a note, the cart, a payment tile.
class TestDemoRoad : public QObject {
    Q_OBJECT
private slots:
    void eatInThroughOptionsAndNoteToTheOrder();
};

void TestDemoRoad::eatInThroughOptionsAndNoteToTheOrder() {
    DemoBackend demo(kData, kImages);
    QVERIFY(demo.start());
    const QString store = demo.restaurant().storeId();
    const QString token = demo.restaurant().account().value(u"accessToken"_s).toString();
    ScreenHarness *harness = nullptr;
    ScreenHarness::Options options;
    options.storeId = store;
    options.loadStoreFixtures = false;
    options.configure = [&](AppRoot &) {
        // The kiosk talks to the demo restaurant, signed in with its account.
        Constants::setEnvironment({{u"APIRUI"_s, demo.baseUrl()},
                                   {u"WHERE_AM_I"_s, u"test"_s},
                                   {u"APIKEY"_s, u"0123456789abcdef0123456789ABCDEF"_s}});
        harness->secrets().set(AppRoot::kAccessToken, token);
    };
    ScreenHarness h(options);
    harness = &h;
    QVERIFY(h.start());
    runTask(h.root().appState()->fetchStoreDetail(store));
    QVERIFY(h.root().appState()->storeDetail().has_value());
    QVERIFY(h.showRoute(u"/home"_s));
    QVERIFY(h.tap(u"home.eatIn"_s));
    QVERIFY(h.waitForItem(u"/menu"_s));
    QVERIFY(h.tap(u"menu.category:"_s + kNoodles));
    QVERIFY(h.waitForItem(u"menu.product:"_s + kWonton));
    // Let the pictures arrive before the picture is taken (the page never waits for them).
    QVERIFY(h.waitUntil([&] {
        QQuickItem *picture = h.item(u"menu.product:"_s + kWonton + u".picture"_s);
        return picture && picture->property("status").toInt() == 1;
    }));
    QTest::qWait(300);
    h.shot(u"demo-menu"_s);

    QVERIFY(h.tap(u"menu.product:"_s + kWonton));
    QVERIFY(h.waitForItem(u"dialog:ProductDialog"_s));
    // The noodles are required: adding without them only toasts.
    QVERIFY(h.tap(u"product.confirm"_s));
    QCOMPARE(h.root().cartState()->cartTotalQuantity(), 0);
    QVERIFY(h.tap(u"product.value:0.2"_s));
    QVERIFY(h.tap(u"product.note"_s));
    QVERIFY(h.waitForItem(u"keyboard.key:a"_s));
    QVERIFY(h.typeKeys(u"keyboard.key:"_s, u"no ice"_s));
    // The field follows every key while the keyboard is still open.
    QCOMPARE(h.textOf(u"product.noteText"_s), u"no ice"_s);
    h.shot(u"demo-product-note"_s);
    QVERIFY(h.tap(u"textEditing.close"_s));
    QVERIFY(h.waitGone(u"dialog:TextEditingDialog"_s));
    h.shot(u"demo-ProductDialog"_s);
    QVERIFY(h.textOf(u"product.confirm"_s).startsWith(u"($18.4) "_s));
    QVERIFY(h.tap(u"product.confirm"_s));
    QVERIFY(h.waitGone(u"dialog:ProductDialog"_s));
    QCOMPARE(h.root().cartState()->cartTotalQuantity(), 1);

    QVERIFY(h.tap(u"menu.viewCart"_s));
    QVERIFY(h.waitForItem(u"/cart"_s));
    QVERIFY(h.waitForItem(u"cart.note"_s));
    QVERIFY(h.tap(u"cart.note"_s));
    QVERIFY(h.waitForItem(u"keyboard.key:a"_s));
    QVERIFY(h.typeKeys(u"keyboard.key:"_s, u"table by the window"_s));
    QCOMPARE(h.textOf(u"cart.noteText"_s), u"table by the window"_s);
    QVERIFY(h.tap(u"textEditing.close"_s));
    QVERIFY(h.waitGone(u"dialog:TextEditingDialog"_s));
    h.shot(u"demo-cart"_s);

    // The demo store's card tile: the order reaches the restaurant with its line, option and notes.
    QVERIFY(h.tap(u"cart.tile:ASSEMBLYPAYMENT"_s));
    QJsonArray orders;
    QVERIFY(h.waitUntil([&] { return !(orders = demo.orders().orders({}, {}, {})).isEmpty(); }, 8000));
    QCOMPARE(orders.size(), 1);
    const QJsonObject order = orders.first().toObject();
    QCOMPARE(order[u"type"].toString(), u"DINEIN"_s);
    QCOMPARE(order[u"amount"].toInteger(), 1840);
    QCOMPARE(order[u"clientNote"].toString(), u"table by the window "_s);
    const QJsonArray items = order[u"items"].toArray();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first()[u"note"].toString(), u"no ice"_s);
    QCOMPARE(items.first()[u"options"][0][u"selections"][0][u"name"].toString(), u"Hand-pulled noodles"_s);
    QTest::qWait(500);
    h.shot(u"demo-cart-submitted"_s);
    SCREEN_VERIFY_CLEAN(h);
}

QTEST_MAIN(TestDemoRoad)
#include "tst_demoroad.moc"
