#include "FakeBackend.h"
#include "RecordingUi.h"
#include "TaskRunner.h"
#include "TestSupport.h"
#include "db/AppDatabase.h"
#include "l10n/LocalizedTexts.h"
#include "service/Services.h"
#include "states/AppState.h"
#include "states/OfflineSyncScheduler.h"
#include "utils/Constants.h"
#include "utils/Preferences.h"
#include "utils/SecretStore.h"
#include "utils/json/JsonReader.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {
const QString kStore = u"5d0b8c1e-7f2a-4c3b-9e1d-2a6b4c8d0e51"_s;
const QDateTime kNow = QDateTime::fromMSecsSinceEpoch(1714531510000);

using Switches = QHash<QString, QString>;
using Availability = QHash<QString, bool>; // method name -> storeAvailable; absent = no option

QJsonObject profileWith(const Switches &switches, const QJsonObject &extra = {}) {
    QJsonObject p = FakeBackend::storeProfile(kStore);
    QJsonObject config;
    for (auto it = switches.begin(); it != switches.end(); ++it)
        config.insert(it.key(), it.value() == u"true"_s ? QJsonValue(true) : QJsonValue(it.value()));
    p.insert(u"storeConfig"_s, config);
    for (auto it = extra.begin(); it != extra.end(); ++it)
        p.insert(it.key(), it.value());
    return p;
}

QJsonObject anzRows(const QList<std::pair<QString, int>> &rows) {
    QJsonArray a;
    for (const auto &[type, value] : rows)
        a.append(QJsonObject{{u"anzType"_s, u"CARD"_s}, {u"type"_s, type}, {u"value"_s, value}});
    return {{u"anzPosStoreConfig"_s, QJsonObject{{u"surcharges"_s, a}}}};
}
} // namespace

class TestAppState : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void storeLoadOrderAndPaths();
    void storeLoadFailsMidway_data();
    void storeLoadFailsMidway();
    void eftposProviderFollowsTheStore_data();
    void eftposProviderFollowsTheStore();

    void paymentOptions_data();
    void paymentOptions();
    void surchargeRows_data();
    void surchargeRows();
    void orderAndScanningToggles_data();
    void orderAndScanningToggles();
    void appToggleIsStored();

    void menuCategoriesLoadOnce();
    void noMenusLeavesNothingLoaded();

    void snapshotStoreIdCheck_data();
    void snapshotStoreIdCheck();
    void snapshotKeepsBackendPaymentsAndCachesNoWalletKey();
    void snapshotNormalisation();

    void tokenCheck_data();
    void tokenCheck();
    void failedTokenCheckLogsNoToken_data();
    void failedTokenCheckLogsNoToken();
    void staffCallThrottle_data();
    void staffCallThrottle();
    void staffCallNeedsATable();

    void localeAndLanguageCode_data();
    void localeAndLanguageCode();
    void orderNumberCounter_data();
    void orderNumberCounter();
    void resetKeepsMenus();
    void connectionModes();
    void resetStopsTheOfflineSync();

private:
    std::unique_ptr<AppState> makeState(Setting setting = {});
    void loadStore(const QJsonObject &profile);

    std::unique_ptr<FakeBackend> m_backend;
    std::unique_ptr<RecordingUi> m_ui;
    MemorySecretStore m_secrets;
    std::unique_ptr<Services> m_services;
    std::unique_ptr<Preferences> m_prefs;
    std::unique_ptr<AppState> m_state;
    QDateTime m_now;
    std::optional<QString> m_spiType;
    QStringList m_paymentCalls;
};

std::unique_ptr<AppState> TestAppState::makeState(Setting setting) {
    auto state = std::make_unique<AppState>(*m_prefs, std::move(setting), u"en"_s, true);
    PaymentStateHooks hooks;
    hooks.spiType = [this] {
        return m_spiType;
    };
    hooks.clearSpiType = [this] {
        m_paymentCalls << u"clearSpiType"_s;
        m_spiType.reset();
    };
    hooks.startAnzDeactivate = [this] {
        m_paymentCalls << u"anzDeactivate"_s;
    };
    hooks.startWindcaveInit = [this] {
        m_paymentCalls << u"windcaveInit"_s;
    };
    hooks.startLinklyCloudInit = [this] {
        m_paymentCalls << u"linklyInit"_s;
    };
    state->attachServices(
        *m_services, *m_ui, nullptr, nullptr, [this] { return m_now; }, hooks);
    return state;
}

void TestAppState::init() {
    m_backend = std::make_unique<FakeBackend>();
    QVERIFY(m_backend->start());
    m_backend->loadStoreFixtures(kStore);
    Constants::setEnvironment({{u"APIRUI"_s, m_backend->baseUrl()},
                               {u"WHERE_AM_I"_s, u"dev"_s},
                               {u"APIKEY"_s, u"k"_s.repeated(32)}});
    m_ui = std::make_unique<RecordingUi>();
    m_services = std::make_unique<Services>(m_secrets, m_ui.get(), 2000ms);
    m_prefs = std::make_unique<Preferences>(testsupport::makeTempDir() + u"/prefs.json"_s);
    m_prefs->setString(AppState::kStoreIdKey, kStore);
    m_now = kNow;
    m_spiType.reset();
    m_paymentCalls.clear();
    m_state = makeState();
}

void TestAppState::cleanup() {
    m_state.reset();
    m_services.reset();
    m_backend.reset();
}

