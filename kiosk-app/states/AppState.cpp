/*
 * Holds the kiosk's settings and loaded store data and tells the screens about changes through
 * changed(). The settings live in one Setting value that is saved as a single JSON text in the
 * preferences. Store and menu loading, ordering options and connection modes are forwarded to
 * three helpers that work back on this object through a reference. Construction needs only the
 * preferences; attachServices() has to follow before anything that talks to the backend or uses
 * ui(), otherwise those accessors throw. Network work runs in coroutines, so the object may be
 * destroyed while a request is pending.
 */
#include "states/AppState.h"

#include "ConnectionModes.h"
#include "OfflineSyncScheduler.h"
#include "OrderingOptions.h"
#include "StoreCatalogue.h"
#include "l10n/LocalizedTexts.h"
#include "models/PinCode.h"
#include "service/Services.h"
#include "service/socket/SocketClientService.h"
#include "states/AppRoot.h"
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
    , m_autoPrintReceipt(autoPrintReceipt)
    , m_catalogue(std::make_unique<StoreCatalogue>(*this))
    , m_options(std::make_unique<OrderingOptions>(*this))
    , m_connection(std::make_unique<ConnectionModes>(*this)) {
    m_orderNumber = loadOrderNumber(m_prefs);
    // Passes the loaded angle through the same check as a new one, so a stored 45 becomes 0.
    // Nothing is saved, because this value was just read.
    applyOrientationAngle(m_setting.orientationAngle, false);
}

// Static, so AppRoot can read the angle before an AppState exists. A missing entry gives the
// defaults silently, and an unreadable one gives them with a warning. The unreadable text stays in
// the preferences until the next persistSetting() overwrites it.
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

// Writes the whole setting at once, so a setter that changes one field also saves the current
// value of the others.
void AppState::persistSetting() {
    m_prefs.setString(kSettingKey, QString::fromUtf8(m_setting.toJson().toJson()));
}

// Kept in memory only: it is neither saved nor announced through changed().
void AppState::setMenuCategoriesLoaded(bool loaded) {
    m_menuCategoriesLoaded = loaded;
}

// An empty optional clears the table. Listeners run before the save, so code reacting to changed()
// must read this object and not the preferences, which still hold the old text at that point.
void AppState::assignTable(const std::optional<StoreTable> &table) {
    m_setting.table = table;
    emit changed();
    persistSetting();
}

// Only the result of PinCode::protect() goes into the setting, not the text as entered. No
// changed() is sent.
void AppState::setPincode(const QString &pin) {
    m_setting.pinCode = PinCode::protect(pin);
    persistSetting();
}

bool AppState::checkPincode(const QString &entered) {
    if (!m_setting.pinMatches(entered))
        return false;
    // A stored PIN that still needs protection is rewritten on the first correct entry. This has
    // to come after the match, because only then is the entered text known to be the right PIN.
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
    // Cleared before changed() goes out, so a listener does not take the previous menu's
    // categories for those of the new one.
    m_menuCategoriesLoaded = false;
    m_setting.displayingMenu = menu;
    emit changed();
    persistSetting();
}

void AppState::applyOrientationAngle(int angle, bool persist) {
    // Only quarter turns are kept; anything else, such as 45, 360 or -90, becomes 0.
    m_setting.orientationAngle = (angle == 90 || angle == 180 || angle == 270) ? angle : 0;
    if (persist)
        persistSetting();
    emit changed();
}

// The unturned kiosk stands upright, so 0 and any unlisted angle mean portrait and 90 means
// landscape.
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

// An AppRoot must already exist. The state belongs to a unique_ptr there, so it is marked as owned
// by C++ to keep the QML engine from deleting it.
AppState *AppState::create(QQmlEngine *, QJSEngine *) {
    return AppRoot::qmlInstance(AppRoot::current()->appState());
}

// ---- store and menus, options, locale, counters and connection modes ----

namespace {
// AppRoot reads this key and the next by the same literal names at start-up, so a rename has to be
// made in both places.
const QString kLocaleKey = QStringLiteral("locale");
const QString kAutoPrintKey = QStringLiteral("autoPrintReceipt");
} // namespace

// Defined here, where the helper classes and the scheduler are complete types; a unique_ptr needs
// that to delete what it holds.
AppState::~AppState() = default;

// Numbers start at 1. " 42 " gives 42, while "0", "-3" and "abc" give 1 with a warning; a missing
// entry gives 1 without one.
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

