// The demo restaurant's backend and station, read back with the kiosk's own readers and states.
#include "DemoBackend.h"
#include "DemoStation.h"
#include "RecordingUiServices.h"
#include "TaskRunner.h"
#include "TestSupport.h"
#include "models/Order.h"
#include "models/StoreThumbnail.h"
#include "models/Transaction.h"
#include "models/WindcaveMeta.h"
#include "service/Services.h"
#include "service/socket/SocketOrderNormalizer.h"
#include "states/AppState.h"
#include "utils/Constants.h"
#include "utils/Preferences.h"
#include "utils/SecretStore.h"
#include "utils/json/JsonReader.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The macro has to expand to a string literal, because QStringLiteral accepts nothing else.
// brokenRestaurantFileIsNamed() also reads this file, as the base for its damaged copies.
const QString kData = QStringLiteral(VORNEX_DEMO_DATA_DIR) + u"/restaurant.json"_s;
const QString kImages = QStringLiteral(VORNEX_DEMO_DATA_DIR) + u"/images"_s;

using ProductRule = std::function<bool(const Product &)>;

// True when at least one option group passes the rule. A product without groups fails whatever the
// rule, since any_of is false on an empty range.
bool hasGroup(const Product &p, const std::function<bool(const Option &)> &rule) {
    return std::any_of(p.options.begin(), p.options.end(), rule);
}

} // namespace

// Tests the demo backend through the kiosk's own client code instead of raw replies. Qt Test runs
// init() and cleanup() around each test function and each data row, so a row starts with a new
// backend, signed in, and may place orders or spoil the token without touching the next one.
class TestDemoBackend : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void storeLoadsIntoTheAppState();
    void menuHoldsEveryOrderingRule_data();
    void menuHoldsEveryOrderingRule();
    void signIn_data();
    void signIn();
    void callsWithoutTheTokenAreRefused();
    void orderIsPaidByItsCallback_data();
    void orderIsPaidByItsCallback();
    void windcaveApprovesAfterPolls_data();
    void windcaveApprovesAfterPolls();
    void addedLinesAndOrderPages();
    void tokenCheckStaffCallAndOfflineSync();
    void imagesAreServed_data();
    void imagesAreServed();
    void stationSnapshotAndPaidOrder();
    void brokenRestaurantFileIsNamed_data();
    void brokenRestaurantFileIsNamed();

private:
    QJsonObject call(HttpMethod method, const QString &path, const QJsonObject &body = {},
                     QList<QPair<QString, QString>> params = {});
    QJsonObject orderRequest();
    QString firstMenuUuid() const;

    std::unique_ptr<DemoBackend> m_backend;
    std::unique_ptr<RecordingUiServices> m_ui;
    // Shared with m_services: tests change the token here after the services are built and expect
    // the next call to use it, and a refused call removes it from here.
    MemorySecretStore m_secrets;
    std::unique_ptr<Services> m_services;
    std::unique_ptr<Preferences> m_prefs;
    std::unique_ptr<AppState> m_state;
    // The demo store's id, read from the loaded restaurant in init() and put into most request
    // paths.
    QString m_store;
};

// The order matters: the restaurant is loaded by starting the backend, its address must be in the
// environment before calls are made, and the app state is built last on top of the services and
// preferences.
void TestDemoBackend::init() {
    m_backend = std::make_unique<DemoBackend>(kData, kImages);
    QVERIFY(m_backend->start());
    m_store = m_backend->restaurant().storeId();
    // Calls carry paths such as "/account/" without a host; this setting is what leads them to the
    // demo backend.
    Constants::setEnvironment({{u"APIRUI"_s, m_backend->baseUrl()},
                               {u"WHERE_AM_I"_s, u"dev"_s},
                               {u"APIKEY"_s, u"k"_s.repeated(32)}});
    // The demo account's own token, so a test is signed in without going through the login route.
    // signIn() removes it first.
    m_secrets.set(u"accessToken"_s, m_backend->restaurant().account().value(u"accessToken"_s).toString());
    m_ui = std::make_unique<RecordingUiServices>();
    m_services = std::make_unique<Services>(m_secrets, m_ui.get(), 2000ms);
    m_prefs = std::make_unique<Preferences>(testsupport::makeTempDir() + u"/prefs.json"_s);
    // Stored before AppState is built on these preferences, so the state finds its store from the
    // start.
    m_prefs->setString(AppState::kStoreIdKey, m_store);
    m_state = std::make_unique<AppState>(*m_prefs, Setting{}, u"en"_s, true);
    m_state->attachServices(
        *m_services, *m_ui, nullptr, nullptr, [] { return QDateTime::currentDateTime(); },
        PaymentStateHooks{});
}

// Torn down from the user to the used: the state goes before the services it was attached to, and
// these before the backend they call. The next init() can then replace m_ui and m_prefs with
// nothing left that refers to them.
void TestDemoBackend::cleanup() {
    m_state.reset();
    m_services.reset();
    m_backend.reset();
}