void TestAppState::loadStore(const QJsonObject &profile) {
    m_backend->on("GET", u"/store/v1/profile/"_s + kStore, FakeReply::json(profile));
    runTask(m_state->fetchStoreDetail(kStore));
}

void TestAppState::storeLoadOrderAndPaths() {
    QSignalSpy changed(m_state.get(), &AppState::changed);
    runTask(m_state->fetchStoreDetail(kStore, false));

    const QString s = kStore;
    QCOMPARE(m_backend->requestLines(),
             (QStringList{u"GET /store/v1/profile/"_s + s, u"GET /store/"_s + s + u"/table"_s,
                          u"GET /store/v1/"_s + s + u"/printZone/list"_s,
                          u"GET /store/v3/"_s + s + u"/product/tag"_s,
                          u"GET /store/v1/profile/"_s + s + u"/menu"_s, u"GET /cms/store/"_s + s}));
    const auto &r = m_backend->requests();
    QCOMPARE(r.at(1).queryValue(u"pageIdx"_s), u"0"_s);
    QCOMPARE(r.at(1).queryValue(u"pageSize"_s), u"1000"_s);
    QCOMPARE(r.at(3).queryValue(u"pageSize"_s), u"10"_s);
    QCOMPARE(r.at(5).queryValue(u"channelName"_s), u"TALMERIN"_s);
    QCOMPARE(r.at(5).queryValue(u"scenarioName"_s), u"idle"_s);

    QVERIFY(m_state->storeDetail());
    QCOMPARE(m_state->storeDetail()->name, u"Harbour Noodles"_s);
    QCOMPARE(m_state->storeDetail()->tables.size(), 1);
    QCOMPARE(m_state->storeDetail()->printZones.size(), 1);
    QStringList categories;
    for (const Category &c : m_state->categories())
        categories << c.id;
    QCOMPARE(categories, (QStringList{u"tag-1"_s, u"cat-1"_s}));
    QCOMPARE(m_state->ads().size(), 1); // the draft, the text one and the one without a source are out
    QCOMPARE(m_state->ads().first().source, u"http://127.0.0.1/ad1.png"_s);
    QVERIFY(!m_state->paymentMethodOptions().isEmpty());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(m_ui->loadingShown, 1);
    QVERIFY(!m_ui->loading);
    QCOMPARE(m_ui->toastTexts(), QStringList{LocalizedTexts::instance()->byKey(u"syncSuccess"_s)});
}

void TestAppState::storeLoadFailsMidway_data() {
    QTest::addColumn<QString>("failingPath");
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<bool>("hasStore");
    QTest::addColumn<int>("categories");
    QTest::addColumn<QString>("toast");
    QTest::newRow("print zones 500") << u"/store/v1/%1/printZone/list"_s
                                     << FakeReply::json({{u"reason"_s, u"down"_s}}, 500) << false << 0
                                     << u"500: down"_s;
    QTest::newRow("tags 403") << u"/store/v3/%1/product/tag"_s
                              << FakeReply::json({{u"error"_s, u"no"_s}}, 403) << true << 0 << u"403: no"_s;
    QTest::newRow("ads not JSON") << u"/cms/store/%1"_s << FakeReply::text(200, "<html>") << true << 2
                                  << QString();
    QTest::newRow("tables without records")
        << u"/store/%1/table"_s << FakeReply::json({}) << false << 0 << QString();
}

void TestAppState::storeLoadFailsMidway() {
    QFETCH(QString, failingPath);
    QFETCH(FakeReply, reply);
    QFETCH(bool, hasStore);
    QFETCH(int, categories);
    QFETCH(QString, toast);
    m_backend->on("GET", failingPath.arg(kStore), reply);
    QVERIFY_THROWS_EXCEPTION(std::exception, runTask(m_state->fetchStoreDetail(kStore, false)));
    QCOMPARE(bool(m_state->storeDetail()), hasStore);
    QCOMPARE(m_state->categories().size(), categories);
    QVERIFY(m_state->ads().isEmpty());
    QVERIFY(m_state->paymentMethodOptions().isEmpty());
    QVERIFY(!m_ui->loading); // the overlay goes whatever happened
    QCOMPARE(m_ui->toasts.size(), 1);
    if (!toast.isEmpty())
        QCOMPARE(m_ui->toasts.first().text, toast);
    QVERIFY(m_ui->toasts.first().text != LocalizedTexts::instance()->byKey(u"syncSuccess"_s));
}

void TestAppState::eftposProviderFollowsTheStore_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<Switches>("switches");
    QTest::addColumn<QStringList>("calls");
    const QStringList cleared{u"clearSpiType"_s};
    QTest::newRow("windcave kept") << u"WINDCAVE"_s << Switches{{u"acceptWindcave"_s, u"AVAILABLE"_s}}
                                   << QStringList{};
    QTest::newRow("windcave dropped") << u"WINDCAVE"_s << Switches{} << cleared;
    QTest::newRow("mx51 dropped") << u"MX51"_s << Switches{} << cleared;
    QTest::newRow("thumbzup kept") << u"THUMBZUP"_s << Switches{{u"enableSorrelpay"_s, u"true"_s}}
                                   << QStringList{};
    QTest::newRow("linkly dropped") << u"LINKLY"_s << Switches{} << cleared;
    QTest::newRow("anz dropped") << u"ANZ"_s << Switches{{u"acceptANZPos"_s, u"UNAVAILABLE"_s}}
                                 << QStringList{u"anzDeactivate"_s, u"clearSpiType"_s};
    QTest::newRow("linkly cloud stays") << u"LINKLYCLOUD"_s << Switches{} << QStringList{};
    QTest::newRow("none") << QString() << Switches{} << QStringList{};
}

