#include "ScreenHarness.h"
#include "TaskRunner.h"
#include "states/AppRoot.h"
#include "states/AppState.h"
#include "states/CartState.h"
#include "states/RouteArguments.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QQuickItem>
#include <QTest>

using testsupport::ScreenHarness;
using namespace Qt::StringLiterals;

namespace {

QJsonObject translation(const QString &zh) {
    return {{u"name"_s, zh}, {u"languageId"_s, u"zh"_s}, {u"languageCode"_s, u"ZH_CN"_s}};
}

QJsonObject value(const QString &name, const QString &zh, int price, int max, int min = 0) {
    return {{u"name"_s, name},
            {u"min"_s, min},
            {u"max"_s, max},
            {u"price"_s, price},
            {u"value"_s, name.toLower()},
            {u"translations"_s, QJsonArray{translation(zh)}}};
}

QJsonObject option(const QString &name, const QString &zh, int min, int max, const QJsonArray &values,
                   int sort) {
    return {{u"name"_s, name},
            {u"min"_s, min},
            {u"max"_s, max},
            {u"sortOrder"_s, sort},
            {u"code"_s, name.toLower()},
            {u"optionValues"_s, values},
            {u"translations"_s, QJsonArray{translation(zh)}}};
}

QJsonObject product(const QString &id, const QString &name, const QString &zh, int price, int sort,
                    const QJsonArray &options = {}) {
    return {{u"id"_s, id},
            {u"name"_s, name},
            {u"price"_s, price},
            {u"sortOrder"_s, sort},
            {u"status"_s, u"ACTIVE"_s},
            {u"type"_s, options.isEmpty() ? u"BASIC"_s : u"OPTIONAL"_s},
            {u"options"_s, options},
            {u"translations"_s, QJsonArray{translation(zh)}},
            {u"config"_s,
             QJsonObject{{u"acceptDineIn"_s, u"AVAILABLE"_s}, {u"acceptTakeaway"_s, u"AVAILABLE"_s}}}};
}

QJsonArray products() {
    const QJsonArray size{value(u"Regular"_s, u"标准"_s, 0, 1), value(u"Large"_s, u"大份"_s, 150, 1)};
    const QJsonArray toppings{value(u"Egg"_s, u"鸡蛋"_s, 150, 2), value(u"Tofu"_s, u"豆腐"_s, 200, 2),
                              value(u"Corn"_s, u"玉米"_s, 0, 1)};
    return {product(u"p-beef"_s, u"Beef Noodle Soup"_s, u"牛肉面"_s, 1650, 9,
                    {option(u"Size"_s, u"份量"_s, 1, 1, size, 2),
                     option(u"Toppings"_s, u"加料"_s, 0, 3, toppings, 1)}),
            product(u"p-rice"_s, u"Steamed Rice"_s, u"米饭"_s, 300, 8),
            product(u"p-dumpling"_s, u"Pork Dumplings"_s, u"猪肉水饺"_s, 1250, 7),
            product(u"p-tea"_s, u"Jasmine Tea"_s, u"茉莉花茶"_s, 450, 6),
            product(u"p-bun"_s, u"Steamed Bun"_s, u"包子"_s, 500, 5),
            product(u"p-greens"_s, u"Garlic Greens"_s, u"蒜蓉青菜"_s, 990, 4)};
}

// A drawn dish for each product: a plate with a coloured bowl, different per product.
QByteArray dishPicture(int seed) {
    QImage image(320, 320, QImage::Format_RGB32);
    image.fill(QColor(0xF3, 0xEE, 0xE6));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPoint(160, 170), 140, 120);
    p.setBrush(QColor::fromHsv((seed * 47) % 360, 150, 210));
    p.drawEllipse(QPoint(160, 160), 95, 80);
    p.setBrush(QColor::fromHsv((seed * 47 + 30) % 360, 90, 250));
    p.drawEllipse(QPoint(140, 145), 35, 25);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Every product gets a picture served by the fake backend; `missing` names products whose
// picture address answers 404.
QJsonArray withPictures(ScreenHarness &h, QJsonArray items, const QStringList &missing = {}) {
    for (int i = 0; i < items.size(); ++i) {
        QJsonObject p = items.at(i).toObject();
        const QString id = p.value(u"id"_s).toString();
        const QString path = u"/img/"_s + id + u".png"_s;
        p.insert(u"imgUrl"_s, h.backend().baseUrl() + path);
        if (missing.contains(id)) {
            h.backend().on("GET", path, FakeReply::text(404, "no picture"));
        } else {
            FakeReply reply = FakeReply::text(200, dishPicture(i + 1));
            reply.contentType = "image/png";
            h.backend().on("GET", path, reply);
        }
        items[i] = p;
    }
    return items;
}

QJsonObject menuCategory(const QString &uuid, const QString &name, int sort, const QJsonArray &items) {
    return {{u"uuid"_s, uuid}, {u"name"_s, name}, {u"sortOrder"_s, sort}, {u"products"_s, items}};
}

// A loaded store whose menus and profile categories hold the products above, each with a picture.
bool startLoaded(ScreenHarness &h, const QStringList &missingPictures = {}) {
    if (!h.start())
        return false;
    const QJsonArray items = withPictures(h, products(), missingPictures);
    h.backend().on(
        "GET", u"/store/s1/menu/menu-1"_s,
        FakeReply::json(QJsonObject{
            {u"menuCategories"_s, QJsonArray{menuCategory(u"mc-noodles"_s, u"Noodles"_s, 5, items),
                                             menuCategory(u"mc-drinks"_s, u"Drinks"_s, 3, {items.at(3)})}}}));
    h.backend().on(
        "GET", u"/store/v1/profile/s1/menu"_s,
        FakeReply::json(QJsonObject{
            {u"categories"_s, QJsonArray{QJsonObject{{u"id"_s, u"cat-1"_s},
                                                     {u"name"_s, u"Noodles"_s},
                                                     {u"sortOrder"_s, 2},
                                                     {u"products"_s, items}},
                                         QJsonObject{{u"id"_s, u"cat-2"_s},
                                                     {u"name"_s, u"Drinks"_s},
                                                     {u"sortOrder"_s, 1},
                                                     {u"products"_s, QJsonArray{items.at(3)}}}}}}));
    h.backend().on("GET", u"/store/s1/order/pageList"_s, FakeReply::records({}));
    runTask(h.root().appState()->fetchStoreDetail(u"s1"_s));
    return h.root().appState()->storeDetail().has_value();
}

// The route opened from the home screen, as a customer gets there.
bool openFromHome(ScreenHarness &h, const QString &route, const QVariant &arguments = {}) {
    if (!h.showRoute(u"/home"_s))
        return false;
    h.root().navigator()->pushNamed(route, arguments);
    return h.waitForItem(route) != nullptr;
}

} // namespace