// Sends one request through the kiosk's services and runs the task to its end. A refusal by the
// backend comes out as an ApiError, so a test that ignores the reply still checks that the call
// was accepted.
QJsonObject TestDemoBackend::call(HttpMethod method, const QString &path, const QJsonObject &body,
                                  QList<QPair<QString, QString>> params) {
    RequestOptions options;
    options.params = std::move(params);
    // A body given with another method is dropped. Post and Put send one even when it is empty, as
    // "{}".
    if (method == HttpMethod::Post || method == HttpMethod::Put)
        options.payload = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return runTask(m_services->requestObject(method, path, options));
}

// Needs a menu list with at least one entry, since first() must not be called on an empty array.
QString TestDemoBackend::firstMenuUuid() const {
    return m_backend->restaurant().menuList().first().toObject().value(u"uuid"_s).toString();
}

// A cart of one laksa with its required choices and an extra topping, as the kiosk sends it.
QJsonObject TestDemoBackend::orderRequest() {
    // Found by its name, so renaming the dish in the restaurant file leaves this object empty and
    // the order without a product id.
    QJsonObject laksa;
    for (const QJsonObject &p : m_backend->restaurant().products())
        if (p.value(u"name"_s).toString() == u"Chicken Laksa"_s)
            laksa = p;
    const QJsonArray groups = laksa.value(u"options"_s).toArray();
    QJsonArray options;
    // Grows into the full unit price in cents: the dish plus the chosen value of each group. The
    // tests compare the backend's own total with it.
    qint64 price = laksa.value(u"price"_s).toInteger();
    for (const QJsonValue &g : groups) {
        const QJsonObject group = g.toObject();
        // Takes the first value of each group, once. orderIsPaidByItsCallback() relies on this: it
        // expects three groups, with "Egg noodles" chosen in the first.
        const QJsonObject first = group.value(u"optionValues"_s).toArray().first().toObject();
        price += first.value(u"price"_s).toInteger();
        options.append(QJsonObject{
            {u"code"_s, group.value(u"code"_s)},
            {u"optionValues"_s,
             QJsonArray{QJsonObject{{u"value"_s, first.value(u"value"_s)}, {u"quantity"_s, 1}}}}});
    }
    // The third table, which the created order must report as "T3". Its validation code is sent
    // along with its id.
    const QJsonObject table = m_backend->restaurant().tables().at(2).toObject();
    return QJsonObject{
        {u"storeId"_s, m_store},
        {u"type"_s, u"DINEIN"_s},
        {u"items"_s, QJsonArray{QJsonObject{{u"productId"_s, laksa.value(u"id"_s)},
                                            {u"price"_s, price},
                                            {u"quantity"_s, 1},
                                            {u"options"_s, options},
                                            {u"note"_s, u"no coriander"_s},
                                            {u"pagerNum"_s, QString()}}}},
        {u"note"_s, QString()},
        {u"orderClient"_s, u"KIOSK"_s},
        {u"app"_s, u"MOBREL"_s},
        {u"dineInDetail"_s, QJsonObject{{u"tableId"_s, table.value(u"id"_s)},
                                        {u"tableValidationCode"_s, table.value(u"validationCode"_s)}}},
        {u"firstname"_s, QString()},
        {u"lastname"_s, QString()},
        {u"takeawayDetail"_s, QJsonObject{}},
        {u"surcharge"_s, 0},
        {u"customDiscount"_s, 0}};
}

// Loads the store and then its menu the way the kiosk does, and checks the state that results. The
// exact counts are tied to the restaurant file, so a table, category or advert added there needs a
// change here.
void TestDemoBackend::storeLoadsIntoTheAppState() {
    runTask(m_state->fetchStoreDetail(m_store, true));
    // A problem during loading would be shown to the user as a toast, so an empty list means the
    // reply was read without complaint.
    QVERIFY(m_ui->toastTexts().isEmpty());
    const std::optional<StoreDetail> &store = m_state->storeDetail();
    QVERIFY(store);
    QCOMPARE(store->name, u"Little Lantern Noodle Bar"_s);
    // The address has to be absolute and lead to this backend, whose address is not written in the
    // restaurant file by hand.
    QVERIFY(store->logoImgUrl && store->logoImgUrl->startsWith(m_backend->baseUrl()));
    QCOMPARE(store->tables.size(), 10);
    QCOMPARE(store->printZones.size(), 3);
    QVERIFY(store->windcaveStoreConfig && store->anzPosStoreConfig && store->huepayStoreConfig &&
            store->pyngStoreConfig);
    QCOMPARE(m_state->categories().size(), 8); // two tags, six categories
    QCOMPARE(m_state->ads().size(), 3);        // the draft stays off the idle screen
    // Each provider is switched on (China pay shuts out the other two wallets of its family, and
    // pay later shows while "acceptPOD" is off).
    QStringList offered;
    for (const PaymentMethodOption &o : m_state->paymentMethodOptions())
        if (o.storeAvailable)
            offered << EnumText<PaymentMethod>::text(o.method);
    // Both lists are sorted because the test is about which methods are offered, not about their
    // order on the screen.
    offered.sort();
    QStringList expected;
    for (PaymentMethod m :
         {PaymentMethod::ASSEMBLYPAYMENT, PaymentMethod::PAYONDELIVERY, PaymentMethod::CHINAPAY,
          PaymentMethod::MPAY, PaymentMethod::PYNG, PaymentMethod::HUEPAY, PaymentMethod::WINDCAVE,
          PaymentMethod::ANZPOS, PaymentMethod::LINKLYCLOUD})
        expected << EnumText<PaymentMethod>::text(m);
    expected.sort();
    QCOMPARE(offered, expected);

    // Fetching the store does not cover the menu's products; this second step fills
    // menuCategories(). It holds six entries where categories() holds eight, as the two tags are
    // not among them.
    runTask(m_state->searchCurrentMenuCategory());
    QCOMPARE(m_state->menuCategories().size(), 6);
    qsizetype products = 0;
    // The product list is optional, and a category without one counts as zero.
    for (const MenuCategory &c : m_state->menuCategories())
        products += c.products ? c.products->size() : 0;
    // A lower bound, so dishes can be added to the demo menu freely.
    QVERIFY(products >= 30);
}