void TestAppState::eftposProviderFollowsTheStore() {
    QFETCH(QString, type);
    QFETCH(Switches, switches);
    QFETCH(QStringList, calls);
    if (!type.isEmpty())
        m_spiType = type;
    loadStore(profileWith(switches));
    m_paymentCalls.removeAll(u"linklyInit"_s);
    m_paymentCalls.removeAll(u"windcaveInit"_s);
    QCOMPARE(m_paymentCalls, calls);
}

void TestAppState::paymentOptions_data() {
    QTest::addColumn<Switches>("switches");
    QTest::addColumn<Availability>("expected");
    QTest::addColumn<QStringList>("starts");

    const Availability base{{u"ASSEMBLYPAYMENT"_s, false},
                            {u"PAYONDELIVERY"_s, true},
                            {u"CHINAPAY"_s, false},
                            {u"SUPERPAY"_s, false},
                            {u"OMIPAY"_s, false},
                            {u"MPAY"_s, false},
                            {u"PYNG"_s, false},
                            {u"HUEPAY"_s, false},
                            {u"LINKLYCLOUD"_s, true}};
    QTest::newRow("nothing on") << Switches{} << base << QStringList{u"linklyInit"_s};

    Availability podOn = base;
    podOn[u"PAYONDELIVERY"_s] = false;
    QTest::newRow("POD available means not store-available")
        << Switches{{u"acceptPOD"_s, u"AVAILABLE"_s}} << podOn << QStringList{u"linklyInit"_s};

    Availability china = base;
    china[u"CHINAPAY"_s] = true;
    QTest::newRow("china pay wins over super pay") << Switches{{u"acceptChinaPay"_s, u"AVAILABLE"_s},
                                                               {u"acceptSuperPay"_s, u"AVAILABLE"_s},
                                                               {u"acceptOmiPay"_s, u"AVAILABLE"_s}}
                                                   << china << QStringList{u"linklyInit"_s};
    Availability superPay = base;
    superPay[u"SUPERPAY"_s] = true;
    QTest::newRow("super pay wins over omi pay")
        << Switches{{u"acceptSuperPay"_s, u"AVAILABLE"_s}, {u"acceptOmiPay"_s, u"AVAILABLE"_s}} << superPay
        << QStringList{u"linklyInit"_s};
    Availability omi = base;
    omi[u"OMIPAY"_s] = true;
    QTest::newRow("omi pay alone") << Switches{{u"acceptOmiPay"_s, u"AVAILABLE"_s}} << omi
                                   << QStringList{u"linklyInit"_s};

    Availability terminals = base;
    terminals[u"WINDCAVE"_s] = true;
    terminals[u"ANZPOS"_s] = true;
    terminals[u"ASSEMBLYPAYMENT"_s] = true;
    terminals[u"MPAY"_s] = true;
    terminals[u"PYNG"_s] = true;
    terminals[u"HUEPAY"_s] = true;
    QTest::newRow("terminals and wallets") << Switches{{u"acceptWindcave"_s, u"AVAILABLE"_s},
                                                       {u"acceptANZPos"_s, u"AVAILABLE"_s},
                                                       {u"acceptAssemblyPayment"_s, u"AVAILABLE"_s},
                                                       {u"acceptMPay"_s, u"AVAILABLE"_s},
                                                       {u"acceptPyng"_s, u"AVAILABLE"_s},
                                                       {u"acceptHuePay"_s, u"AVAILABLE"_s}}
                                           << terminals << QStringList{u"windcaveInit"_s, u"linklyInit"_s};
}

void TestAppState::paymentOptions() {
    QFETCH(Switches, switches);
    QFETCH(Availability, expected);
    QFETCH(QStringList, starts);
    Setting setting;
    setting.disabledPaymentMethods = {PaymentMethod::MPAY};
    m_state = makeState(setting);
    loadStore(profileWith(switches));

    Availability actual;
    QStringList order;
    for (const PaymentMethodOption &o : m_state->paymentMethodOptions()) {
        const QString name = enumName(o.method);
        actual.insert(name, o.storeAvailable);
        order << name;
        QCOMPARE(o.kioskAvailable, o.method != PaymentMethod::PAYONDELIVERY);
        QCOMPARE(o.appAvailable, o.method != PaymentMethod::MPAY);
    }
    QCOMPARE(actual, expected);
    QCOMPARE(order.mid(0, 8), (QStringList{u"ASSEMBLYPAYMENT"_s, u"PAYONDELIVERY"_s, u"CHINAPAY"_s,
                                           u"SUPERPAY"_s, u"OMIPAY"_s, u"MPAY"_s, u"PYNG"_s, u"HUEPAY"_s}));
    QCOMPARE(order.last(), u"LINKLYCLOUD"_s);
    QCOMPARE(m_state->checkPaymentMethod(), expected.contains(u"WINDCAVE"_s));
    QCOMPARE(m_paymentCalls, starts);
}