class TestOrderingScreens : public QObject {
    Q_OBJECT
private slots:
    void flatMenuAddsDirectlyAndThroughOptions();
    void tilePicturesLoadOrFail();
    void listViewMenu();
    void cartPageOffers_data();
    void cartPageOffers();
    void cartLineEditAndRemove();
    void stepPages();
    void scanDialogTakesTheCode();
    void endPages();
};

void TestOrderingScreens::flatMenuAddsDirectlyAndThroughOptions() {
    ScreenHarness h;
    QVERIFY(startLoaded(h));
    CartState *cart = h.root().cartState();
    QVERIFY(h.showRoute(u"/menu"_s));
    QVERIFY(h.waitForItem(u"menu.product:p-greens"_s));
    h.shot(u"/menu"_s);

    // The empty cart's button does nothing.
    QVERIFY(h.tap(u"menu.viewCart"_s));
    QCOMPARE(h.root().navigator()->currentRoute(), u"/menu"_s);

    // Rice has no options: straight into the cart.
    QVERIFY(h.tap(u"menu.product:p-rice"_s));
    QCOMPARE(cart->cartTotalQuantity(), 1);

    // The soup has options: the dialog, a required single choice, a stepper.
    QVERIFY(h.tap(u"menu.product:p-beef"_s));
    QVERIFY(h.waitForItem(u"dialog:ProductDialog"_s));
    QVERIFY(h.tap(u"product.confirm"_s));
    QCOMPARE(cart->cartTotalQuantity(), 1);
    QVERIFY(h.tap(u"product.value:0.1"_s));
    QVERIFY(h.tap(u"product.next"_s));
    QVERIFY(h.tap(u"product.value:1.0.plus"_s));
    h.shot(u"ProductDialog"_s);
    // The button shows the line's price: the cart grows by exactly that.
    const QString label = h.textOf(u"product.confirm"_s);
    const qint64 before = cart->cartTotal();
    QVERIFY(h.tap(u"product.confirm"_s));
    QVERIFY(h.waitGone(u"dialog:ProductDialog"_s));
    QCOMPARE(cart->cartTotalQuantity(), 2);
    const QString shown = label.mid(2, label.indexOf(u')') - 2);
    QCOMPARE(qRound64(shown.toDouble() * 100), cart->cartTotal() - before);
    QCOMPARE(cart->items().last().linePrice(), cart->cartTotal() - before);

    QVERIFY(h.tap(u"menu.category:mc-drinks"_s));
    QVERIFY(h.waitGone(u"menu.product:p-rice"_s));
    QVERIFY(h.tap(u"menu.viewCart"_s));
    QVERIFY(h.waitForItem(u"/cart"_s));
    SCREEN_VERIFY_CLEAN(h);
}