// Each row holds a predicate instead of a value. It passes when some product of the demo menu
// satisfies it, which keeps an example of every listed ordering rule in the restaurant file.
void TestDemoBackend::menuHoldsEveryOrderingRule_data() {
    QTest::addColumn<ProductRule>("rule");
    QTest::newRow("required single choice") << ProductRule([](const Product &p) {
        // A missing minimum counts as 0, so the group is optional. A missing maximum does not
        // equal 1, so an unlimited group does not pass as a single choice.
        return hasGroup(p, [](const Option &o) { return o.min.value_or(0) >= 1 && o.max == 1; });
    });
    QTest::newRow("optional group without a limit") << ProductRule([](const Product &p) {
        // No limit can be written as a missing maximum or as 0; both pass here.
        return hasGroup(p, [](const Option &o) { return o.min.value_or(0) < 1 && o.max.value_or(0) < 1; });
    });
    QTest::newRow("optional group with a limit") << ProductRule([](const Product &p) {
        return hasGroup(p, [](const Option &o) { return o.min.value_or(0) < 1 && o.max.value_or(0) > 1; });
    });
    QTest::newRow("bundle of an exact count") << ProductRule([](const Product &p) {
        // Requiring a minimum above 1 also rules out two missing values, which would compare as
        // equal. A group with minimum 3 and maximum 3 passes; one with 1 and 1 is a plain required
        // choice and does not.
        return p.type == ProductType::BUNDLE &&
               hasGroup(p, [](const Option &o) { return o.min.value_or(0) > 1 && o.min == o.max; });
    });
    QTest::newRow("basic") << ProductRule([](const Product &p) { return p.type == ProductType::BASIC; });
    QTest::newRow("sold out") << ProductRule([](const Product &p) {
        // Zero stock alone is not enough: the kiosk's model must also refuse the product for both
        // order types.
        return p.stock == 0 && !p.isOrderable(OrderType::DINEIN) && !p.isOrderable(OrderType::TAKEAWAY);
    });
    QTest::newRow("dine-in only") << ProductRule([](const Product &p) {
        return p.isOrderable(OrderType::DINEIN) && !p.isOrderable(OrderType::TAKEAWAY);
    });
    QTest::newRow("take-away only") << ProductRule([](const Product &p) {
        return !p.isOrderable(OrderType::DINEIN) && p.isOrderable(OrderType::TAKEAWAY);
    });
    QTest::newRow("priced by weight")
        << ProductRule([](const Product &p) { return p.config.dynamicPrice == true; });
    QTest::newRow("lunch window") << ProductRule([](const Product &p) {
        // A fixed day keeps the result the same whenever the test runs. The product's first window
        // must contain 12:00 and leave out 19:00; the emptiness check comes first because first()
        // needs an entry.
        const QDateTime day(QDate(2026, 3, 4), QTime(0, 0));
        return !p.availableTimes.isEmpty() && p.availableTimes.first().contains(day.addSecs(12 * 3600)) &&
               !p.availableTimes.first().contains(day.addSecs(19 * 3600));
    });
    // Passes only if the backend sends inactive products along with the menu, so that hiding them
    // is left to the kiosk.
    QTest::newRow("inactive") << ProductRule(
        [](const Product &p) { return p.status == ProductStatus::INACTIVE; });
    QTest::newRow("chinese name") << ProductRule([](const Product &p) {
        // The Chinese name must differ from the plain one, while asking for English gives the
        // plain name back.
        return p.getNameByLocale(u"zh"_s) != p.name && p.getNameByLocale(u"en"_s) == p.name;
    });
}