void TestAppState::surchargeRows_data() {
    QTest::addColumn<QJsonObject>("extra");
    QTest::addColumn<QString>("anz");     // "TYPE value", or empty for none
    QTest::addColumn<qint64>("assembly"); // card surcharge value, -1 for none

    QTest::newRow("unit when percentage is 0")
        << anzRows({{u"PERCENTAGE"_s, 0}, {u"UNIT"_s, 50}}) << u"UNIT 50"_s << qint64(-1);
    QTest::newRow("percentage above 0")
        << anzRows({{u"PERCENTAGE"_s, 150}, {u"UNIT"_s, 50}}) << u"PERCENTAGE 150"_s << qint64(-1);
    QTest::newRow("last unit row") << anzRows({{u"UNIT"_s, 30}, {u"UNIT"_s, 40}}) << u"UNIT 40"_s
                                   << qint64(-1);
    QTest::newRow("no rows") << anzRows({}) << QString() << qint64(-1);

    auto assembly = [](const QJsonArray &rows) {
        QJsonObject o = anzRows({});
        o.insert(u"assemblyPayConfig"_s, QJsonObject{{u"surcharges"_s, rows}});
        return o;
    };
    auto row = [](const char *card, int value) {
        return QJsonObject{
            {u"cardType"_s, QLatin1String(card)}, {u"type"_s, u"PERCENTAGE"_s}, {u"value"_s, value}};
    };
    QTest::newRow("credit row") << assembly({row("DEBIT", 100), row("CREDIT", 150)}) << QString()
                                << qint64(150);
    QTest::newRow("credit row of 0") << assembly({row("CREDIT", 0)}) << QString() << qint64(-1);
    QTest::newRow("no credit row") << assembly({row("DEBIT", 100)}) << QString() << qint64(-1);
}

void TestAppState::surchargeRows() {
    QFETCH(QJsonObject, extra);
    QFETCH(QString, anz);
    QFETCH(qint64, assembly);
    loadStore(profileWith({{u"acceptANZPos"_s, u"AVAILABLE"_s}}, extra));
    const PaymentMethodOption a = m_state->getPaymentMethodOption(PaymentMethod::ANZPOS);
    QCOMPARE(a.anzSurcharge ? a.anzSurcharge->type + u' ' + QString::number(a.anzSurcharge->value)
                            : QString(),
             anz);
    const PaymentMethodOption card = m_state->getPaymentMethodOption(PaymentMethod::ASSEMBLYPAYMENT);
    QCOMPARE(card.surcharge ? card.surcharge->value : qint64(-1), assembly);
}

void TestAppState::orderAndScanningToggles_data() {
    using Step = std::function<void(AppState &)>;
    QTest::addColumn<QList<OrderTypeOption>>("disabledOrders");
    QTest::addColumn<QList<ScanningTypeOption>>("disabledScans");
    QTest::addColumn<Step>("step");
    QTest::addColumn<QString>("orders"); // available: DINEIN TAKEAWAY as 1/0
    QTest::addColumn<QString>("scans");
    QTest::addColumn<int>("notified"); // each one comes with a write of "setting"

    using O = OrderTypeOption;
    using S = ScanningTypeOption;
    QTest::newRow("last order type stays on") << QList<O>{O::DINEIN} << QList<S>{} << Step([](AppState &a) {
        a.updateOrderTypeAvailable(O::TAKEAWAY, false);
    }) << u"01"_s << u"11"_s << 1;
    QTest::newRow("dine-in back on switches its scanning off")
        << QList<O>{O::DINEIN} << QList<S>{}
        << Step([](AppState &a) { a.updateOrderTypeAvailable(O::DINEIN, true); }) << u"11"_s << u"01"_s << 2;
    QTest::newRow("take-away off") << QList<O>{} << QList<S>{} << Step([](AppState &a) {
        a.updateOrderTypeAvailable(O::TAKEAWAY, false);
    }) << u"10"_s << u"10"_s << 2;
    QTest::newRow("scanning on while its order type is off does nothing")
        << QList<O>{O::TAKEAWAY} << QList<S>{S::TAKEAWAY}
        << Step([](AppState &a) { a.updateScanningTypeAvailable(S::TAKEAWAY, true); }) << u"10"_s << u"10"_s
        << 0;
    QTest::newRow("scanning on") << QList<O>{} << QList<S>{S::DINEIN, S::TAKEAWAY}
                                 << Step([](AppState &a) { a.updateScanningTypeAvailable(S::DINEIN, true); })
                                 << u"11"_s << u"10"_s << 1;
    QTest::newRow("both off in the stored settings") << QList<O>{O::DINEIN, O::TAKEAWAY} << QList<S>{}
                                                     << Step([](AppState &) {}) << u"00"_s << u"11"_s << 0;
}