void TestOrderingScreens::tilePicturesLoadOrFail() {
    ScreenHarness h;
    QVERIFY(startLoaded(h, {u"p-tea"_s}));
    QVERIFY(h.showRoute(u"/menu"_s));
    // The grid shows at once; each picture arrives on its own, a failed one shows the error icon.
    QVERIFY(h.waitForItem(u"menu.product:p-tea"_s));
    auto status = [&h](const QString &id) {
        QQuickItem *picture = h.item(u"menu.product:"_s + id + u".picture"_s);
        return picture ? picture->property("status").toInt() : -1;
    };
    QVERIFY(h.waitUntil([&] { return status(u"p-rice"_s) == 1; })); // Image.Ready
    QVERIFY(h.waitUntil([&] { return status(u"p-tea"_s) == 3; }));  // Image.Error
    // The cart checks for open orders of the loaded store.
    QVERIFY(h.tap(u"menu.product:p-rice"_s));
    QVERIFY(h.tap(u"menu.viewCart"_s));
    QVERIFY(h.waitForItem(u"/cart"_s));
    QVERIFY(h.waitUntil([&] { return !h.backend().requestsTo(u"/store/s1/order/pageList"_s).isEmpty(); }));
    const QList<RecordedRequest> afterCart = h.backend().requestsTo(u"/store/s1/order/pageList"_s);
    QCOMPARE(afterCart.size(), 1);
    QCOMPARE(afterCart.first().queryValue(u"storeId"_s), u"s1"_s);
    QCOMPARE(afterCart.first().queryValue(u"status"_s), u"PENDING PROCESSING"_s);
    // Qt logs each failed transfer itself; those lines, and nothing else, are expected here.
    QVERIFY(!h.warnings().isEmpty());
    for (const QString &warning : h.warnings())
        QVERIFY2(warning.contains(u"p-tea.png"_s), qPrintable(warning));
}

void TestOrderingScreens::listViewMenu() {
    ScreenHarness h;
    QVERIFY(startLoaded(h));
    h.root().appState()->setMenuView(SettingEnums::MenuView::LIST);
    QVERIFY(openFromHome(h, u"/menu"_s));
    QVERIFY(h.waitForItem(u"menu.product:p-greens"_s));
    h.shot(u"menu-list"_s);
    QVERIFY(h.tap(u"menu.back"_s));
    QCOMPARE(h.root().navigator()->currentRoute(), u"/home"_s);
    SCREEN_VERIFY_CLEAN(h);
}

