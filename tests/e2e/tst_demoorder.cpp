// The kiosk's cart ordering from the demo restaurant: the real CartState, backend client and
// database against the demo backend, from the first line to the completed page.
#include "DemoBackend.h"
#include "OrderingRig.h"

#include <QJsonArray>
#include <QTest>

using namespace ordering;
using namespace Qt::StringLiterals;

namespace {

// Takes a cart from its first product to a paid order, once for each of two payment methods. The
// rig supplies the cart, a recording user interface and a database, while a demo backend started
// in the test answers the requests. The test signs in with the backend's own account data, creates
// the order, plays the customer's part in the payment dialog, then compares the order on the final
// page with the backend's copy and the stored one.
const QString kData = QStringLiteral(VORNEX_DEMO_DATA_DIR) + u"/restaurant.json"_s;

// The first value of each required group, and nothing of the optional ones.
QList<OptionState> requiredChoices(const Product &product) {
    // A group without a minimum counts as optional. A group with a minimum of 2 gets its first
    // value with quantity 2, so it must have at least one value.
    QList<OptionState> chosen;
    for (const Option &option : product.options) {
        if (option.min.value_or(0) < 1)
            continue;
        OptionState state;
        state.option = option;
        state.optionValuesState = QList<OptionValueState>{{option.optionValues.first(), *option.min}};
        state.quantity = *option.min;
        chosen << state;
    }
    return chosen;
}

} // namespace

class TestDemoOrder : public QObject {
    Q_OBJECT
private slots:
    void cartIsPaidAndCompleted_data();
    void cartIsPaidAndCompleted();
};

void TestDemoOrder::cartIsPaidAndCompleted_data() {
    // The rows pick the two branches below, which differ in dialog, payment handler and the order
    // of closing.
    QTest::addColumn<PaymentMethod>("method");
    QTest::newRow("card terminal") << PaymentMethod::ASSEMBLYPAYMENT;
    QTest::newRow("qr wallet") << PaymentMethod::MPAY;
}

void TestDemoOrder::cartIsPaidAndCompleted() {
    QFETCH(PaymentMethod, method);
    OrderingRig rig;
    DemoBackend demo(kData, QString());
    QVERIFY(demo.start());
    const DemoRestaurant &shop = demo.restaurant();
    Constants::setEnvironment(
        {{u"APIRUI"_s, demo.baseUrl()}, {u"WHERE_AM_I"_s, u"dev"_s}, {u"APIKEY"_s, u"k"_s.repeated(32)}});
    // The token comes from the same restaurant data the backend serves, so no sign-in step is
    // needed.
    rig.secrets.set(u"accessToken"_s, shop.account().value(u"accessToken"_s).toString());
    QJsonObject profile = shop.profile();
    // Tables and print zones are held apart from the profile, so they are merged in before
    // parsing. The table chosen next depends on it.
    profile.insert(u"tables"_s, shop.tables());
    profile.insert(u"printZones"_s, shop.printZones());
    rig.app.store = StoreDetail::fromJson(JsonReader(profile));
    // Index 4 is the fifth table, whose code "T5" must turn up on the created order.
    rig.app.settings.table = rig.app.store->tables.at(4);
    rig.ui.navigator().pushNamed(u"/menu"_s);
    rig.ui.navigator().pushNamed(u"/cart"_s);

    // A laksa with its required choices and a dumpling sampler of six.
    QList<Product> picked;
    // Looping over the names first fixes the order of `picked`. The size check catches a name that
    // is missing or matches twice.
    for (const QString &name : {u"Chicken Laksa"_s, u"Dumpling Sampler (6)"_s})
        for (const QJsonObject &p : shop.products())
            if (p.value(u"name"_s).toString() == name)
                picked << Product::fromJson(JsonReader(p));
    QCOMPARE(picked.size(), 2);
    for (const Product &p : picked)
        rig.cart->addToCart(requiredChoices(p), p, std::nullopt, {});
    const qint64 total = rig.cart->cartTotal();
    // The cart must come to 3340, and the created order must carry the same amount.
    QCOMPARE(total, 1850 + 1490);
    rig.cart->updatePaymentMethod(method);
    runTask(rig.cart->createOrder());
    QVERIFY(rig.cart->order());
    QCOMPARE(rig.cart->order()->amount, total);
    QCOMPARE(rig.cart->order()->tableCode, std::optional(u"T5"_s));

    const QString dialogName =
        method == PaymentMethod::MPAY ? u"QrCodePayDialog"_s : u"EftposPaymentConfirmDialog"_s;
    QVERIFY(rig.waitForDialog(dialogName));
    // The transaction id is taken from the dialog's arguments, as the payment handlers need the
    // one this order was given.
    const QString txId = rig.ui.lastDialog(dialogName).arguments.value("transactionId").toString();
    // The wallet dialog is closed before its handler runs, with the loading display shown in
    // between. The card handler runs while its dialog is still open.
    if (method == PaymentMethod::MPAY) {
        QVERIFY(rig.ui.closeDialog(dialogName));
        rig.ui.showLoading();
        runTask(rig.cart->handleQrcodePay(txId, true));
    } else {
        runTask(rig.cart->handleSpiOrderPay(txId, method, u"CUSTOMER COPY APPROVED"_s));
        QVERIFY(rig.ui.closeDialog(dialogName));
    }
    // The route and the stored order are examined after the payment handler has finished, since
    // earlier they might not be settled.
    QVERIFY(rig.waitForPayHandlers(1));

    const RouteInfo *top = rig.ui.navigator().top();
    QVERIFY(top);
    QCOMPARE(top->name, CartState::kOrderCompleteRoute);
    // The order is read from the page's arguments, and its uuid is the key for both lookups that
    // follow.
    const Order shown = top->arguments.value<OrderCompleteArguments>().order;
    const std::optional<QJsonObject> atBackend = demo.orders().order(shown.uuid);
    QVERIFY(atBackend);
    QCOMPARE(atBackend->value(u"paymentStatus"_s).toString(), u"PAID"_s);
    const std::optional<Order> stored = rig.db.getOrderById(shown.uuid);
    QVERIFY(stored);
    QCOMPARE(stored->paymentStatus, PaymentStatus::PAID);
    QCOMPARE(stored->orderNumber, atBackend->value(u"orderNumber"_s).toInt());
    QCOMPARE(stored->items.size(), 2);
    // A toast would mean that some step reported a problem, even if the order ended up paid.
    QVERIFY2(rig.ui.toasts.isEmpty(), qPrintable(rig.ui.toastTexts().join(u'\n')));
}

QTEST_GUILESS_MAIN(TestDemoOrder)
#include "tst_demoorder.moc"