void TestAppState::orderAndScanningToggles() {
    using Step = std::function<void(AppState &)>;
    QFETCH(QList<OrderTypeOption>, disabledOrders);
    QFETCH(QList<ScanningTypeOption>, disabledScans);
    QFETCH(Step, step);
    QFETCH(QString, orders);
    QFETCH(QString, scans);
    QFETCH(int, notified);
    Setting setting;
    setting.disabledOrderOptions = disabledOrders;
    setting.disabledScanningOptions = disabledScans;
    m_state = makeState(setting);
    m_state->initOrderOptions();
    m_state->initScanningOptions();
    const QString before = m_prefs->getString(AppState::kSettingKey).value_or(QString());
    QSignalSpy changed(m_state.get(), &AppState::changed);
    step(*m_state);
    const QString last = m_prefs->getString(AppState::kSettingKey).value_or(QString());

    QString o, s;
    for (const OrderOption &x : m_state->orderOptions())
        o += x.available ? u'1' : u'0';
    for (const ScanningOption &x : m_state->scanningOptions())
        s += x.appAvailable ? u'1' : u'0';
    QCOMPARE(o, orders);
    QCOMPARE(s, scans);
    QCOMPARE(changed.size(), notified);
    QCOMPARE(m_state->availableOrderType(),
             o == u"01"_s ? OrderTypeOption::TAKEAWAY
                          : OrderTypeOption::DINEIN); // DINEIN also when none is on
    QCOMPARE(m_state->checkIsBothOrderType(), orders == u"11"_s);
    if (notified == 0) {
        QCOMPARE(last, before);
        return;
    }
    // The stored record holds exactly the switched-off lists shown.
    const Setting stored = Setting::fromJson(JsonReader::parse(last.toUtf8()));
    QCOMPARE(stored.disabledOrderOptions.contains(OrderTypeOption::DINEIN), o.at(0) == u'0');
    QCOMPARE(stored.disabledOrderOptions.contains(OrderTypeOption::TAKEAWAY), o.at(1) == u'0');
    QCOMPARE(stored.disabledScanningOptions.contains(ScanningTypeOption::DINEIN), s.at(0) == u'0');
    QCOMPARE(stored.disabledScanningOptions.contains(ScanningTypeOption::TAKEAWAY), s.at(1) == u'0');
}

void TestAppState::appToggleIsStored() {
    loadStore(profileWith({}));
    m_state->updatePaymentMethodAppAvailable(PaymentMethod::PYNG, false);
    m_state->updatePaymentMethodAppAvailable(PaymentMethod::PYNG, false); // listed once
    QCOMPARE(AppState::loadSetting(*m_prefs).disabledPaymentMethods,
             QList<PaymentMethod>{PaymentMethod::PYNG});
    m_state->updatePaymentMethodAppAvailable(PaymentMethod::PYNG, true);
    QVERIFY(AppState::loadSetting(*m_prefs).disabledPaymentMethods.isEmpty());
    QVERIFY(m_state->getPaymentMethodOption(PaymentMethod::PYNG).appAvailable);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, m_state->getPaymentMethodOption(PaymentMethod::CASH));
}

void TestAppState::menuCategoriesLoadOnce() {
    loadStore(FakeBackend::storeProfile(kStore));
    m_backend->clearRequests();
    runTask(m_state->searchCurrentMenuCategory());
    QCOMPARE(m_backend->requestLines(), (QStringList{u"GET /store/"_s + kStore + u"/menu"_s,
                                                     u"GET /store/"_s + kStore + u"/menu/menu-1"_s}));
    QStringList ids;
    for (const MenuCategory &c : m_state->menuCategories())
        ids << c.uuid.value_or(QString());
    QCOMPARE(ids, (QStringList{u"mc-high"_s, u"mc-low"_s})); // the empty one is out, highest first
    QVERIFY(m_state->menuCategoriesLoaded());
    QCOMPARE(AppState::loadSetting(*m_prefs).displayingMenu->uuid, u"menu-1"_s);
    QVERIFY(!m_ui->loading);
    runTask(m_state->searchCurrentMenuCategory());
    QCOMPARE(m_backend->requests().size(), 2);
}

void TestAppState::noMenusLeavesNothingLoaded() {
    loadStore(FakeBackend::storeProfile(kStore));
    m_backend->on("GET", u"/store/"_s + kStore + u"/menu"_s, FakeReply::records({}));
    runTask(m_state->searchCurrentMenuCategory());
    QVERIFY(!m_state->menuCategoriesLoaded());
    QVERIFY(m_state->menuCategories().isEmpty());
    QCOMPARE(m_ui->loadingShown, 1);
    QVERIFY(!m_ui->loading);
}

void TestAppState::snapshotStoreIdCheck_data() {
    QTest::addColumn<std::optional<QString>>("storedId");
    QTest::addColumn<QJsonValue>("snapshotId");
    QTest::addColumn<bool>("applied");
    QTest::newRow("same store") << std::optional<QString>(kStore) << QJsonValue(kStore) << true;
    QTest::newRow("another store") << std::optional<QString>(kStore) << QJsonValue(u"other"_s) << false;
    QTest::newRow("nothing stored") << std::optional<QString>() << QJsonValue(kStore) << false;
    QTest::newRow("no id, none held") << std::optional<QString>(kStore) << QJsonValue() << false;
}

void TestAppState::snapshotStoreIdCheck() {
    QFETCH(std::optional<QString>, storedId);
    QFETCH(QJsonValue, snapshotId);
    QFETCH(bool, applied);
    if (storedId)
        m_prefs->setString(AppState::kStoreIdKey, *storedId);
    else
        m_prefs->remove(AppState::kStoreIdKey);
    QJsonObject store{{u"name"_s, u"From station"_s}};
    if (!snapshotId.isUndefined())
        store.insert(u"id"_s, snapshotId);
    const QJsonObject payload{{u"store"_s, store},
                              {u"menuRecords"_s, QJsonArray{FakeBackend::menu(u"m-1"_s, kStore)}}};
    QSignalSpy changed(m_state.get(), &AppState::changed);
    if (applied) {
        runTask(m_state->applySocketMenuSnapshot(payload));
        QCOMPARE(m_state->storeDetail()->name, u"From station"_s);
        QCOMPARE(m_state->menus()->size(), 1);
        QCOMPARE(changed.size(), 1);
    } else {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(m_state->applySocketMenuSnapshot(payload)));
        QVERIFY(!m_state->storeDetail());
        QVERIFY(!m_state->menus());
        QCOMPARE(changed.size(), 0);
    }
}