void TestOrderingScreens::cartPageOffers_data() {
    QTest::addColumn<QList<PaymentMethod>>("methods");
    QTest::addColumn<bool>("names");
    QTest::addColumn<QString>("shot");
    QTest::newRow("one method") << QList{PaymentMethod::ASSEMBLYPAYMENT} << false << u"cart"_s;
    QTest::newRow("other QR only") << QList{PaymentMethod::SUPERPAY, PaymentMethod::MPAY} << true
                                   << u"cart-qr-names"_s;
    QTest::newRow("HuePay with card")
        << QList{PaymentMethod::HUEPAY, PaymentMethod::ASSEMBLYPAYMENT} << false << u"cart-tiles"_s;
    QTest::newRow("four tiles") << QList{PaymentMethod::HUEPAY, PaymentMethod::PYNG, PaymentMethod::CHINAPAY,
                                         PaymentMethod::ASSEMBLYPAYMENT}
                                << true << u"cart-four-tiles"_s;
    QTest::newRow("none") << QList<PaymentMethod>{} << false << u"cart-no-methods"_s;
}

void TestOrderingScreens::cartPageOffers() {
    QFETCH(QList<PaymentMethod>, methods);
    QFETCH(bool, names);
    QFETCH(QString, shot);
    ScreenHarness h;
    QVERIFY(startLoaded(h));
    AppState *app = h.root().appState();
    app->setInputUserName(names);
    for (const PaymentMethodOption &o : app->paymentMethodOptions())
        app->updatePaymentMethodStoreAvailable(o.method, methods.contains(o.method));
    CartState *cart = h.root().cartState();
    QVERIFY(h.showRoute(u"/menu"_s));
    QVERIFY(h.tap(u"menu.product:p-rice"_s));
    QVERIFY(h.tap(u"menu.product:p-beef"_s));
    QVERIFY(h.tap(u"product.value:0.1"_s));
    QVERIFY(h.tap(u"product.tab:1"_s));
    QVERIFY(h.tap(u"product.value:1.1.plus"_s));
    QVERIFY(h.tap(u"product.value:1.1.plus"_s));
    QVERIFY(h.tap(u"product.confirm"_s));
    cart->updateNote(QString());
    QVERIFY(h.tap(u"menu.viewCart"_s));
    QVERIFY(h.waitForItem(u"/cart"_s));
    QVERIFY(h.waitUntil([&] { return h.item(u"cart.note"_s) || methods.isEmpty(); }));
    h.shot(shot);
    if (names) {
        // The names are typed on the kiosk's keyboard, the field following every key.
        QVERIFY(h.tap(u"cart.firstName"_s));
        QVERIFY(h.waitForItem(u"keyboard.key:a"_s));
        QVERIFY(h.typeKeys(u"keyboard.key:"_s, u"mei"_s));
        h.shot(shot + u"-keyboard"_s);
        QVERIFY(h.tap(u"textEditing.close"_s));
        QVERIFY(h.waitGone(u"dialog:TextEditingDialog"_s));
        QVERIFY(h.tap(u"cart.lastName"_s));
        QVERIFY(h.waitForItem(u"keyboard.key:a"_s));
        QVERIFY(h.typeKeys(u"keyboard.key:"_s, u"chen"_s));
        QVERIFY(h.tap(u"textEditing.close"_s));
        QVERIFY(h.waitGone(u"dialog:TextEditingDialog"_s));
        QCOMPARE(h.item(u"cart.firstName"_s)->property("value").toString(), u"mei"_s);
        QCOMPARE(h.item(u"cart.lastName"_s)->property("value").toString(), u"chen"_s);
    }
    if (!methods.isEmpty() && methods.size() != 2 && !names) {
        // Empty-cart confirmation: cancel keeps the lines.
        QVERIFY(h.tap(u"cart.emptyCart"_s));
        QVERIFY(h.waitForItem(u"cart.emptyConfirm.cancel"_s));
        h.shot(shot + u"-empty-confirm"_s);
        QVERIFY(h.tap(u"cart.emptyConfirm.cancel"_s));
        QCOMPARE(cart->cartTotalQuantity(), 2);
    }
    QVERIFY(h.tap(u"cart.addMore"_s));
    QCOMPARE(h.root().navigator()->currentRoute(), u"/menu"_s);
    SCREEN_VERIFY_CLEAN(h);
}

