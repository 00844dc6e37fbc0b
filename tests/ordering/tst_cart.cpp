/*
 * Checks the cart on its own, without backend, database or station: its totals, line ids, line
 * formats, edits and list model. The tests build a CartState straight on recording screen
 * services, adding a fake app state only where the surcharge and discount settings matter, so
 * nothing here has to wait for a reply. Lines go in through addToCart, and the effects are read
 * from the cart's getters, its signals, the navigator or the item model. The expected money values
 * are whole cents.
 */
#include "FakeOrderingAppState.h"
#include "OrderingRig.h"
#include "RecordingUiServices.h"
#include "states/CartState.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace ordering;

// Qt Test runs the private slots one after another, and calls totals once for each row that
// totals_data adds. No cart is shared between tests.
class TestCart : public QObject {
    Q_OBJECT
private slots:
    void totals_data();
    void totals();
    void optionPricesCountTowardsTheTotal();
    void linesGetTheirIds();
    void lineForms();
    void stationItemsTakeNewIdsEachCall();
    void removingTheLastLinePopsTheCartPage();
    void outOfRangeEditsChangeNothing();
    void emptyCartKeepsTypeAndNames();
    void modelFollowsTheLines();
};

void TestCart::totals_data() {
    // The column types must match the values streamed into the rows exactly, which is why the rows
    // spell out 0LL for qint64 and std::optional<int>() for a missing discount.
    QTest::addColumn<QList<qint64>>("lines");
    QTest::addColumn<int>("defaultSurcharge");
    QTest::addColumn<std::optional<int>>("defaultDiscount");
    QTest::addColumn<qint64>("surcharge");
    QTest::addColumn<qint64>("discount");
    QTest::addColumn<qint64>("total");

    QTest::newRow("empty cart") << QList<qint64>{} << 0 << std::optional<int>() << 0LL << 0LL << 0LL;
    QTest::newRow("no adjustments") << QList<qint64>{1250, 800} << 0 << std::optional<int>() << 0LL << 0LL
                                    << 2050LL;
    // The surcharge works on whole dollars: 2050 cents are 20.5 dollars, rounded up to 21, and a
    // setting of 100 takes one cent per dollar, so 21 is added and the total is 2071.
    QTest::newRow("20.5 dollars round up")
        << QList<qint64>{2050} << 100 << std::optional<int>() << 21LL << 0LL << 2071LL;
    QTest::newRow("20.49 dollars round down")
        << QList<qint64>{2049} << 100 << std::optional<int>() << 20LL << 0LL << 2069LL;
    // Shows the order of rounding. The dollars are rounded first, 20.49 to 20, and the setting 150
    // to 2, giving 20 x 2 = 40. Taking two percent of 2049 directly would give 40.98 and so 41.
    QTest::newRow("setting 150 is two hundreds")
        << QList<qint64>{2049} << 150 << std::optional<int>() << 40LL << 0LL << 2089LL;
    QTest::newRow("setting 149 is one hundred")
        << QList<qint64>{2049} << 149 << std::optional<int>() << 20LL << 0LL << 2069LL;
    // The discount follows the same dollar rule: 12.34 becomes 12, the setting 1000 is ten
    // hundreds, and 12 x 10 = 120 leaves 1234 - 120 = 1114.
    QTest::newRow("discount 1000 on 12.34")
        << QList<qint64>{1234} << 0 << std::optional<int>(1000) << 0LL << 120LL << 1114LL;
    // Both at once on 20 dollars: 20 x 2 = 40 is added and 20 x 5 = 100 is taken off, so 2000
    // becomes 1940.
    QTest::newRow("surcharge and discount")
        << QList<qint64>{1000, 1000} << 200 << std::optional<int>(500) << 40LL << 100LL << 1940LL;
    // By the dollar rule 1.50 becomes 2, and 2 x 500 would take off 1000 cents. The discount stops
    // at the 150 the lines are worth, so the total is 0 and not negative.
    QTest::newRow("discount capped at the lines")
        << QList<qint64>{150} << 0 << std::optional<int>(50000) << 0LL << 150LL << 0LL;
    QTest::newRow("discount on an empty cart")
        << QList<qint64>{} << 0 << std::optional<int>(1000) << 0LL << 0LL << 0LL;
}

void TestCart::totals() {
    QFETCH(QList<qint64>, lines);
    QFETCH(int, defaultSurcharge);
    QFETCH(std::optional<int>, defaultDiscount);
    RecordingUiServices ui;
    FakeOrderingAppState app;
    // The settings are in place before the cart is built and filled, so the totals never depend on
    // a change made halfway.
    app.settings.defaultSurcharge = defaultSurcharge;
    app.settings.defaultDiscount = defaultDiscount;
    CartPeers peers;
    peers.appState = &app;
    CartState cart(ui, peers);
    for (qint64 price : lines)
        cart.addToCart({}, product(QStringLiteral("p"), price));
    QTEST(cart.cartTotal(), "total");
    QTEST(cart.surcharge(), "surcharge");
    QTEST(cart.customDiscount(), "discount");
}