// The pointers are not owned, so the caller has to keep these objects alive longer than this one;
// AppRoot does so by destroying the state first.
void AppState::attachServices(Services &services, UiServices &ui, AppDatabase *database,
                              SocketClientService *socket, Clock clock, PaymentStateHooks payments) {
    m_services = &services;
    m_ui = &ui;
    m_database = database;
    m_socket = socket;
    m_clock = std::move(clock);
    m_payments = std::move(payments);
    // Dropped before the new one is built, so a repeated call does not leave a scheduler tied to
    // the earlier services. Without a database there is none at all.
    m_scheduler.reset();
    if (database) {
        // Looks up the store at each call, so the scheduler follows a change of store and gets no
        // id while none is loaded.
        auto storeId = [this]() -> std::optional<QString> {
            return m_storeDetail ? std::optional<QString>(m_storeDetail->id) : std::nullopt;
        };
        m_scheduler = std::make_unique<OfflineSyncScheduler>(
            services, *database, m_prefs, storeId, OfflineSyncScheduler::Clock([this] { return now(); }));
        // The next sync time is part of what the settings page shows.
        connect(m_scheduler.get(), &OfflineSyncScheduler::changed, this, &AppState::changed);
    }
}

// Reaching this before attachServices() is a programming error, hence logic_error. Inside a
// coroutine the exception comes out where the task is awaited.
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
    // Awaited into a local: g++ 12 can destroy temporaries of `co_return co_await f(...)` twice.
    QJsonObject object =
        co_await services().requestObject(HttpMethod::Get, std::move(path), std::move(options));
    co_return object;
}

// Stays silent when no screen services are attached, unlike ui(), which would throw while an error
// is already being handled.
void AppState::toastReadError(const JsonReadError &e) const {
    // A reply that is not what the kiosk expects is shown like any other failed request.
    if (m_ui)
        m_ui->showToast(QString::fromUtf8(e.what()), ToastPosition::Bottom, 3000);
}

// Hands back the helper's task without awaiting it, as the other forwarding methods that return a
// task do; failures therefore reach the caller straight from the helper.
QCoro::Task<> AppState::fetchStoreDetail(QString storeId, bool hideLoading) {
    return m_catalogue->fetchStoreDetail(std::move(storeId), hideLoading);
}

void AppState::updateEftposConfig() {
    m_options->updateEftposConfig();
}

QCoro::Task<> AppState::fetchMenus() {
    return m_catalogue->fetchMenus();
}

QCoro::Task<> AppState::searchCurrentMenuCategory() {
    return m_catalogue->searchCurrentMenuCategory();
}

OrderedJson AppState::defaultStoreConfig() {
    return StoreCatalogue::defaultStoreConfig();
}

QJsonObject AppState::normalizeStoreJson(QJsonObject store, const std::optional<StoreDetail> &held) {
    return StoreCatalogue::normalizeStoreJson(std::move(store), held);
}

QJsonArray AppState::normalizeAdRecords(const QJsonValue &ads) {
    return StoreCatalogue::normalizeAdRecords(ads);
}

// Takes the payload by value: AppRoot starts this from a socket signal without waiting, and the
// signal's argument may be gone before the task is done.
QCoro::Task<> AppState::applySocketMenuSnapshot(QJsonObject payload) {
    return m_catalogue->applySocketMenuSnapshot(std::move(payload));
}

// -- payment-method, order-type and scanning options --

void AppState::initPaymentMethodOptions() {
    m_options->initPaymentMethodOptions();
}

void AppState::updatePaymentMethodStoreAvailable(PaymentMethod method, bool flag) {
    m_options->updatePaymentMethodStoreAvailable(method, flag);
}

void AppState::updatePaymentMethodAppAvailable(PaymentMethod method, bool flag) {
    m_options->updatePaymentMethodAppAvailable(method, flag);
}

PaymentMethodOption AppState::getPaymentMethodOption(PaymentMethod method) const {
    return m_options->getPaymentMethodOption(method);
}

bool AppState::checkPaymentMethod() const {
    return m_options->checkPaymentMethod();
}

void AppState::initOrderOptions() {
    m_options->initOrderOptions();
}

void AppState::initScanningOptions() {
    m_options->initScanningOptions();
}

void AppState::updateOrderTypeAvailable(OrderTypeOption type, bool flag) {
    m_options->updateOrderTypeAvailable(type, flag);
}

void AppState::updateScanningTypeAvailable(ScanningTypeOption type, bool flag) {
    m_options->updateScanningTypeAvailable(type, flag);
}

OrderTypeOption AppState::availableOrderType() const {
    return m_options->availableOrderType();
}

bool AppState::checkIsBothOrderType() const {
    return m_options->checkIsBothOrderType();
}

void AppState::updateOrderTypeSelected(OrderTypeOption) {
    emit changed();
}

bool AppState::checkIsScanningDineInType() const {
    return m_options->checkIsScanningDineInType();
}

bool AppState::checkIsScanningTakeAwayType() const {
    return m_options->checkIsScanningTakeAwayType();
}

// -- locale, sign-out, token check, staff call, counters and connection modes --