void TestOrderingScreens::cartLineEditAndRemove() {
    ScreenHarness h;
    QVERIFY(startLoaded(h));
    CartState *cart = h.root().cartState();
    QVERIFY(h.showRoute(u"/menu"_s));
    QVERIFY(h.tap(u"menu.product:p-beef"_s));
    QVERIFY(h.tap(u"product.value:0.0"_s));
    QVERIFY(h.tap(u"product.confirm"_s));
    QVERIFY(h.tap(u"menu.product:p-dumpling"_s));
    QVERIFY(h.tap(u"menu.viewCart"_s));
    QVERIFY(h.waitForItem(u"/cart"_s));
    const QString soup = *cart->items().at(0).itemUuid;
    const QString dumplings = *cart->items().at(1).itemUuid;

    QVERIFY(h.tap(u"cart.edit:"_s + soup));
    QVERIFY(h.waitForItem(u"dialog:ProductDialog"_s));
    QVERIFY(h.tap(u"product.value:0.1"_s));
    QVERIFY(h.tap(u"product.confirm"_s));
    QVERIFY(h.waitGone(u"dialog:ProductDialog"_s));
    QCOMPARE(cart->cartTotal(), 1650 + 150 + 1250);

    QVERIFY(h.tap(u"cart.remove:"_s + dumplings));
    QVERIFY(h.waitForItem(u"cart.removeConfirm.confirm"_s));
    h.shot(u"cart-remove-confirm"_s);
    QVERIFY(h.tap(u"cart.removeConfirm.confirm"_s));
    QCOMPARE(cart->cartTotalQuantity(), 1);
    QCOMPARE(cart->items().first().product.id, u"p-beef"_s);
    // The last line gone, the page closes.
    const QString left = *cart->items().first().itemUuid;
    QVERIFY(h.tap(u"cart.remove:"_s + left));
    QVERIFY(h.tap(u"cart.removeConfirm.confirm"_s));
    QVERIFY(h.waitUntil([&] { return h.root().navigator()->currentRoute() == u"/menu"_s; }));
    SCREEN_VERIFY_CLEAN(h);
}