void TestCart::optionPricesCountTowardsTheTotal() {
    // Option prices count towards the line price: 1000 + 2 x 150 + 50.
    RecordingUiServices ui;
    FakeOrderingAppState app;
    CartPeers peers;
    peers.appState = &app;
    CartState cart(ui, peers);
    cart.addToCart({chosen(QStringLiteral("size"), 150, 2), chosen(QStringLiteral("sauce"), 50)},
                   product(QStringLiteral("p"), 1000));
    QCOMPARE(cart.cartTotal(), 1350);
    // Only lines are counted here. The option quantity of 2 raises the price but not the number of
    // items.
    QCOMPARE(cart.cartTotalQuantity(), 1);
}

void TestCart::linesGetTheirIds() {
    RecordingUiServices ui;
    CartState cart(ui);
    // The same product added twice gives two separate lines, not one line with a higher quantity.
    cart.addToCart({}, product(QStringLiteral("p"), 500));
    cart.addToCart({}, product(QStringLiteral("p"), 500));
    QCOMPARE(cart.cartTotalQuantity(), 2);
    // These are copies, so the ids made below belong to the copies and the cart's own lines are
    // left alone.
    CartItem first = cart.items().at(0);
    CartItem second = cart.items().at(1);
    first.createItemUuid();
    second.createItemUuid();
    QVERIFY(first.itemUuid && second.itemUuid);
    QVERIFY(*first.itemUuid != *second.itemUuid);
    QCOMPARE(*first.sameItem, QStringList{*first.itemUuid});
    const QString kept = *first.itemUuid;
    // A second call must change nothing: the id stays, and sameItem does not gain a second entry.
    first.createItemUuid();
    QCOMPARE(*first.itemUuid, kept);
    QCOMPARE(first.sameItem->size(), 1);
}

// One line has three written forms that differ in price and content: the backend's JSON, the
// database row and the station's item. The second option group has quantity 0 to show which forms
// keep an unchosen group.
void TestCart::lineForms() {
    CartItem item;
    item.product = product(QStringLiteral("p-7"), 1000);
    PrintZone zone;
    item.product.printZone = zone;
    item.options = {chosen(QStringLiteral("size"), 150), chosen(QStringLiteral("extra"), 70, 0)};
    item.note = QStringLiteral("no chilli");

    const QJsonObject api = item.toJson().toJsonObject();
    // The keys are compared on toJson() itself because the order matters, and a QJsonObject would
    // sort them.
    QCOMPARE(item.toJson().keys(),
             (QStringList{"productId", "price", "quantity", "options", "note", "pagerNum"}));
    // 1000 for the product plus 1 x 150, while the 70 of the unchosen group counts 0 times.
    QCOMPARE(api.value("price").toInteger(), 1150);
    QCOMPARE(api.value("options").toArray().size(), 1); // the unchosen group is left out
    QCOMPARE(api.value("pagerNum").toString(), QString());

    // A database row needs both an item id and an order id. The first call fails for lack of the
    // item id, the second, after createItemUuid, for an empty order id.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, item.toOrderItem(QStringLiteral("o-1")));
    item.createItemUuid();
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, item.toOrderItem(QString()));
    const OrderItemsCompanion row = item.toOrderItem(QStringLiteral("o-1"));
    QCOMPARE(row.unitPrice.value(), std::optional<qint64>(1000)); // the product alone
    QCOMPARE(row.uuid.value(), item.itemUuid);
    QCOMPARE(row.sameItem.value(), item.itemUuid);
    QCOMPARE(row.note.value(), std::optional<QString>(QStringLiteral("no chilli")));
    QVERIFY(row.printZone.present() && !row.printZone.isNull());
    // The row keeps both groups, the unchosen one too, unlike the backend form with its single
    // group.
    QCOMPARE(QJsonDocument::fromJson(row.options.value()->toUtf8()).array().size(), 2);
    // Not present means the column is left out of the write, which differs from present but null,
    // as the bare line below has for its print zone and note.
    QVERIFY(!row.status.present() && !row.pagerNum.present());

    const QJsonObject station = item.toSocketItem().toJsonObject();
    // The station gets the price with options, 1150, on the item and the plain 1000 inside the
    // product.
    QCOMPARE(station.value("unitPrice").toInteger(), 1150);
    QCOMPARE(station.value("status").toString(), QStringLiteral("PROCESSING"));
    QCOMPARE(station.value("product").toObject().value("price").toInteger(), 1000);
    QVERIFY(station.value("itemId").toString() != *item.itemUuid);

    CartItem bare;
    bare.product = product(QStringLiteral("p-8"), 300);
    bare.createItemUuid();
    QVERIFY(bare.toOrderItem(QStringLiteral("o-1")).printZone.isNull());
    QVERIFY(bare.toOrderItem(QStringLiteral("o-1")).note.isNull());
    QCOMPARE(bare.toJson().toJsonObject().value("note").toString(), QString());
}