// Fetches the first menu and parses it with the kiosk's own model, so a field the model cannot
// read fails here too. A failure is reported with the row's name, which tells the rule that has no
// example left.
void TestDemoBackend::menuHoldsEveryOrderingRule() {
    QFETCH(ProductRule, rule);
    const QJsonObject reply = call(HttpMethod::Get, u"/store/"_s + m_store + u"/menu/"_s + firstMenuUuid());
    const QList<MenuCategory> categories =
        JsonReader(reply, u"menu"_s).list(u"menuCategories"_s, &MenuCategory::fromJson);
    bool found = false;
    for (const MenuCategory &c : categories)
        for (const Product &p : c.products.value_or(QList<Product>{}))
            found = found || rule(p);
    QVERIFY(found);
}

void TestDemoBackend::signIn_data() {
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("as typed") << u"+61400000000"_s << u"lantern"_s << true;
    // People often keep the 0 of the national form after the country code: "+610400000000" has to
    // sign in to the same account as "+61400000000".
    QTest::newRow("with the leading 0") << u"+610400000000"_s << u"lantern"_s << true;
    // One letter longer than the right password, so a comparison of the beginning alone would not
    // pass.
    QTest::newRow("wrong password") << u"+61400000000"_s << u"lanterns"_s << false;
    QTest::newRow("other number") << u"+61400000001"_s << u"lantern"_s << false;
}

// Covers the way from typed credentials to the list of stores: log in, keep the token, then read
// the account and its stores with it.
void TestDemoBackend::signIn() {
    QFETCH(QString, username);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    // init() has already signed in; without this the later calls could succeed on the old token
    // and prove nothing about the login.
    m_secrets.remove(u"accessToken"_s);
    const QJsonObject body{
        {u"username"_s, username}, {u"password"_s, password}, {u"principle"_s, u"MOBILE"_s}};
    if (!accepted) {
        // A refused login both throws to the caller and shows one toast, whose text starts with
        // the HTTP status.
        QVERIFY_THROWS_EXCEPTION(ApiError, call(HttpMethod::Post, u"/account/login/username"_s, body));
        QCOMPARE(m_ui->toastTexts(), QStringList{u"401: Incorrect mobile number or password"_s});
        return;
    }
    const QJsonObject login = call(HttpMethod::Post, u"/account/login/username"_s, body);
    // From here on the calls carry the token of this login.
    m_secrets.set(u"accessToken"_s, JsonReader(login).string(u"accessToken"_s));
    // The account reports the number without the extra 0, whichever form was typed.
    QCOMPARE(JsonReader(call(HttpMethod::Get, u"/account/"_s)).string(u"mobile"_s), u"+61400000000"_s);
    const QList<StoreThumbnail> stores = JsonReader(call(HttpMethod::Get, u"/store/profile/admin"_s, {},
                                                         {{u"pageSize"_s, u"50"_s}, {u"pageIdx"_s, u"0"_s}}))
                                             .list(u"records"_s, &StoreThumbnail::fromJson);
    QCOMPARE(stores.size(), 1);
    QCOMPARE(stores.first().id, m_store);
}

// A token the backend does not know must end the session on the kiosk's side: the call throws, the
// route becomes "/login" and the stored token is gone, so it is not sent again.
void TestDemoBackend::callsWithoutTheTokenAreRefused() {
    m_secrets.set(u"accessToken"_s, u"stale"_s);
    QVERIFY_THROWS_EXCEPTION(ApiError, call(HttpMethod::Get, u"/store/v1/profile/"_s + m_store));
    QCOMPARE(m_ui->navigator().currentRoute(), u"/login"_s);
    QVERIFY(!m_secrets.get(u"accessToken"_s));
}

// The three terminal rows are approved through a callback path of their provider, the two wallet
// rows through the override that marks a transaction as paid. An empty payKey means the reply
// needs no address or code for the customer to scan.
void TestDemoBackend::orderIsPaidByItsCallback_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("approvePath"); // %1 store, %2 transaction
    QTest::addColumn<QString>("payKey");      // a key the pay handler reads from the reply
    QTest::newRow("card terminal") << u"ASSEMBLYPAYMENT"_s
                                   << u"/store/v1/transaction/%2/assemblyPayment/callback"_s << QString();
    QTest::newRow("cloud terminal") << u"LINKLYCLOUD"_s << u"/store/v1/transaction/%2/linkly/callback"_s
                                    << QString();
    QTest::newRow("anz") << u"ANZPOS"_s << u"/store/v1/transaction/%2/anzpos/callback"_s << QString();
    QTest::newRow("pyng override") << u"PYNG"_s << u"/store/v1/%1/transaction/%2/overrideAsPaid"_s
                                   << u"qrCodeBase64"_s;
    QTest::newRow("huepay override") << u"HUEPAY"_s << u"/store/v1/%1/transaction/%2/overrideAsPaid"_s
                                     << u"payUrl"_s;
}