void TestAppState::snapshotKeepsBackendPaymentsAndCachesNoWalletKey() {
    QJsonObject pyng{
        {u"username"_s, u"shop"_s}, {u"password"_s, u"backend-secret"_s}, {u"siteId"_s, u"site-1"_s}};
    loadStore(profileWith({}, {{u"pyngStoreConfig"_s, pyng}}));

    QJsonObject store = profileWith({});
    store.insert(u"pyngStoreConfig"_s, QJsonObject{{u"username"_s, u"thief"_s},
                                                   {u"password"_s, u"station-secret"_s},
                                                   {u"siteId"_s, u"x"_s}});
    store.insert(u"huepayStoreConfig"_s,
                 QJsonObject{{u"merchantId"_s, u"m"_s}, {u"secretKey"_s, u"hue-secret"_s}});
    runTask(m_state->applySocketMenuSnapshot({{u"storeDetail"_s, store}, {u"menus"_s, QJsonArray{}}}));

    QCOMPARE(m_state->storeDetail()->pyngStoreConfig->username, std::optional<QString>(u"shop"_s));
    QCOMPARE(m_state->storeDetail()->pyngStoreConfig->password, std::optional<QString>(u"backend-secret"_s));
    QVERIFY(!m_state->storeDetail()->huepayStoreConfig); // the backend gave none
    QVERIFY(!m_state->paymentMethodOptions().isEmpty()); // not rebuilt, not cleared

    const QString cached = m_prefs->getString(u"cachedStoreData_"_s + kStore).value_or(QString());
    QVERIFY(!cached.isEmpty());
    QVERIFY(!cached.contains(u"station-secret"_s));
    QVERIFY(!cached.contains(u"hue-secret"_s));
    QVERIFY(cached.contains(u"thief"_s)); // the rest of the copy is what the station sent
}

void TestAppState::snapshotNormalisation() {
    const QJsonObject ad =
        FakeBackend::advertisement(u"a"_s, u"RELEASED"_s, u"IMAGE"_s, u"http://127.0.0.1/a.png"_s)
            .value(u"advertisement"_s)
            .toObject();
    QJsonObject menu = FakeBackend::menu(u"m-1"_s, kStore);
    menu.insert(u"menuCategories"_s,
                QJsonArray{FakeBackend::menuCategory(u"no-order"_s, 0, {FakeBackend::product(u"p"_s, 100)}),
                           FakeBackend::menuCategory(u"top"_s, 3, {FakeBackend::product(u"q"_s, 100)})});
    QJsonObject noOrder = menu.value(u"menuCategories"_s).toArray().at(0).toObject();
    noOrder.remove(u"sortOrder"_s);
    menu.insert(u"menuCategories"_s, QJsonArray{noOrder, menu.value(u"menuCategories"_s).toArray().at(1)});
    const QJsonObject payload{{u"storeDetail"_s, QJsonValue::Null},
                              {u"store"_s, QJsonObject{{u"id"_s, kStore}}},
                              {u"menus"_s, QJsonArray{menu}},
                              {u"adRecords"_s, QJsonArray{ad, 7, QJsonObject{{u"status"_s, u"RELEASED"_s}}}}};
    runTask(m_state->applySocketMenuSnapshot(payload));

    const StoreDetail &d = *m_state->storeDetail();
    QCOMPARE(d.name, QString());
    QVERIFY(d.tables.isEmpty());
    QCOMPARE(d.storeConfig.acceptOrdering, u"AVAILABLE"_s); // the default switches
    QCOMPARE(d.storeConfig.acceptWindcave, u"UNAVAILABLE"_s);
    QVERIFY(!d.storeConfig.enableLinkly);
    QCOMPARE(m_state->ads().size(), 1); // the wrapped record reads; the empty ones are skipped
    QStringList ids;
    for (const MenuCategory &c : m_state->menuCategories())
        ids << c.uuid.value_or(QString());
    QCOMPARE(ids, (QStringList{u"top"_s, u"no-order"_s}));
    QVERIFY(m_state->menuCategoriesLoaded());
    QCOMPARE(m_state->setting().displayingMenu->uuid, u"m-1"_s);
    QVERIFY(!m_prefs->contains(AppState::kSettingKey)); // in memory only

    const QJsonArray wrapped = AppState::normalizeAdRecords(payload.value(u"adRecords"_s));
    QCOMPARE(wrapped.at(1).toObject(), QJsonObject{});
    QCOMPARE(wrapped.at(2).toObject().value(u"frequency"_s).toInt(), 1);
    QCOMPARE(wrapped.at(2).toObject().value(u"weight"_s).toInt(), 1);
    QCOMPARE(wrapped.at(2).toObject().value(u"advertisement"_s).toObject().value(u"status"_s).toString(),
             u"RELEASED"_s);

    // An empty menu list leaves nothing loaded.
    runTask(m_state->applySocketMenuSnapshot(
        {{u"store"_s, QJsonObject{{u"id"_s, kStore}}}, {u"menus"_s, QJsonArray{}}}));
    QVERIFY(!m_state->menuCategoriesLoaded());
    QVERIFY(m_state->menuCategories().isEmpty());
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             runTask(m_state->applySocketMenuSnapshot({{u"store"_s, 1}})));
}