void AppState::setLocale(const QString &locale) {
    // Splits at "_" or "-": "zh-TW" gives code "zh" and country "TW", and "en" leaves the country
    // empty. Only the code is saved, so the country does not survive a restart.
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

// Returns to the state of a kiosk without a store. The table, PIN and displayed menu go with the
// setting, while the order number and the automatic printing choice stay. The language is reset in
// memory only; the stored "locale" is not touched here.
void AppState::reset() {
    stopDataSync(); // its jobs belong to the store being left
    m_localeCode = QStringLiteral("en");
    m_localeCountry.clear();
    m_storeDetail.reset();
    m_backendPayments.reset();
    m_ads.clear();
    m_categories.clear();
    mutableSetting() = Setting{};
    // Without this the next start would load the old store's settings again.
    m_prefs.remove(kSettingKey);
    // Lets the first staff call afterwards through without the 30 second wait.
    m_lastCallServiceTime.reset();
}

QCoro::Task<bool> AppState::fetchValidToken(QString token) {
    RequestOptions options;
    options.params.append({QStringLiteral("token"), token});
    const QJsonObject reply = co_await services().requestObject(
        HttpMethod::Get, QStringLiteral("/account/token/expiration"), options);
    const QJsonValue expiration = reply.value(QLatin1String("expiration"));
    bool ok = false;
    // The backend sends the time as text holding milliseconds since 1970. A missing field, a JSON
    // number or text that is not a number leaves ok false and ends in the exception below.
    const qint64 expiryMs = expiration.isString() ? expiration.toString().toLongLong(&ok) : 0;
    if (!ok)
        throw std::runtime_error("token expiration reply has no numeric \"expiration\"");
    const QDateTime expiry = QDateTime::fromMSecsSinceEpoch(expiryMs);
    qCDebug(lcAppState).noquote() << "Current token expiry time is"
                                  << expiry.toLocalTime().toString(QStringLiteral("yyyy-MM-dd: HH:mm:ss"));
    // Division drops the fraction, so the token needs at least six full hours: 5 h 59 min counts
    // as 5 and fails, 6 h counts as 6 and passes. An expired token gives zero or less and fails
    // too.
    const qint64 remainingHours = (expiryMs - now().toMSecsSinceEpoch()) / (3600LL * 1000);
    if (remainingHours > 5)
        co_return true;
    qCDebug(lcAppState) << "Current token expiry time is less than 6 hours, back to login page";
    co_return false;
}

QCoro::Task<> AppState::callService() {
    UiServices &screen = ui();
    // After a successful call further ones are held back for 30 seconds: at 29 seconds the
    // customer sees the "already" message, at 30 a new request goes out.
    if (m_lastCallServiceTime && m_lastCallServiceTime->secsTo(now()) < 30) {
        screen.showToast(LocalizedTexts::instance()->byKey(QStringLiteral("callRequestAlready")),
                         ToastPosition::Bottom, 2000);
        co_return;
    }
    // The caller has to make sure that a store is loaded and a table assigned, since both go into
    // the request path.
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
    // The state may be destroyed while the request is pending; the guard keeps the code after the
    // await from touching freed members.
    QPointer<AppState> self(this);
    co_await services().asyncRequest(HttpMethod::Post, path, options);
    if (!self)
        co_return;
    // Recorded only once the request has succeeded. A failed one leaves through an exception
    // before this line, so the customer can try again at once.
    m_lastCallServiceTime = now();
    screen.showToast(LocalizedTexts::instance()->byKey(QStringLiteral("callRequestSent")),
                     ToastPosition::Bottom, 2000);
}

// Saved with each step, so numbering goes on after a restart: 7 becomes 8 and "8" is what
// loadOrderNumber() reads next time.
void AppState::addOrderNumber() {
    ++m_orderNumber;
    m_prefs.setString(kOrderNumberKey, QString::number(m_orderNumber));
}

// Stored under its own key and not in the Setting JSON, so reset() leaves it alone.
void AppState::setAutoPrintReceipt(bool flag) {
    m_autoPrintReceipt = flag;
    emit changed();
    m_prefs.setString(kAutoPrintKey, flag ? QStringLiteral("true") : QStringLiteral("false"));
}

void AppState::setSocketModeActive(bool flag) {
    m_connection->setSocketModeActive(flag);
}

QCoro::Task<> AppState::setPosSocketIp(QString text) {
    return m_connection->setPosSocketIp(std::move(text));
}

QString AppState::getPosSocketIp() const {
    return m_connection->getPosSocketIp();
}

QCoro::Task<> AppState::setLocalConnectionMode() {
    return m_connection->setLocalConnectionMode();
}

QCoro::Task<> AppState::setCloudConnectionMode() {
    return m_connection->setCloudConnectionMode();
}

void AppState::startDataSync() {
    m_connection->startDataSync();
}

// reset() calls this first, while the store detail that the scheduler's callback reads is still in
// place.
void AppState::stopDataSync() {
    m_connection->stopDataSync();
}