// Follows one order through its payment: create it, open a transaction, approve that and read the
// order again. Each step uses an id from the reply before it.
void TestDemoBackend::orderIsPaidByItsCallback() {
    QFETCH(QString, method);
    QFETCH(QString, approvePath);
    QFETCH(QString, payKey);
    const QJsonObject request = orderRequest();
    const Order created = Order::fromApiJson(
        JsonReader(call(HttpMethod::Post, u"/store/v2/"_s + m_store + u"/order"_s, request), u"order"_s));
    const qint64 linePrice =
        request.value(u"items"_s).toArray().first().toObject().value(u"price"_s).toInteger();
    // One line, quantity 1, no surcharge and no discount, so the order's total is the line's
    // price.
    QCOMPARE(created.amount, linePrice);
    // Prices include the 10% Australian GST, so the tax is one eleventh of the total, rounded
    // down: 1590 cents hold 144.
    QCOMPARE(created.gstAmount, linePrice / 11);
    QCOMPARE(created.paymentStatus, PaymentStatus::UNPAID);
    QCOMPARE(created.tableCode, std::optional<QString>(u"T3"_s));
    QCOMPARE(created.items.size(), 1);
    const OrderItem &line = created.items.first();
    QVERIFY(line.options && line.options->size() == 3);
    QCOMPARE(line.options->first().optionValuesState->first().optionValue.name, u"Egg noodles"_s);
    // The request names no print zone, so the backend has to add it from the product.
    QVERIFY(line.printZone);

    const QJsonObject txBody{{u"storeId"_s, m_store},       {u"paymentMethod"_s, method},
                             {u"orderId"_s, created.uuid},  {u"currency"_s, u"AUD"_s},
                             {u"amount"_s, created.amount}, {u"device"_s, u"VORNEX"_s},
                             {u"cardType"_s, u"CREDIT"_s}};
    const QJsonObject txReply = call(HttpMethod::Post, u"/store/v2/"_s + m_store + u"/transaction"_s, txBody);
    const QString txId = JsonReader(txReply).string(u"transactionId"_s);
    // Opening a transaction does not pay the order; the approval below does.
    QCOMPARE(Transaction::fromJson(JsonReader(txReply)).status, std::optional(TransactionStatus::INITIATED));
    if (!payKey.isEmpty())
        QVERIFY(!txReply.value(payKey).toString().isEmpty());

    QList<QPair<QString, QString>> params;
    // The callbacks take the outcome as a query parameter. The override path says it by itself and
    // gets none.
    if (approvePath.endsWith(u"callback"_s))
        params = {{u"action"_s, u"APPROVE"_s}};
    // Replaced by name and not with arg(), which fills the lowest marker present: in a path with
    // only %2 the store id would land in the transaction's place.
    const QString approve = QString(approvePath).replace(u"%1"_s, m_store).replace(u"%2"_s, txId);
    call(HttpMethod::Put, approve, QJsonObject{{u"customerReceipt"_s, u"APPROVED"_s}}, params);
    // Read back with a new request, so this checks what the backend stored and not what it
    // answered to the approval.
    const Order paid = Order::fromApiJson(JsonReader(
        call(HttpMethod::Get, u"/store/v1/"_s + m_store + u"/order/"_s + created.uuid), u"order"_s));
    QCOMPARE(paid.paymentStatus, PaymentStatus::PAID);
    QCOMPARE(paid.transactions.size(), 1);
    QCOMPARE(paid.transactions.first().status, std::optional(TransactionStatus::SUCCEEDED));
}

void TestDemoBackend::windcaveApprovesAfterPolls_data() {
    QTest::addColumn<bool>("cancel");
    QTest::newRow("approved") << false;
    QTest::newRow("cancelled at the station") << true;
}

