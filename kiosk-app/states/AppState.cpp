#include "states/AppState.h"

#include "OfflineSyncScheduler.h"
#include "l10n/LocalizedTexts.h"
#include "states/AppRoot.h"
#include "models/PinCode.h"
#include "service/Services.h"
#include "service/socket/SocketClientService.h"
#include "utils/DateTimeUtil.h"
#include "utils/Preferences.h"
#include "utils/json/OrderedJson.h"
#include "utils/ui/UiServices.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <algorithm>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcAppState, "vornex.appstate")

AppState::AppState(Preferences &prefs, Setting setting, QString localeCode, bool autoPrintReceipt,
                   QObject *parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_setting(std::move(setting))
    , m_localeCode(std::move(localeCode))
    , m_autoPrintReceipt(autoPrintReceipt) {
    m_orderNumber = loadOrderNumber(m_prefs);
    applyOrientationAngle(m_setting.orientationAngle, false);
}

Setting AppState::loadSetting(const Preferences &prefs) {
    const std::optional<QString> text = prefs.getString(kSettingKey);
    if (!text)
        return Setting{};
    try {
        return Setting::fromJson(JsonReader::parse(text->toUtf8()));
    } catch (const JsonReadError &e) {
        qCWarning(lcAppState) << "stored setting unreadable, using defaults:" << e.what();
        return Setting{};
    }
}

void AppState::persistSetting() {
    m_prefs.setString(kSettingKey, QString::fromUtf8(m_setting.toJson().toJson()));
}

void AppState::setMenuCategoriesLoaded(bool loaded) {
    m_menuCategoriesLoaded = loaded;
}

void AppState::assignTable(const std::optional<StoreTable> &table) {
    m_setting.table = table;
    emit changed();
    persistSetting();
}

void AppState::setPincode(const QString &pin) {
    m_setting.pinCode = PinCode::protect(pin);
    persistSetting();
}

bool AppState::checkPincode(const QString &entered) {
    if (!m_setting.pinMatches(entered))
        return false;
    if (m_setting.pinNeedsProtection())
        setPincode(entered);
    return true;
}

void AppState::setMenuView(MenuView view) {
    m_setting.menuView = view;
    emit changed();
    persistSetting();
}

void AppState::setThemeColor(quint32 argb) {
    m_setting.themeColor = argb;
    emit changed();
    persistSetting();
}

void AppState::setCloseDown(bool closeDown) {
    m_setting.closeDown = closeDown;
    emit changed();
    persistSetting();
}

void AppState::setOrderMode(OrderMode mode) {
    m_setting.orderMode = mode;
    emit changed();
    persistSetting();
}

void AppState::setPhotoMode(PhotoMode mode) {
    m_setting.photoMode = mode;
    emit changed();
    persistSetting();
}

void AppState::setOptionPhotoMode(PhotoMode mode) {
    m_setting.optionPhotoMode = mode;
    emit changed();
    persistSetting();
}

void AppState::setSuboptionMode(SuboptionMode mode) {
    m_setting.suboptionMode = mode;
    emit changed();
    persistSetting();
}

void AppState::setInputUserName(bool input) {
    m_setting.inputUserName = input;
    emit changed();
    persistSetting();
}

void AppState::setStandaloneMode(bool standalone) {
    m_setting.standaloneMode = standalone;
    emit changed();
    persistSetting();
}

void AppState::setClearTableAfterOrderPlaced(bool clear) {
    m_setting.clearTableAfterOrderPlaced = clear;
    emit changed();
    persistSetting();
}

void AppState::setDisplayingMenu(const std::optional<Menu> &menu) {
    m_menuCategoriesLoaded = false;
    m_setting.displayingMenu = menu;
    emit changed();
    persistSetting();
}

void AppState::applyOrientationAngle(int angle, bool persist) {
    m_setting.orientationAngle = (angle == 90 || angle == 180 || angle == 270) ? angle : 0;
    if (persist)
        persistSetting();
    emit changed();
}

Qt::ScreenOrientation AppState::preferredOrientation(int angle) {
    switch (angle) {
    case 90:
        return Qt::LandscapeOrientation;
    case 180:
        return Qt::InvertedPortraitOrientation;
    case 270:
        return Qt::InvertedLandscapeOrientation;
    default:
        return Qt::PortraitOrientation;
    }
}

AppState *AppState::create(QQmlEngine *, QJSEngine *) {
    return AppRoot::qmlInstance(AppRoot::current()->appState());
}

// ---- Store data, menus, options, locale, counters and connection modes ----

namespace {
const QString kAvailable = QStringLiteral("AVAILABLE");
const QString kLocaleKey = QStringLiteral("locale");
const QString kAutoPrintKey = QStringLiteral("autoPrintReceipt");
const QString kPosSocketIpKey = QStringLiteral("posSocketIp");
const QString kCachedStorePrefix = QStringLiteral("cachedStoreData_");

bool missing(const QJsonValue &v) {
    return v.isUndefined() || v.isNull();
}

QJsonValue firstPresent(const QJsonObject &o, const char *a, const char *b) {
    const QJsonValue first = o.value(QLatin1String(a));
    return missing(first) ? o.value(QLatin1String(b)) : first;
}

// Highest sort order first; the order among equals stays as the reply gave it.
QList<MenuCategory> withProductsBySortOrder(const QList<MenuCategory> &categories) {
    QList<MenuCategory> kept;
    for (const MenuCategory &c : categories)
        if (c.products && !c.products->isEmpty())
            kept << c;
    std::stable_sort(kept.begin(), kept.end(), [](const MenuCategory &a, const MenuCategory &b) {
        return a.sortOrder.value_or(0) > b.sortOrder.value_or(0);
    });
    return kept;
}

// The wallet secrets of a store JSON, which stay in memory only.
QJsonObject withoutWalletKeys(QJsonObject store) {
    const std::pair<const char *, const char *> secrets[] = {{"huepayStoreConfig", "secretKey"},
                                                             {"pyngStoreConfig", "password"}};
    for (const auto &[config, key] : secrets) {
        const QString name = QLatin1String(config);
        if (!store.value(name).isObject())
            continue;
        QJsonObject c = store.value(name).toObject();
        c.remove(QLatin1String(key));
        store.insert(name, c);
    }
    return store;
}

// Keeps the loading overlay up for one scope and takes it down however the scope ends.
struct LoadingScope {
    UiServices *ui = nullptr;
    explicit LoadingScope(UiServices *shown)
        : ui(shown) {
        if (ui)
            ui->showLoading();
    }
    ~LoadingScope() {
        if (ui)
            ui->hideLoading();
    }
    LoadingScope(const LoadingScope &) = delete;
    LoadingScope &operator=(const LoadingScope &) = delete;
};
} // namespace

AppState::~AppState() = default;

qint64 AppState::loadOrderNumber(const Preferences &prefs) {
    const std::optional<QString> text = prefs.getString(kOrderNumberKey);
    if (!text)
        return 1;
    bool ok = false;
    const qint64 n = text->trimmed().toLongLong(&ok);
    if (!ok || n < 1) {
        qCWarning(lcAppState) << "stored order number unreadable, starting at 1";
        return 1;
    }
    return n;
}

void AppState::attachServices(Services &services, UiServices &ui, AppDatabase *database,
                              SocketClientService *socket, Clock clock, PaymentStateHooks payments) {
    m_services = &services;
    m_ui = &ui;
    m_database = database;
    m_socket = socket;
    m_clock = std::move(clock);
    m_payments = std::move(payments);
    m_scheduler.reset();
    if (database) {
        auto storeId = [this]() -> std::optional<QString> {
            return m_storeDetail ? std::optional<QString>(m_storeDetail->id) : std::nullopt;
        };
        m_scheduler = std::make_unique<OfflineSyncScheduler>(
            services, *database, m_prefs, storeId, OfflineSyncScheduler::Clock([this] { return now(); }));
        // The next sync time is part of what the settings page shows.
        connect(m_scheduler.get(), &OfflineSyncScheduler::changed, this, &AppState::changed);
    }
}

Services &AppState::services() const {
    if (!m_services)
        throw std::logic_error("application state has no backend client");
    return *m_services;
}

UiServices &AppState::ui() const {
    if (!m_ui)
        throw std::logic_error("application state has no screen services");
    return *m_ui;
}

QCoro::Task<QJsonObject> AppState::getObject(QString path, QList<QPair<QString, QString>> params) {
    RequestOptions options;
    options.params = std::move(params);
    co_return co_await services().requestObject(HttpMethod::Get, std::move(path), std::move(options));
}

void AppState::toastReadError(const JsonReadError &e) const {
    // A reply that is not what the kiosk expects is shown like any other failed request.
    if (m_ui)
        m_ui->showToast(QString::fromUtf8(e.what()), ToastPosition::Bottom, 3000);
}

QCoro::Task<> AppState::fetchStoreDetail(QString storeId, bool hideLoading) {
    QPointer<AppState> self(this);
    m_menuCategoriesLoaded = false;
    LoadingScope overlay(hideLoading ? nullptr : &ui());
    const QString s = storeId;
    // Paths and queries are built before each wait (braced lists inside co_await trip the compiler).
    const QString profilePath =
        Services::path({QStringLiteral("store"), QStringLiteral("v1"), QStringLiteral("profile"), s});
    const QString tablePath = Services::path({QStringLiteral("store"), s, QStringLiteral("table")});
    const QList<QPair<QString, QString>> tableQuery{{QStringLiteral("pageIdx"), QStringLiteral("0")},
                                                    {QStringLiteral("pageSize"), QStringLiteral("1000")}};
    const QString zonePath = Services::path({QStringLiteral("store"), QStringLiteral("v1"), s,
                                             QStringLiteral("printZone"), QStringLiteral("list")});
    const QString tagPath = Services::path(
        {QStringLiteral("store"), QStringLiteral("v3"), s, QStringLiteral("product"), QStringLiteral("tag")});
    const QList<QPair<QString, QString>> tagQuery{{QStringLiteral("pageIdx"), QStringLiteral("0")},
                                                  {QStringLiteral("pageSize"), QStringLiteral("10")}};
    const QString menuPath = Services::path({QStringLiteral("store"), QStringLiteral("v1"),
                                             QStringLiteral("profile"), s, QStringLiteral("menu")});
    const QString adPath = Services::path({QStringLiteral("cms"), QStringLiteral("store"), s});
    const QList<QPair<QString, QString>> adQuery{{QStringLiteral("channelName"), QStringLiteral("TALMERIN")},
                                                 {QStringLiteral("scenarioName"), QStringLiteral("idle")}};
    try {
        QJsonObject store = co_await getObject(profilePath);
        const QJsonObject tables = co_await getObject(tablePath, tableQuery);
        store.insert(QStringLiteral("tables"),
                     JsonReader(tables, QStringLiteral("tables")).array(QStringLiteral("records")));
        const QJsonObject zones = co_await getObject(zonePath);
        store.insert(QStringLiteral("printZones"),
                     JsonReader(zones, QStringLiteral("printZones")).array(QStringLiteral("records")));
        if (!self)
            co_return;
        StoreDetail detail = StoreDetail::fromJson(JsonReader(store, QStringLiteral("store")));
        m_backendPayments = PaymentConfigs{
            detail.stripeConfig,        detail.assemblyPayConfig, detail.storeConfig.assemblyPayConfig,
            detail.windcaveStoreConfig, detail.anzPosStoreConfig, detail.huepayStoreConfig,
            detail.pyngStoreConfig};
        m_storeDetail = std::move(detail);

        const QJsonObject tags = co_await getObject(tagPath, tagQuery);
        QList<Category> categories =
            JsonReader(tags, QStringLiteral("tags")).list(QStringLiteral("records"), &Category::fromJson);
        const QJsonObject profileMenu = co_await getObject(menuPath);
        categories << JsonReader(profileMenu, QStringLiteral("menu"))
                          .list(QStringLiteral("categories"), &Category::fromJson);
        if (!self)
            co_return;
        m_categories = std::move(categories);

        const QJsonObject ads = co_await getObject(adPath, adQuery);
        if (!self)
            co_return;
        m_ads = Advertisement::eligibleFrom(
            JsonReader(ads, QStringLiteral("ads")).array(QStringLiteral("records")));

        updateEftposConfig();
        initPaymentMethodOptions();
        emit changed();
        if (!hideLoading)
            ui().showToast(LocalizedTexts::instance()->byKey(QStringLiteral("syncSuccess")),
                           ToastPosition::Bottom, 2000);
    } catch (const JsonReadError &e) {
        if (self)
            toastReadError(e);
        throw;
    }
}

void AppState::updateEftposConfig() {
    if (!m_storeDetail || !m_payments.spiType)
        return;
    const std::optional<QString> type = m_payments.spiType();
    if (!type)
        return;
    const StoreConfig &c = m_storeDetail->storeConfig;
    bool keep = true;
    if (*type == QLatin1String("WINDCAVE"))
        keep = c.acceptWindcave == kAvailable;
    else if (*type == QLatin1String("MX51"))
        keep = c.acceptAssemblyPayment == kAvailable;
    else if (*type == QLatin1String("THUMBZUP"))
        keep = c.enableSorrelpay;
    else if (*type == QLatin1String("LINKLY"))
        keep = c.enableLinkly;
    else if (*type == QLatin1String("ANZ")) {
        keep = c.acceptANZPos == kAvailable;
        if (!keep && m_payments.startAnzDeactivate)
            m_payments.startAnzDeactivate();
    }
    if (!keep && m_payments.clearSpiType)
        m_payments.clearSpiType();
}

QCoro::Task<> AppState::fetchMenus() {
    const QString storeId = m_prefs.getString(kStoreIdKey).value_or(QString());
    const QString path = Services::path({QStringLiteral("store"), storeId, QStringLiteral("menu")});
    QPointer<AppState> self(this);
    try {
        const QJsonObject reply = co_await getObject(path);
        if (!self)
            co_return;
        m_menus = JsonReader(reply, QStringLiteral("menus")).list(QStringLiteral("records"), &Menu::fromJson);
    } catch (const JsonReadError &e) {
        if (self)
            toastReadError(e);
        throw;
    }
    emit changed();
}

QCoro::Task<> AppState::searchCurrentMenuCategory() {
    if (m_menuCategoriesLoaded)
        co_return;
    QPointer<AppState> self(this);
    LoadingScope overlay(&ui());
    if (!m_storeDetail)
        throw std::logic_error("menu categories need a loaded store detail");
    const QString storeId = m_storeDetail->id;
    if (!m_setting.displayingMenu || m_setting.displayingMenu->uuid.isEmpty()) {
        co_await fetchMenus();
        if (!self || !m_menus || m_menus->isEmpty())
            co_return;
        setDisplayingMenu(m_menus->first());
    }
    const QString menuUuid = m_setting.displayingMenu->uuid;
    const QString path = Services::path({QStringLiteral("store"), storeId, QStringLiteral("menu"), menuUuid});
    QList<MenuCategory> categories;
    try {
        const QJsonObject reply = co_await getObject(path);
        if (!self)
            co_return;
        categories = JsonReader(reply, QStringLiteral("menu"))
                         .list(QStringLiteral("menuCategories"), &MenuCategory::fromJson);
    } catch (const JsonReadError &e) {
        if (self)
            toastReadError(e);
        throw;
    }
    m_menuCategories = withProductsBySortOrder(categories);
    m_menuCategoriesLoaded = true;
    emit changed();
}

OrderedJson AppState::defaultStoreConfig() {
    OrderedJson c = OrderedJson::object();
    const std::pair<const char *, bool> switches[] = {{"acceptOrdering", true},
                                                      {"acceptCardPayment", true},
                                                      {"acceptCashPayment", true},
                                                      {"acceptPostPayPayment", false},
                                                      {"acceptDelivery", false},
                                                      {"acceptTakeaway", true},
                                                      {"acceptBankTransfer", false},
                                                      {"acceptPOD", false},
                                                      {"acceptStripeConnect", false},
                                                      {"acceptSuperPayMiniPay", false},
                                                      {"acceptAssemblyPayment", false},
                                                      {"acceptSuperPay", false},
                                                      {"acceptChinaPay", false},
                                                      {"acceptOmiPay", false},
                                                      {"acceptMPay", false},
                                                      {"acceptWindcave", false},
                                                      {"acceptANZPos", false}};
    for (const auto &[key, on] : switches)
        c.insert(QLatin1String(key), on ? QStringLiteral("AVAILABLE") : QStringLiteral("UNAVAILABLE"));
    c.insert(QStringLiteral("enableLinkly"), false);
    c.insert(QStringLiteral("enableSorrelpay"), false);
    return c;
}

QJsonObject AppState::normalizeStoreJson(QJsonObject store, const std::optional<StoreDetail> &held) {
    for (const char *list : {"tables", "printZones"})
        if (missing(store.value(QLatin1String(list))))
            store.insert(QLatin1String(list), QJsonArray{});
    QJsonObject location = missing(store.value(QLatin1String("location")))
                               ? QJsonObject{}
                               : store.value(QLatin1String("location")).toObject();
    if (missing(store.value(QLatin1String("location"))) ||
        missing(location.value(QLatin1String("address")))) {
        if (missing(location.value(QLatin1String("address"))))
            location.insert(QStringLiteral("address"), QJsonObject{{QStringLiteral("address1"), QString()},
                                                                   {QStringLiteral("city"), QString()},
                                                                   {QStringLiteral("postCode"), QString()},
                                                                   {QStringLiteral("state"), QString()}});
        store.insert(QStringLiteral("location"), location);
    }
    if (missing(store.value(QLatin1String("storeConfig"))))
        store.insert(QStringLiteral("storeConfig"),
                     held ? held->storeConfig.toJson().toJsonObject() : defaultStoreConfig().toJsonObject());
    if (missing(store.value(QLatin1String("id"))) && held)
        store.insert(QStringLiteral("id"), held->id);
    if (missing(store.value(QLatin1String("name"))))
        store.insert(QStringLiteral("name"), held ? held->name : QString());
    return store;
}

QJsonArray AppState::normalizeAdRecords(const QJsonValue &ads) {
    QJsonArray out;
    if (!ads.isArray())
        return out;
    for (const QJsonValue &element : ads.toArray()) {
        if (!element.isObject()) {
            out.append(QJsonObject{});
            continue;
        }
        const QJsonObject o = element.toObject();
        if (o.value(QLatin1String("advertisement")).isObject()) {
            out.append(o);
            continue;
        }
        auto orDefault = [&o](const char *key, const QJsonValue &fallback) {
            const QJsonValue v = o.value(QLatin1String(key));
            return missing(v) ? fallback : v;
        };
        out.append(QJsonObject{{QStringLiteral("advertisement"), o},
                               {QStringLiteral("status"), orDefault("status", QStringLiteral("RELEASED"))},
                               {QStringLiteral("frequency"), orDefault("frequency", 1)},
                               {QStringLiteral("weight"), orDefault("weight", 1)}});
    }
    return out;
}

QCoro::Task<> AppState::applySocketMenuSnapshot(QJsonObject payload) {
    const QJsonValue store = firstPresent(payload, "storeDetail", "store");
    const QJsonValue menus = firstPresent(payload, "menus", "menuRecords");
    const QJsonValue ads = firstPresent(payload, "ads", "adRecords");
    if (!store.isObject() || !menus.isArray())
        throw std::runtime_error("menu_response payload is missing store or menus");

    const QJsonObject storeJson = normalizeStoreJson(store.toObject(), m_storeDetail);
    // The station sits on the shop's network, unauthenticated: it may describe this store only.
    const std::optional<QString> storedId = m_prefs.getString(kStoreIdKey);
    const QJsonValue snapshotId = storeJson.value(QLatin1String("id"));
    if (!storedId || !snapshotId.isString() || snapshotId.toString() != *storedId)
        throw std::runtime_error("menu_response is not for this kiosk's store");

    const QJsonArray adRecords = normalizeAdRecords(ads);
    StoreDetail detail = StoreDetail::fromJson(JsonReader(storeJson, QStringLiteral("store")));
    QList<Menu> menuList;
    const QJsonArray menuArray = menus.toArray();
    for (qsizetype i = 0; i < menuArray.size(); ++i)
        menuList << Menu::fromJson(JsonReader(menuArray.at(i), QStringLiteral("menus[%1]").arg(i)));
    QList<Advertisement> adList;
    for (qsizetype i = 0; i < adRecords.size(); ++i) {
        try {
            const Advertisement a =
                Advertisement::fromJson(JsonReader(adRecords.at(i), QStringLiteral("ads[%1]").arg(i)));
            if (a.isEligible())
                adList << a;
        } catch (const JsonReadError &e) {
            qCDebug(lcAppState) << "snapshot advertisement skipped:" << e.what();
        }
    }

    // Payment configurations come from the backend only; the station's copy cannot replace them.
    if (m_backendPayments) {
        detail.stripeConfig = m_backendPayments->stripeConfig;
        detail.assemblyPayConfig = m_backendPayments->assemblyPayConfig;
        detail.storeConfig.assemblyPayConfig = m_backendPayments->storeConfigAssemblyPay;
        detail.windcaveStoreConfig = m_backendPayments->windcaveStoreConfig;
        detail.anzPosStoreConfig = m_backendPayments->anzPosStoreConfig;
        detail.huepayStoreConfig = m_backendPayments->huepayStoreConfig;
        detail.pyngStoreConfig = m_backendPayments->pyngStoreConfig;
    }
    m_storeDetail = std::move(detail);
    m_menus = menuList;
    if (!menuList.isEmpty()) {
        mutableSetting().displayingMenu = menuList.first();
        m_menuCategories = withProductsBySortOrder(menuList.first().menuCategories);
        m_menuCategoriesLoaded = true;
    } else {
        m_menuCategoriesLoaded = false;
        m_menuCategories.clear();
    }
    m_ads = adList;

    const QJsonObject cached{{QStringLiteral("store"), withoutWalletKeys(storeJson)},
                             {QStringLiteral("menus"), menuArray},
                             {QStringLiteral("ads"), adRecords}};
    m_prefs.setString(kCachedStorePrefix + m_storeDetail->id,
                      QString::fromUtf8(QJsonDocument(cached).toJson(QJsonDocument::Compact)));
    emit changed();
    co_return;
}

// -- payment-method, order-type and scanning options --

void AppState::initPaymentMethodOptions() {
    const QList<PaymentMethod> &disabled = m_setting.disabledPaymentMethods;
    auto option = [&disabled](PaymentMethod m) {
        PaymentMethodOption o;
        o.method = m;
        o.appAvailable = !disabled.contains(m);
        return o;
    };
    const StoreConfig config = m_storeDetail ? m_storeDetail->storeConfig : StoreConfig{};
    auto on = [](const QString &v) {
        return v == kAvailable;
    };

    QList<PaymentMethodOption> options;
    PaymentMethodOption assembly = option(PaymentMethod::ASSEMBLYPAYMENT);
    if (m_storeDetail && m_storeDetail->assemblyPayConfig) {
        // Without a CREDIT row there is no card surcharge to add.
        for (const AssemblyPaySurcharge &row : m_storeDetail->assemblyPayConfig->surcharges) {
            if (row.cardType == CardType::CREDIT) {
                if (row.value != 0)
                    assembly.surcharge = row;
                break;
            }
        }
    }
    options << assembly;
    PaymentMethodOption pod = option(PaymentMethod::PAYONDELIVERY);
    pod.kioskAvailable = false;
    options << pod;
    for (PaymentMethod m : {PaymentMethod::CHINAPAY, PaymentMethod::SUPERPAY, PaymentMethod::OMIPAY,
                            PaymentMethod::MPAY, PaymentMethod::PYNG, PaymentMethod::HUEPAY})
        options << option(m);
    const bool windcave = on(config.acceptWindcave);
    if (windcave)
        options << option(PaymentMethod::WINDCAVE);
    if (on(config.acceptANZPos)) {
        PaymentMethodOption anz = option(PaymentMethod::ANZPOS);
        if (m_storeDetail && m_storeDetail->anzPosStoreConfig) {
            std::optional<AnzPosSurcharge> percentage;
            std::optional<AnzPosSurcharge> unit;
            for (const AnzPosSurcharge &row : m_storeDetail->anzPosStoreConfig->surcharges) {
                if (row.type == QLatin1String("PERCENTAGE"))
                    percentage = row;
                else if (row.type == QLatin1String("UNIT"))
                    unit = row;
            }
            if (percentage && percentage->value > 0)
                anz.anzSurcharge = percentage;
            else
                anz.anzSurcharge = unit;
        }
        options << anz;
    }
    options << option(PaymentMethod::LINKLYCLOUD);
    m_paymentMethodOptions = options;
    if (windcave && m_payments.startWindcaveInit)
        m_payments.startWindcaveInit();
    if (m_payments.startLinklyCloudInit)
        m_payments.startLinklyCloudInit();

    updatePaymentMethodStoreAvailable(PaymentMethod::PAYONDELIVERY, !on(config.acceptPOD));
    updatePaymentMethodStoreAvailable(PaymentMethod::WINDCAVE, on(config.acceptWindcave));
    updatePaymentMethodStoreAvailable(PaymentMethod::ASSEMBLYPAYMENT, on(config.acceptAssemblyPayment));
    updatePaymentMethodStoreAvailable(PaymentMethod::ANZPOS, on(config.acceptANZPos));
    updatePaymentMethodStoreAvailable(PaymentMethod::LINKLYCLOUD, true);
    updatePaymentMethodStoreAvailable(PaymentMethod::CHINAPAY, on(config.acceptChinaPay));
    updatePaymentMethodStoreAvailable(PaymentMethod::MPAY, on(config.acceptMPay));
    updatePaymentMethodStoreAvailable(PaymentMethod::PYNG, on(config.acceptPyng));
    updatePaymentMethodStoreAvailable(PaymentMethod::HUEPAY, on(config.acceptHuePay));
    if (!on(config.acceptChinaPay))
        updatePaymentMethodStoreAvailable(PaymentMethod::SUPERPAY, on(config.acceptSuperPay));
    if (!on(config.acceptChinaPay) && !on(config.acceptSuperPay))
        updatePaymentMethodStoreAvailable(PaymentMethod::OMIPAY, on(config.acceptOmiPay));
}

void AppState::updatePaymentMethodStoreAvailable(PaymentMethod method, bool flag) {
    for (PaymentMethodOption &o : m_paymentMethodOptions)
        if (o.method == method)
            o.storeAvailable = flag;
}

void AppState::updatePaymentMethodAppAvailable(PaymentMethod method, bool flag) {
    auto it = std::find_if(m_paymentMethodOptions.begin(), m_paymentMethodOptions.end(),
                           [method](const PaymentMethodOption &o) { return o.method == method; });
    if (it == m_paymentMethodOptions.end())
        throw std::out_of_range("no option for this payment method");
    it->appAvailable = flag;
    QList<PaymentMethod> &disabled = mutableSetting().disabledPaymentMethods;
    if (!flag && !disabled.contains(method))
        disabled.append(method);
    else if (flag)
        disabled.removeAll(method);
    emit changed();
    persistSetting();
}

PaymentMethodOption AppState::getPaymentMethodOption(PaymentMethod method) const {
    for (const PaymentMethodOption &o : m_paymentMethodOptions)
        if (o.method == method)
            return o;
    throw std::out_of_range("no option for this payment method");
}

bool AppState::checkPaymentMethod() const {
    return std::any_of(m_paymentMethodOptions.begin(), m_paymentMethodOptions.end(),
                       [](const PaymentMethodOption &o) { return o.method == PaymentMethod::WINDCAVE; });
}

void AppState::initOrderOptions() {
    m_orderOptions.clear();
    for (OrderTypeOption t : {OrderTypeOption::DINEIN, OrderTypeOption::TAKEAWAY})
        m_orderOptions << OrderOption{t, !m_setting.disabledOrderOptions.contains(t)};
}

void AppState::initScanningOptions() {
    m_scanningOptions.clear();
    for (ScanningTypeOption t : {ScanningTypeOption::DINEIN, ScanningTypeOption::TAKEAWAY})
        m_scanningOptions << ScanningOption{t, true, !m_setting.disabledScanningOptions.contains(t)};
}

void AppState::updateOrderTypeAvailable(OrderTypeOption type, bool flag) {
    const auto availableCount = std::count_if(m_orderOptions.begin(), m_orderOptions.end(),
                                              [](const OrderOption &o) { return o.available; });
    if (flag || availableCount > 1) {
        for (OrderOption &o : m_orderOptions)
            if (o.type == type)
                o.available = flag;
        updateScanningTypeAvailable(ScanningTypeOption(int(type)), false);
        QList<OrderTypeOption> &disabled = mutableSetting().disabledOrderOptions;
        if (flag)
            disabled.removeAll(type);
        else if (!disabled.contains(type))
            disabled.append(type);
    }
    emit changed();
    persistSetting();
}

void AppState::updateScanningTypeAvailable(ScanningTypeOption type, bool flag) {
    const OrderTypeOption orderType = OrderTypeOption(int(type));
    const bool orderAvailable =
        std::any_of(m_orderOptions.begin(), m_orderOptions.end(),
                    [orderType](const OrderOption &o) { return o.type == orderType && o.available; });
    if (!orderAvailable && flag)
        return;
    for (ScanningOption &o : m_scanningOptions)
        if (o.type == type)
            o.appAvailable = flag;
    QList<ScanningTypeOption> &disabled = mutableSetting().disabledScanningOptions;
    if (!flag && !disabled.contains(type))
        disabled.append(type);
    else if (flag)
        disabled.removeAll(type);
    emit changed();
    persistSetting();
}

OrderTypeOption AppState::availableOrderType() const {
    for (const OrderOption &o : m_orderOptions)
        if (o.available)
            return o.type;
    return OrderTypeOption::DINEIN;
}

bool AppState::checkIsBothOrderType() const {
    return std::all_of(m_orderOptions.begin(), m_orderOptions.end(),
                       [](const OrderOption &o) { return o.available; });
}

void AppState::updateOrderTypeSelected(OrderTypeOption) {
    emit changed();
}

bool AppState::checkIsScanningDineInType() const {
    for (const ScanningOption &o : m_scanningOptions)
        if (o.type == ScanningTypeOption::DINEIN)
            return o.appAvailable;
    return false;
}

bool AppState::checkIsScanningTakeAwayType() const {
    for (const ScanningOption &o : m_scanningOptions)
        if (o.type == ScanningTypeOption::TAKEAWAY)
            return o.appAvailable;
    return false;
}

// -- locale, sign-out, token check, staff call, counters and connection modes --

void AppState::setLocale(const QString &locale) {
    const QStringList parts = locale.split(QRegularExpression(QStringLiteral("[_-]")));
    m_localeCode = parts.value(0);
    m_localeCountry = parts.value(1);
    m_prefs.setString(kLocaleKey, m_localeCode);
    LocalizedTexts::instance()->setLanguage(m_localeCode);
    emit changed();
}

QString AppState::getLanguageCode() const {
    return m_localeCode == QLatin1String("zh") && m_localeCountry.isEmpty() ? QStringLiteral("ZH_CN")
                                                                            : QStringLiteral("EN_US");
}

void AppState::reset() {
    stopDataSync(); // its jobs belong to the store being left
    m_localeCode = QStringLiteral("en");
    m_localeCountry.clear();
    m_storeDetail.reset();
    m_backendPayments.reset();
    m_ads.clear();
    m_categories.clear();
    mutableSetting() = Setting{};
    m_prefs.remove(kSettingKey);
    m_lastCallServiceTime.reset();
}

QCoro::Task<bool> AppState::fetchValidToken(QString token) {
    RequestOptions options;
    options.params.append({QStringLiteral("token"), token});
    const QJsonObject reply = co_await services().requestObject(
        HttpMethod::Get, QStringLiteral("/account/token/expiration"), options);
    const QJsonValue expiration = reply.value(QLatin1String("expiration"));
    bool ok = false;
    const qint64 expiryMs = expiration.isString() ? expiration.toString().toLongLong(&ok) : 0;
    if (!ok)
        throw std::runtime_error("token expiration reply has no numeric \"expiration\"");
    const QDateTime expiry = QDateTime::fromMSecsSinceEpoch(expiryMs);
    qCDebug(lcAppState).noquote() << "Current token expiry time is"
                                  << expiry.toLocalTime().toString(QStringLiteral("yyyy-MM-dd: HH:mm:ss"));
    const qint64 remainingHours = (expiryMs - now().toMSecsSinceEpoch()) / (3600LL * 1000);
    if (remainingHours > 5)
        co_return true;
    qCDebug(lcAppState) << "Current token expiry time is less than 6 hours, back to login page";
    co_return false;
}

QCoro::Task<> AppState::callService() {
    UiServices &screen = ui();
    if (m_lastCallServiceTime && m_lastCallServiceTime->secsTo(now()) < 30) {
        screen.showToast(LocalizedTexts::instance()->byKey(QStringLiteral("callRequestAlready")),
                         ToastPosition::Bottom, 2000);
        co_return;
    }
    if (!m_storeDetail)
        throw std::logic_error("staff call needs a loaded store detail");
    if (!m_setting.table)
        throw std::logic_error("staff call needs an assigned table");
    const StoreTable table = *m_setting.table;
    RequestOptions options;
    options.params.append({QStringLiteral("validationCode"), table.validationCode});
    OrderedJson body = OrderedJson::object();
    body.insert(QStringLiteral("message"),
                QStringLiteral("Call Service - Table ") + table.code + QStringLiteral(" from VORNEX"));
    options.payload = body.toJson();
    const QString path = Services::path({QStringLiteral("store"), m_storeDetail->id, QStringLiteral("table"),
                                         table.id, QStringLiteral("notification")});
    QPointer<AppState> self(this);
    co_await services().asyncRequest(HttpMethod::Post, path, options);
    if (!self)
        co_return;
    m_lastCallServiceTime = now();
    screen.showToast(LocalizedTexts::instance()->byKey(QStringLiteral("callRequestSent")),
                     ToastPosition::Bottom, 2000);
}

void AppState::addOrderNumber() {
    ++m_orderNumber;
    m_prefs.setString(kOrderNumberKey, QString::number(m_orderNumber));
}

void AppState::setAutoPrintReceipt(bool flag) {
    m_autoPrintReceipt = flag;
    emit changed();
    m_prefs.setString(kAutoPrintKey, flag ? QStringLiteral("true") : QStringLiteral("false"));
}

void AppState::setSocketModeActive(bool flag) {
    if (flag == m_socketModeActive)
        return;
    m_socketModeActive = flag;
    emit changed();
}

QCoro::Task<> AppState::setPosSocketIp(QString text) {
    m_prefs.setString(kPosSocketIpKey, text.trimmed());
    emit changed();
    co_return;
}

QString AppState::getPosSocketIp() const {
    return m_prefs.getString(kPosSocketIpKey).value_or(QString());
}

QCoro::Task<> AppState::setLocalConnectionMode() {
    Setting &s = mutableSetting();
    s.offlineMode = true;
    s.isLocalMode = true;
    s.dataSyncMode = DataSyncMode::ONE_MIN;
    stopDataSync();
    startDataSync();
    emit changed();
    persistSetting();
    co_return;
}

QCoro::Task<> AppState::setCloudConnectionMode() {
    Setting &s = mutableSetting();
    s.offlineMode = false;
    s.isLocalMode = false;
    m_socketModeActive = false;
    stopDataSync();
    if (m_socket)
        m_socket->disconnect();
    emit changed();
    persistSetting();
    co_return;
}

void AppState::startDataSync() {
    if (m_scheduler)
        m_scheduler->startDataSync(m_setting.offlineMode, m_setting.dataSyncMode);
    else if (m_setting.offlineMode)
        qCWarning(lcAppState) << "offline sync has no database; not scheduled";
}

void AppState::stopDataSync() {
    if (m_scheduler)
        m_scheduler->stopDataSync();
}