void TestCart::stationItemsTakeNewIdsEachCall() {
    RecordingUiServices ui;
    CartState cart(ui);
    cart.addToCart({}, product(QStringLiteral("a"), 100));
    cart.addToCart({}, product(QStringLiteral("b"), 200));
    const QJsonArray first = cart._buildSocketItems().toJsonArray();
    const QJsonArray second = cart._buildSocketItems().toJsonArray();
    QCOMPARE(first.size(), 2);
    QVERIFY(first.at(0).toObject().value("itemId") != second.at(0).toObject().value("itemId"));
    QCOMPARE(first.at(1).toObject().value("product").toObject().value("id").toString(), pid("b"));
}

void TestCart::removingTheLastLinePopsTheCartPage() {
    RecordingUiServices ui;
    CartState cart(ui);
    ui.navigator().pushNamed(QStringLiteral("/menu"));
    ui.navigator().pushNamed(QStringLiteral("/cart"));
    cart.addToCart({}, product(QStringLiteral("a"), 100));
    cart.addToCart({}, product(QStringLiteral("b"), 200));
    cart.removeFromCart(0);
    QCOMPARE(ui.navigator().currentRoute(), QStringLiteral("/cart"));
    QCOMPARE(cart.items().first().product.id, pid("b"));
    cart.removeFromCart(0);
    QCOMPARE(ui.navigator().currentRoute(), QStringLiteral("/menu"));
}

void TestCart::outOfRangeEditsChangeNothing() {
    RecordingUiServices ui;
    CartState cart(ui);
    cart.addToCart({}, product(QStringLiteral("a"), 100));
    // The spy is made after the first addToCart, so it counts only what the refused edits emit.
    // Index 1 equals the size of the cart and is the first one out of range.
    QSignalSpy changed(&cart, &CartState::changed);
    // Each expected warning has to be registered before the call that logs it, and the test also
    // fails when a registered one does not appear.
    QTest::ignoreMessage(QtWarningMsg, "removeFromCart: no line at 3");
    QTest::ignoreMessage(QtWarningMsg, "removeFromCart: no line at -1");
    QTest::ignoreMessage(QtWarningMsg, "updateCartItem: no line at 1");
    cart.removeFromCart(3);
    cart.removeFromCart(-1);
    cart.updateCartItem(1, std::nullopt, {}, product(QStringLiteral("x"), 1));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(cart.items().size(), 1);
    cart.updateCartItem(0, QStringLiteral("hot"), {}, product(QStringLiteral("x"), 1));
    QCOMPARE(cart.items().first().product.id, pid("x"));
    QCOMPARE(cart.items().first().note, std::optional<QString>(QStringLiteral("hot")));
}

void TestCart::emptyCartKeepsTypeAndNames() {
    RecordingUiServices ui;
    CartState cart(ui);
    int animations = 0;
    cart.setOrderType(OrderType::TAKEAWAY);
    cart.updateFirstName(QStringLiteral("Mia"));
    cart.updateLastName(QStringLiteral("Tan"));
    cart.updateNote(QStringLiteral("quick "));
    cart.updatePaymentMethod(PaymentMethod::PYNG);
    cart.addToCart({}, product(QStringLiteral("a"), 100), std::nullopt, [&] { ++animations; });
    QCOMPARE(animations, 1);
    // Clears what belongs to one order, namely lines, note, payment method, order and surcharge.
    // The order type and the names are expected to survive.
    cart.emptyCart();
    QVERIFY(cart.items().isEmpty());
    QVERIFY(!cart.note() && !cart.paymentMethod() && !cart.order());
    QCOMPARE(cart.surcharge(), 0);
    QCOMPARE(cart.orderType(), OrderType::TAKEAWAY);
    QCOMPARE(cart.firstnameText(), QStringLiteral("Mia"));
    QCOMPARE(cart.lastnameText(), QStringLiteral("Tan"));
}

void TestCart::modelFollowsTheLines() {
    RecordingUiServices ui;
    CartState cart(ui);
    CartItemsModel *model = cart.itemsModel();
    // The spies are attached before the first line is added so that both insertions are counted.
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    cart.addToCart({chosen(QStringLiteral("size"), 150)}, product(QStringLiteral("a"), 100),
                   QStringLiteral("n"));
    cart.addToCart({}, product(QStringLiteral("b"), 200));
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(inserted.count(), 2);
    const QModelIndex first = model->index(0);
    // 100 for the product plus 150 for the chosen size.
    QCOMPARE(model->data(first, CartItemsModel::LinePriceRole).toLongLong(), 250);
    QCOMPARE(model->data(first, CartItemsModel::NoteRole).toString(), QStringLiteral("n"));
    QCOMPARE(model->data(first, CartItemsModel::OptionNamesRole).toStringList(),
             QStringList{QStringLiteral("size value")});
    cart.removeFromCart(1);
    QCOMPARE(removed.count(), 1);
    cart.emptyCart();
    // Emptying is announced as one model reset, not as a removal for each row.
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model->rowCount(), 0);
}

// Runs on QCoreApplication, which is enough because item models and signals are part of Qt Core.
QTEST_GUILESS_MAIN(TestCart)
#include "tst_cart.moc"