// The transaction changes by being polled: it starts as INITIATED and reaches its end within
// kWindcavePollsToApprove polls, unless the cancel button is pressed in between.
void TestDemoBackend::windcaveApprovesAfterPolls() {
    QFETCH(bool, cancel);
    const Order created = Order::fromApiJson(
        JsonReader(call(HttpMethod::Post, u"/store/v2/"_s + m_store + u"/order"_s, orderRequest())));
    const QJsonObject txReply = call(HttpMethod::Post, u"/store/v2/"_s + m_store + u"/transaction"_s,
                                     {{u"storeId"_s, m_store},
                                      {u"paymentMethod"_s, u"WINDCAVE"_s},
                                      {u"orderId"_s, created.uuid},
                                      {u"amount"_s, created.amount}});
    const QString txId = txReply.value(u"transactionId"_s).toString();
    // The reply must offer CANCEL on button B2, as that is the button the cancel row presses
    // below.
    QCOMPARE(WindcaveMeta::fromJson(JsonReader(txReply).child(u"windcaveMeta"_s)).B2,
             std::optional(u"CANCEL"_s));
    const QString pollPath = u"/store/v1/"_s + m_store + u"/transaction/"_s + txId;
    QJsonObject poll = call(HttpMethod::Get, pollPath);
    // The first poll still finds the payment open, which leaves time for the button press.
    QCOMPARE(Transaction::fromJson(JsonReader(poll)).status, std::optional(TransactionStatus::INITIATED));
    if (cancel)
        call(HttpMethod::Post, u"/store/v2/"_s + m_store + u"/transaction/"_s + txId + u"/windcave/button"_s,
             {{u"buttonName"_s, u"B2"_s}, {u"buttonValue"_s, u"CANCEL"_s}});
    // Starts at 1 because one poll was made above. With a constant of 3, two more follow here and
    // the third poll brings the result.
    for (int i = 1; i < DemoOrderBook::kWindcavePollsToApprove; ++i)
        poll = call(HttpMethod::Get, pollPath);
    // A poll carries the station's data under "metaData", while the reply that opened the
    // transaction has it at the top level.
    const WindcaveMeta meta =
        WindcaveMeta::fromJson(JsonReader(poll).child(u"metaData"_s).child(u"windcaveMeta"_s));
    // The remaining polls were made in this case as well, so a cancelled payment must not turn
    // into an approved one later.
    if (cancel) {
        QCOMPARE(Transaction::fromJson(JsonReader(poll)).status, std::optional(TransactionStatus::CANCELLED));
        return;
    }
    QCOMPARE(Transaction::fromJson(JsonReader(poll)).status, std::optional(TransactionStatus::SUCCEEDED));
    QCOMPARE(meta.TxnStatusId, std::optional<qint64>(7));
    QVERIFY(meta.Rcpt && meta.Rcpt->contains(u"APPROVED"_s));
}

// Grows one order, accepts it, places a second and then lists both, so the page shows two orders
// in different states.
void TestDemoBackend::addedLinesAndOrderPages() {
    const QString ordersPath = u"/store/v2/"_s + m_store + u"/order"_s;
    const Order first = Order::fromApiJson(JsonReader(call(HttpMethod::Post, ordersPath, orderRequest())));
    // The same laksa again. Adding it must give a second line, not a higher quantity on the first,
    // and double the total.
    const QJsonArray lines = orderRequest().value(u"items"_s).toArray();
    const Order grown = Order::fromApiJson(
        JsonReader(call(HttpMethod::Put, u"/store/v1/"_s + m_store + u"/order/"_s + first.uuid,
                        {{u"newOrderItems"_s, lines},
                         {u"itemsModificationEvent"_s, QJsonObject{{u"printed"_s, u"false"_s}}}})));
    QCOMPARE(grown.items.size(), 2);
    QCOMPARE(grown.amount, 2 * first.amount);
    // Moves the first order on to PROCESSING while the second stays as created, so the list below
    // has to match both states in its filter.
    call(HttpMethod::Put, ordersPath + u"/"_s + first.uuid + u"/status"_s, {{u"action"_s, u"ACCEPT"_s}});
    const Order second = Order::fromApiJson(JsonReader(call(HttpMethod::Post, ordersPath, orderRequest())));
    // Order numbers run on without a gap; adding lines to an order does not use one up.
    QCOMPARE(second.orderNumber, first.orderNumber + 1);

    // The status filter takes several values separated by a space. Both orders are unpaid and
    // dine-in, so the other two filters must let them through.
    const QJsonObject page = call(HttpMethod::Get, u"/store/"_s + m_store + u"/order/pageList"_s, {},
                                  {{u"pageIdx"_s, u"0"_s},
                                   {u"pageSize"_s, u"100"_s},
                                   {u"status"_s, u"PENDING PROCESSING"_s},
                                   {u"paymentStatus"_s, u"UNPAID"_s},
                                   {u"type"_s, u"DINEIN"_s}});
    const QList<Order> listed = JsonReader(page).list(u"records"_s, &Order::fromApiJson);
    QCOMPARE(listed.size(), 2);
    QCOMPARE(listed.first().uuid, second.uuid); // newest first
    QCOMPARE(listed.last().status, std::optional(OrderStatus::PROCESSING));
}

// Smaller routes together. Where nothing is compared, the check is that the call returns, since a
// refusal would throw an ApiError out of the test.
void TestDemoBackend::tokenCheckStaffCallAndOfflineSync() {
    QVERIFY(runTask(m_state->fetchValidToken(m_secrets.get(u"accessToken"_s).value())));
    const QJsonObject table = m_backend->restaurant().tables().first().toObject();
    const QString notify =
        u"/store/"_s + m_store + u"/table/"_s + table.value(u"id"_s).toString() + u"/notification"_s;
    // The table's code travels as a query parameter, not in the body. The same call with a wrong
    // code must be refused.
    call(HttpMethod::Post, notify, {{u"message"_s, u"Call Service - Table T1 from VORNEX"_s}},
         {{u"validationCode"_s, table.value(u"validationCode"_s).toString()}});
    QVERIFY_THROWS_EXCEPTION(ApiError,
                             call(HttpMethod::Post, notify, {}, {{u"validationCode"_s, u"wrong"_s}}));
    // Each kind is first created and then updated under the same id, "x".
    for (const QString &kind : {u"offline/order"_s, u"offline/transaction"_s, u"booking"_s}) {
        call(HttpMethod::Post, u"/store/"_s + m_store + u"/"_s + kind, {{u"uuid"_s, u"x"_s}});
        call(HttpMethod::Put, u"/store/"_s + m_store + u"/"_s + kind + u"/x"_s, {{u"uuid"_s, u"x"_s}});
    }
}