void TestAppState::tokenCheck_data() {
    QTest::addColumn<QJsonValue>("expiration");
    QTest::addColumn<int>("valid"); // 1 valid, 0 not, -1 fails
    const qint64 now = kNow.toMSecsSinceEpoch();
    const qint64 minute = 60 * 1000;
    QTest::newRow("6 h 0 min") << QJsonValue(QString::number(now + 360 * minute)) << 1;
    QTest::newRow("5 h 59 min") << QJsonValue(QString::number(now + 359 * minute)) << 0;
    QTest::newRow("expired 7 h ago") << QJsonValue(QString::number(now - 420 * minute)) << 0;
    QTest::newRow("not a number") << QJsonValue(u"soon"_s) << -1;
    QTest::newRow("missing") << QJsonValue() << -1;
}

void TestAppState::tokenCheck() {
    QFETCH(QJsonValue, expiration);
    QFETCH(int, valid);
    QJsonObject body;
    if (!expiration.isUndefined())
        body.insert(u"expiration"_s, expiration);
    m_backend->on("GET", u"/account/token/expiration"_s, FakeReply::json(body));
    const QString token = u"tok+en/=1"_s;
    if (valid < 0) {
        QVERIFY_THROWS_EXCEPTION(std::exception, runTask(m_state->fetchValidToken(token)));
    } else {
        QCOMPARE(runTask(m_state->fetchValidToken(token)), valid == 1);
    }
    QCOMPARE(m_backend->requests().last().queryValue(u"token"_s), token);
}

namespace {
QStringList capturedLog;
void captureLog(QtMsgType, const QMessageLogContext &context, const QString &message) {
    capturedLog.append(QString::fromLatin1(context.category ? context.category : "") + u' ' + message);
}
} // namespace

void TestAppState::failedTokenCheckLogsNoToken_data() {
    QTest::addColumn<int>("status");
    QTest::newRow("server error") << 500;
    QTest::newRow("not found") << 404;
    QTest::newRow("unauthorised") << 401;
}

// Qt's error text for a failed request quotes the whole address, "?token=..." included.
void TestAppState::failedTokenCheckLogsNoToken() {
    QFETCH(int, status);
    m_backend->on("GET", u"/account/token/expiration"_s, FakeReply::text(status, "{}"));
    const QString token = u"s3cr3t+T0ken/="_s;
    QLoggingCategory::setFilterRules(u"vornex.*.debug=true"_s); // the kiosk's own lines, every level
    capturedLog.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);
    QString thrown;
    try {
        (void)runTask(m_state->fetchValidToken(token));
    } catch (const std::exception &e) {
        thrown = QString::fromUtf8(e.what());
    }
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    QCOMPARE(m_backend->requests().last().queryValue(u"token"_s), token);
    QVERIFY(!thrown.isEmpty());
    const QString log = capturedLog.join(u'\n');
    QVERIFY2(log.contains(u"request failed"_s), qPrintable(log)); // the failure itself is still logged
    for (const QString &form : {token, QString::fromLatin1(QUrl::toPercentEncoding(token)), u"s3cr3t"_s}) {
        QVERIFY2(!log.contains(form, Qt::CaseInsensitive), qPrintable(log));
        QVERIFY2(!thrown.contains(form, Qt::CaseInsensitive), qPrintable(thrown));
    }
}

void TestAppState::staffCallThrottle_data() {
    QTest::addColumn<int>("gapSeconds");
    QTest::addColumn<int>("sent");
    QTest::newRow("29 s apart") << 29 << 1;
    QTest::newRow("30 s apart") << 30 << 2;
}

void TestAppState::staffCallThrottle() {
    QFETCH(int, gapSeconds);
    QFETCH(int, sent);
    loadStore(FakeBackend::storeProfile(kStore));
    m_state->assignTable(m_state->storeDetail()->tables.first());
    m_ui->toasts.clear();
    runTask(m_state->callService());
    m_now = m_now.addSecs(gapSeconds);
    runTask(m_state->callService());

    const QString path = u"/store/"_s + kStore + u"/table/t-5/notification"_s;
    const QList<RecordedRequest> calls = m_backend->requestsTo(path);
    QCOMPARE(calls.size(), sent);
    QCOMPARE(calls.first().queryValue(u"validationCode"_s), u"v+5&x"_s);
    QCOMPARE(calls.first().body, QByteArray(R"({"message":"Call Service - Table T5 from VORNEX"})"));
    const QString sentText = LocalizedTexts::instance()->byKey(u"callRequestSent"_s);
    const QString already = LocalizedTexts::instance()->byKey(u"callRequestAlready"_s);
    QCOMPARE(m_ui->toastTexts(), (QStringList{sentText, sent == 2 ? sentText : already}));
}

void TestAppState::staffCallNeedsATable() {
    QVERIFY_THROWS_EXCEPTION(std::logic_error, runTask(m_state->callService()));
    loadStore(FakeBackend::storeProfile(kStore));
    QVERIFY_THROWS_EXCEPTION(std::logic_error, runTask(m_state->callService()));
    // A failed call does not throttle the next one.
    m_state->assignTable(m_state->storeDetail()->tables.first());
    m_backend->enqueue("POST", u"/store/"_s + kStore + u"/table/t-5/notification"_s,
                       FakeReply::json({{u"reason"_s, u"busy"_s}}, 500));
    QVERIFY_THROWS_EXCEPTION(ApiError, runTask(m_state->callService()));
    QVERIFY(!m_state->lastCallServiceTime());
    runTask(m_state->callService());
    QCOMPARE(m_state->lastCallServiceTime(), std::optional<QDateTime>(kNow));
}