void TestOrderingScreens::stepPages() {
    ScreenHarness h;
    QVERIFY(startLoaded(h));
    h.root().appState()->setOrderMode(SettingEnums::OrderMode::STEP);
    CartState *cart = h.root().cartState();
    QVERIFY(openFromHome(h, u"/menu_step"_s));
    QVERIFY(h.waitForItem(u"menuStep.category:cat-1"_s));
    h.shot(u"/menu_step"_s);
    QVERIFY(h.tap(u"menuStep.category:cat-1"_s));
    QVERIFY(h.waitForItem(u"/category"_s));
    QVERIFY(h.waitForItem(u"category.product:p-beef"_s));
    h.shot(u"/category"_s);
    // No options: added, and back on the step menu.
    QVERIFY(h.tap(u"category.product:p-rice"_s));
    QVERIFY(h.waitForItem(u"/menu_step"_s));
    QCOMPARE(cart->cartTotalQuantity(), 1);

    QVERIFY(h.tap(u"menuStep.category:cat-1"_s));
    QVERIFY(h.tap(u"category.product:p-beef"_s));
    QVERIFY(h.waitForItem(u"/product"_s));
    QVERIFY(h.waitForItem(u"productPage.confirm"_s));
    QVERIFY(h.tap(u"productPage.value:0.0"_s));
    h.shot(u"/product"_s);
    QVERIFY(h.tap(u"productPage.confirm"_s));
    QVERIFY(h.waitUntil([&] { return h.root().navigator()->currentRoute() == u"/menu_step"_s; }));
    QCOMPARE(cart->cartTotalQuantity(), 2);

    // Tabs mode shows one tab per option with previous / next.
    h.root().appState()->setSuboptionMode(SettingEnums::SuboptionMode::NEW);
    QVERIFY(h.tap(u"menuStep.category:cat-1"_s));
    QVERIFY(h.tap(u"category.product:p-beef"_s));
    QVERIFY(h.waitForItem(u"productPage.tab:1"_s));
    QVERIFY(h.tap(u"productPage.next"_s));
    h.shot(u"product-tabs"_s);
    QVERIFY(h.tap(u"productPage.prev"_s));
    QVERIFY(h.tap(u"productPage.back"_s));
    QVERIFY(h.tap(u"category.back"_s));
    QVERIFY(h.tap(u"menuStep.back"_s));
    QCOMPARE(cart->cartTotalQuantity(), 0);
    SCREEN_VERIFY_CLEAN(h);
}

void TestOrderingScreens::scanDialogTakesTheCode() {
    ScreenHarness h;
    QVERIFY(startLoaded(h));
    QVERIFY(h.waitForItem(u"/home"_s));
    QVERIFY(h.openDialog(u"TableScanDialog"_s) != 0);
    h.shot(u"TableScanDialog"_s);
    for (const char c : {'B', '1', '2'})
        QTest::keyClick(h.window(), c);
    QTest::keyClick(h.window(), Qt::Key_Return);
    QVERIFY(h.waitGone(u"dialog:TableScanDialog"_s));
    QCOMPARE(h.root().cartState()->noteText(), u"B12"_s);
    // Closing without a scan leaves the note.
    QVERIFY(h.openDialog(u"TableScanDialog"_s) != 0);
    QVERIFY(h.tap(u"tableScan.close"_s));
    QVERIFY(h.waitGone(u"dialog:TableScanDialog"_s));
    QCOMPARE(h.root().cartState()->noteText(), u"B12"_s);
    SCREEN_VERIFY_CLEAN(h);
}

void TestOrderingScreens::endPages() {
    for (bool names : {false, true}) {
        ScreenHarness h;
        QVERIFY(startLoaded(h));
        h.root().appState()->setInputUserName(names);
        Order order;
        order.uuid = u"0b7e8a52-1c3d-4e5f-9a6b-7c8d9e0f1a2b"_s;
        order.storeId = u"s1"_s;
        order.orderNumber = 27;
        order.firstName = u"Ann"_s;
        order.lastName = u"Lee"_s;
        QVERIFY(openFromHome(h, u"/order_complete"_s, QVariant::fromValue(OrderCompleteArguments{order})));
        QVERIFY(h.waitForItem(names ? u"orderComplete.qrSmall"_s : u"orderComplete.qr"_s));
        h.shot(names ? u"order_complete-names"_s : u"/order_complete"_s);
        QVERIFY(h.tap(u"orderComplete.back"_s));
        QVERIFY(h.waitUntil([&] { return h.root().navigator()->currentRoute() == u"/home"_s; }));
        SCREEN_VERIFY_CLEAN(h);
    }
    ScreenHarness h;
    QVERIFY(startLoaded(h));
    QVERIFY(openFromHome(h, u"/order_failed"_s));
    h.shot(u"/order_failed"_s);
    QVERIFY(h.tap(u"orderFailed.back"_s));
    QVERIFY(h.waitUntil([&] { return h.root().navigator()->currentRoute() == u"/home"_s; }));
    SCREEN_VERIFY_CLEAN(h);
}

QTEST_MAIN(TestOrderingScreens)
#include "tst_orderingscreens.moc"