// The first three addresses are keywords that the test turns into links found in the restaurant's
// data. The others are paths added to the backend's address.
void TestDemoBackend::imagesAreServed_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("served");
    QTest::newRow("logo") << u"logo"_s << true;
    QTest::newRow("advert") << u"ad"_s << true;
    QTest::newRow("product") << u"product"_s << true;
    QTest::newRow("unknown product") << u"/demo/images/product/nothing.svg"_s << false;
    // "%2F" is an encoded slash: decoded, the path leads one folder up to the restaurant file,
    // which exists there but must not be served as an image.
    QTest::newRow("outside the folder") << u"/demo/images/..%2Frestaurant.json"_s << false;
}

// Asks with a plain network manager, because images are fetched by address and not through the
// kiosk's API calls.
void TestDemoBackend::imagesAreServed() {
    QFETCH(QString, address);
    QFETCH(bool, served);
    const DemoRestaurant &shop = m_backend->restaurant();
    QString url;
    if (address == u"logo"_s)
        url = shop.profile().value(u"logoImgUrl"_s).toString();
    else if (address == u"ad"_s)
        url =
            shop.ads().first().toObject().value(u"advertisement"_s).toObject().value(u"source"_s).toString();
    else if (address == u"product"_s)
        url = shop.products().begin()->value(u"imgUrl"_s).toString();
    else
        url = m_backend->baseUrl() + address;
    QNetworkAccessManager net;
    // Strict mode makes a malformed link invalid where the default would repair it, so a bad
    // address in the data shows up. The reply is declared after the manager and is therefore
    // destroyed before it.
    std::unique_ptr<QNetworkReply> reply(net.get(QNetworkRequest(QUrl(url, QUrl::StrictMode))));
    // Waits by running the event loop, which the network manager needs to make progress.
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 5000);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // For the refused rows any status other than 200 will do, including 0 when no HTTP answer
    // came.
    QCOMPARE(status == 200, served);
    if (served) {
        QCOMPARE(reply->header(QNetworkRequest::ContentTypeHeader).toString(), u"image/svg+xml"_s);
        // Drawn with what the kiosk's image loader understands (an unknown colour form comes out black).
        const QImage image = QImage::fromData(reply->readAll(), "svg");
        QVERIFY(!image.isNull());
        // A point near the corner lies on the picture's background, which has to be drawn in a
        // colour other than black.
        QVERIFY(image.pixel(5, 5) != qRgb(0, 0, 0));
    }
}

// Talks to the station over a real socket, first for the menu and then for a paid order. The inbox
// keeps all messages in order of arrival, so the indexes below go on counting: 0 and 1 answer the
// menu request, 2 and 3 the order.
void TestDemoBackend::stationSnapshotAndPaidOrder() {
    DemoStation station(m_backend->restaurant());
    // Port 0 lets the system choose a free one, which is why port() is asked afterwards.
    QVERIFY(station.listen(0));
    QTcpSocket link;
    link.connectToHost(QHostAddress::LocalHost, station.port());
    QVERIFY(link.waitForConnected(3000));
    QList<QJsonObject> inbox;
    connect(&link, &QTcpSocket::readyRead, this, [&] {
        // A message is one line of JSON. The loop takes several that arrive together, and a line
        // that is still incomplete stays in the socket until its end comes.
        while (link.canReadLine())
            inbox << QJsonDocument::fromJson(link.readLine()).object();
    });
    const auto send = [&](const QString &type, const QJsonObject &payload) {
        // The id is made from the type, so it is unique as long as a type is sent once per test.
        // It is returned to be matched with the "replyTo" of the acknowledgement.
        const QString id = type + u"_1"_s;
        link.write(QJsonDocument(QJsonObject{{u"type"_s, type},
                                             {u"messageId"_s, id},
                                             {u"timestamp"_s, 1},
                                             {u"payload"_s, payload}})
                       .toJson(QJsonDocument::Compact) +
                   '\n');
        return id;
    };
    const QString menuId = send(u"request_menu"_s, {{u"storeId"_s, m_store}});
    // Two messages per request: an acknowledgement, then the answer itself.
    QTRY_COMPARE_WITH_TIMEOUT(inbox.size(), 2, 3000);
    QCOMPARE(inbox.at(0).value(u"type"_s).toString(), u"ack"_s);
    QCOMPARE(inbox.at(0).value(u"replyTo"_s).toString(), menuId);
    QCOMPARE(inbox.at(1).value(u"type"_s).toString(), u"menu_response"_s);
    // Nothing was fetched over HTTP in this test, so the tables and categories checked next come
    // from the snapshot alone.
    runTask(m_state->applySocketMenuSnapshot(inbox.at(1).value(u"payload"_s).toObject()));
    QCOMPARE(m_state->storeDetail()->tables.size(), 10);
    QCOMPARE(m_state->menuCategories().size(), 6);

    const QJsonObject created = orderRequest();
    // Only the items are taken over from the HTTP form of the order. The sender chooses the uuid
    // here, and the order has been paid before the station hears of it.
    const QJsonObject request{{u"orderUuid"_s, u"0b7f6a4e-3c2d-4e1f-9a8b-7c6d5e4f3a21"_s},
                              {u"type"_s, u"DINEIN"_s},
                              {u"note"_s, QString()},
                              {u"items"_s, created.value(u"items"_s)},
                              {u"paymentStatus"_s, u"PAID"_s}};
    const QString orderId = send(u"order_created"_s, request);
    QTRY_COMPARE_WITH_TIMEOUT(inbox.size(), 4, 3000);
    QCOMPARE(inbox.at(2).value(u"replyTo"_s).toString(), orderId);
    QCOMPARE(inbox.at(3).value(u"type"_s).toString(), u"order_response"_s);
    // The kiosk's normalizer builds the order from the reply and the original request. The result
    // is checked before it is dereferenced, as there may be none.
    const auto orderJson =
        SocketOrderNormalizer::orderFromReply(inbox.at(3).value(u"payload"_s).toObject(), request, m_store);
    QVERIFY(orderJson);
    // The order must keep the uuid that was sent; a new one would cut it off from the order the
    // kiosk already holds.
    QCOMPARE(JsonReader(*orderJson).string(u"uuid"_s), request.value(u"orderUuid"_s).toString());
}