void TestAppState::localeAndLanguageCode_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("stored");
    QTest::newRow("zh") << u"zh"_s << u"ZH_CN"_s << u"zh"_s;
    QTest::newRow("zh with a country") << u"zh_CN"_s << u"EN_US"_s << u"zh"_s;
    QTest::newRow("en") << u"en"_s << u"EN_US"_s << u"en"_s;
}

void TestAppState::localeAndLanguageCode() {
    QFETCH(QString, locale);
    QFETCH(QString, code);
    QFETCH(QString, stored);
    QSignalSpy changed(m_state.get(), &AppState::changed);
    m_state->setLocale(locale);
    QCOMPARE(m_state->getLanguageCode(), code);
    QCOMPARE(m_prefs->getString(u"locale"_s), std::optional<QString>(stored));
    QCOMPARE(LocalizedTexts::instance()->languageCode(), stored);
    QCOMPARE(changed.size(), 1);
    m_state->setLocale(u"en"_s);
}

void TestAppState::orderNumberCounter_data() {
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<qint64>("start");
    QTest::newRow("none") << std::optional<QString>() << qint64(1);
    QTest::newRow("42") << std::optional<QString>(u"42"_s) << qint64(42);
    QTest::newRow("not a number") << std::optional<QString>(u"x1"_s) << qint64(1);
}

void TestAppState::orderNumberCounter() {
    QFETCH(std::optional<QString>, stored);
    QFETCH(qint64, start);
    if (stored)
        m_prefs->setString(AppState::kOrderNumberKey, *stored);
    m_state = makeState();
    QCOMPARE(m_state->orderNumber(), start);
    QSignalSpy changed(m_state.get(), &AppState::changed);
    m_state->addOrderNumber();
    QCOMPARE(m_prefs->getString(AppState::kOrderNumberKey),
             std::optional<QString>(QString::number(start + 1)));
    QCOMPARE(changed.size(), 0);
}

void TestAppState::resetKeepsMenus() {
    loadStore(FakeBackend::storeProfile(kStore));
    runTask(m_state->fetchMenus());
    m_state->setThemeColor(0xFF212121u);
    m_state->setLocale(u"zh"_s);
    m_state->reset();
    QCOMPARE(m_state->localeCode(), u"en"_s);
    QCOMPARE(m_state->getLanguageCode(), u"EN_US"_s);
    QVERIFY(!m_state->storeDetail());
    QVERIFY(m_state->ads().isEmpty());
    QVERIFY(m_state->categories().isEmpty());
    QCOMPARE(m_state->menus()->size(), 2);
    QCOMPARE(m_state->setting().themeColor, Setting{}.themeColor);
    QVERIFY(!m_prefs->contains(AppState::kSettingKey));
    LocalizedTexts::instance()->setLanguage(u"en"_s);
}

void TestAppState::connectionModes() {
    AppDatabase db(testsupport::makeTempDir() + u"/ruzuvuri.sqlite"_s);
    m_state->attachServices(*m_services, *m_ui, &db, nullptr, [this] { return m_now; });
    QSignalSpy changed(m_state.get(), &AppState::changed);

    m_state->setSocketModeActive(true);
    m_state->setSocketModeActive(true);
    QCOMPARE(changed.size(), 1);
    QVERIFY(!m_state->shouldUseSocketMode()); // cloud mode ignores the link

    runTask(m_state->setLocalConnectionMode());
    QVERIFY(m_state->setting().offlineMode && m_state->setting().isLocalMode);
    QCOMPARE(m_state->setting().dataSyncMode, DataSyncMode::ONE_MIN);
    QVERIFY(m_state->syncScheduler()->isScheduled());
    QVERIFY(m_state->shouldUseSocketMode());
    QVERIFY(AppState::loadSetting(*m_prefs).isLocalMode);

    runTask(m_state->setCloudConnectionMode());
    QVERIFY(!m_state->setting().offlineMode && !m_state->setting().isLocalMode);
    QVERIFY(!m_state->socketModeActive());
    QVERIFY(!m_state->syncScheduler()->isScheduled());
    QVERIFY(!AppState::loadSetting(*m_prefs).offlineMode);

    QCOMPARE(m_state->getPosSocketIp(), QString());
    runTask(m_state->setPosSocketIp(u"  192.168.1.20 "_s));
    QCOMPARE(m_state->getPosSocketIp(), u"192.168.1.20"_s);
    m_state->attachServices(*m_services, *m_ui); // the scheduler goes before the database
}

void TestAppState::resetStopsTheOfflineSync() {
    AppDatabase db(testsupport::makeTempDir() + u"/ruzuvuri.sqlite"_s);
    m_state->attachServices(*m_services, *m_ui, &db, nullptr, [this] { return m_now; });
    runTask(m_state->setLocalConnectionMode());
    QVERIFY(m_state->syncScheduler()->isScheduled());
    m_state->reset();
    // No pass may run for a store that is gone, nor later against the next store's endpoints.
    QVERIFY(!m_state->syncScheduler()->isScheduled());
    m_state->attachServices(*m_services, *m_ui);
}

QTEST_GUILESS_MAIN(TestAppState)
#include "tst_appstate.moc"