// Each row damages a copy of the restaurant file in one way and names a part of the message that
// loading must give.
void TestDemoBackend::brokenRestaurantFileIsNamed_data() {
    QTest::addColumn<QByteArray>("edit"); // applied to the real file: "from|to"
    QTest::addColumn<QString>("message");
    // A stray word after a key breaks the syntax, and the message has to say where.
    QTest::newRow("not JSON") << QByteArray("\"account\"|\"account\" oops") << u"at offset"_s;
    // An empty edit stands for the change made in the test itself, which works on the parsed file.
    QTest::newRow("unknown product in a menu")
        << QByteArray() << u"names the unknown product no-such-product"_s;
    // The searched text must match the file exactly, spaces included. If it is not found nothing
    // is replaced, the file loads and the row fails.
    QTest::newRow("store without a name")
        << QByteArray("\"name\": \"Little Lantern Noodle Bar\"|\"label\": \"x\"")
        << u"the store needs an \"id\" and a \"name\""_s;
}

void TestDemoBackend::brokenRestaurantFileIsNamed() {
    QFETCH(QByteArray, edit);
    QFETCH(QString, message);
    QFile original(kData);
    QVERIFY(original.open(QIODevice::ReadOnly));
    QByteArray text = original.readAll();
    // Qt's JSON values are copies, so the changed category has to be put back into its array, then
    // its menu, the menu list and the root. Leaving out one step would lose the change.
    if (edit.isEmpty()) {
        QJsonObject root = QJsonDocument::fromJson(text).object();
        QJsonArray menus = root.value(u"menus"_s).toArray();
        QJsonObject menu = menus.first().toObject();
        QJsonArray categories = menu.value(u"menuCategories"_s).toArray();
        QJsonObject category = categories.first().toObject();
        category.insert(u"products"_s, QJsonArray{u"no-such-product"_s});
        categories.replace(0, category);
        menu.insert(u"menuCategories"_s, categories);
        menus.replace(0, menu);
        root.insert(u"menus"_s, menus);
        text = QJsonDocument(root).toJson();
    } else {
        // The edit needs exactly one "|" to give a text to find and its replacement.
        const QList<QByteArray> parts = edit.split('|');
        text.replace(parts.at(0), parts.at(1));
    }
    const QString path = testsupport::makeTempDir() + u"/restaurant.json"_s;
    QFile broken(path);
    QVERIFY(broken.open(QIODevice::WriteOnly) && broken.write(text) == text.size());
    // Closing writes out what is still buffered, so the backend reads the complete file.
    broken.close();
    // A second backend of its own; the one from init() has the intact file and is not involved.
    DemoBackend backend(path, kImages);
    try {
        (void)backend.start();
        // Reached only when start() did not throw. QFAIL records the failure and returns from the
        // test.
        QFAIL("a broken restaurant file was loaded");
    } catch (const DemoRestaurant::LoadError &e) {
        // Looks for a part of the message, so the text around it may vary. A failure prints the
        // whole message.
        QVERIFY2(QString::fromUtf8(e.what()).contains(message), e.what());
    }
}

// Supplies main() with an application object, which the sockets and timed waits need for their
// event loop. The moc file is included below because the Q_OBJECT class is declared in this source
// file.
QTEST_MAIN(TestDemoBackend)
#include "tst_demobackend.moc"
