/*
 * Fills the application state with a store, its menus, categories and advertisements, either
 * through a chain of backend requests or from one menu snapshot handed over as a JSON payload.
 * Both routes write the same AppState members and announce new data with changed(). The flag
 * m_menuCategoriesLoaded links them: fetchStoreDetail clears it, a filled snapshot sets it, and
 * searchCurrentMenuCategory does nothing while it is set. The backend coroutines keep a QPointer
 * to the state, because the state can be destroyed while a reply is pending. The snapshot route
 * fills gaps in the payload and parses it before it replaces state and writes a cached copy to the
 * preferences.
 */
#include "StoreCatalogue.h"

#include "AppState.h"
#include "l10n/LocalizedTexts.h"
#include "service/Services.h"
#include "utils/HeapTrim.h"
#include "utils/Preferences.h"
#include "utils/json/OrderedJson.h"
#include "utils/ui/UiServices.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <stdexcept>

// Declares the category without defining it, so the definition has to come from another
// translation unit.
Q_DECLARE_LOGGING_CATEGORY(lcAppState)

namespace {
// The store id is appended to this, so each store has its own cache entry: id "42" is kept under
// "cachedStoreData_42".
const QString kCachedStorePrefix = QStringLiteral("cachedStoreData_");

// An absent key reads as undefined and an explicit JSON null as null; both count as missing. An
// empty string, 0 or false counts as present.
bool missing(const QJsonValue &v) {
    return v.isUndefined() || v.isNull();
}

// Lets a payload use either of two key names, with the first preferred. {"storeDetail": null,
// "store": {...}} yields the "store" object, since null counts as missing. When both are missing
// the result is itself undefined or null, so the caller still has to check the type.
QJsonValue firstPresent(const QJsonObject &o, const char *a, const char *b) {
    const QJsonValue first = o.value(QLatin1String(a));
    return missing(first) ? o.value(QLatin1String(b)) : first;
}

// Highest sort order first; the order among equals stays as the reply gave it.
QList<MenuCategory> withProductsBySortOrder(const QList<MenuCategory> &categories) {
    // Categories with no product list, or with an empty one, are dropped before the sort and do
    // not reach the state.
    QList<MenuCategory> kept;
    for (const MenuCategory &c : categories)
        if (c.products && !c.products->isEmpty())
            kept << c;
    // A missing sort order counts as 0, so orders 5, none, -1, 5 become 5, 5, none, -1. The
    // comparison must stay strict: with >= equal elements would each sort before the other, which
    // std::stable_sort does not allow.
    std::stable_sort(kept.begin(), kept.end(), [](const MenuCategory &a, const MenuCategory &b) {
        return a.sortOrder.value_or(0) > b.sortOrder.value_or(0);
    });
    return kept;
}

// The wallet secrets of a store JSON, which stay in memory only.
QJsonObject withoutWalletKeys(QJsonObject store) {
    // Pairs the name of a nested configuration object with the key to drop from it. A further
    // secret that must stay out of the cache needs its own row here.
    const std::pair<const char *, const char *> secrets[] = {{"huepayStoreConfig", "secretKey"},
                                                             {"pyngStoreConfig", "password"}};
    for (const auto &[config, key] : secrets) {
        const QString name = QLatin1String(config);
        // Without this check, toObject() would give an empty object and the insert below would add
        // a configuration the store never had.
        if (!store.value(name).isObject())
            continue;
        // toObject() returns a copy, so the shortened object has to be inserted back. The store is
        // itself a by-value parameter, which leaves the caller's JSON with its keys.
        QJsonObject c = store.value(name).toObject();
        c.remove(QLatin1String(key));
        store.insert(name, c);
    }
    return store;
}

// Keeps the loading overlay up for one scope and takes it down however the scope ends.
struct LoadingScope {
    // Null means a silent scope: neither the constructor nor the destructor touches the overlay.
    UiServices *ui = nullptr;
    explicit LoadingScope(UiServices *shown, const QString &status = {})
        : ui(shown) {
        if (ui && status.isEmpty())
            ui->showLoading();
        else if (ui)
            ui->showLoadingStatus(status);
    }
    ~LoadingScope() {
        if (ui)
            ui->hideLoading();
    }
    // A copy would hide the overlay a second time, while the first scope still needs it.
    LoadingScope(const LoadingScope &) = delete;
    LoadingScope &operator=(const LoadingScope &) = delete;
};
} // namespace

// Requests run one after the other, and the state is filled in stages: store detail first, then
// categories, then advertisements. A failure part of the way therefore leaves the earlier stages
// in place. With hideLoading set there is no overlay and no success toast, but a read error is
// still shown.
QCoro::Task<> StoreCatalogue::fetchStoreDetail(QString storeId, bool hideLoading) {
    QPointer<AppState> self(&m_app);
    // Cleared before the first request, so even a failed sync makes the next
    // searchCurrentMenuCategory load the categories again.
    m_app.m_menuCategoriesLoaded = false;
    LoadingScope overlay(hideLoading ? nullptr : &m_app.ui(),
                         LocalizedTexts::instance()->byKey(QStringLiteral("syncingStoreData")));
    const QString s = storeId;
    // Paths and queries are built before each wait (braced lists inside co_await trip the compiler).
    const QString profilePath =
        Services::path({QStringLiteral("store"), QStringLiteral("v1"), QStringLiteral("profile"), s});
    const QString tablePath = Services::path({QStringLiteral("store"), s, QStringLiteral("table")});
    // One page is requested and no further page follows, so the page size is also the limit on how
    // many tables are asked for.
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
        QJsonObject store = co_await m_app.getObject(profilePath);
        const QJsonObject tables = co_await m_app.getObject(tablePath, tableQuery);
        // Tables and print zones come from their own endpoints but are grafted into the store
        // JSON, so that StoreDetail::fromJson reads them as members of one object.
        store.insert(QStringLiteral("tables"),
                     JsonReader(tables, QStringLiteral("tables")).array(QStringLiteral("records")));
        const QJsonObject zones = co_await m_app.getObject(zonePath);
        store.insert(QStringLiteral("printZones"),
                     JsonReader(zones, QStringLiteral("printZones")).array(QStringLiteral("records")));
        if (!self)
            co_return;
        StoreDetail detail = StoreDetail::fromJson(JsonReader(store, QStringLiteral("store")));
        // Keeps the backend's payment configurations apart from the store detail, so
        // applySocketMenuSnapshot can put them back after a snapshot replaces that detail. It must
        // run before the move below, which empties the local detail.
        m_app.m_backendPayments = AppState::PaymentConfigs{
            detail.stripeConfig,        detail.assemblyPayConfig, detail.storeConfig.assemblyPayConfig,
            detail.windcaveStoreConfig, detail.anzPosStoreConfig, detail.huepayStoreConfig,
            detail.pyngStoreConfig};
        m_app.m_storeDetail = std::move(detail);

        const QJsonObject tags = co_await m_app.getObject(tagPath, tagQuery);
        // The tags come first in the list and the categories of the profile menu are appended
        // after them. The list is built locally and moved into the state only when both replies
        // have been read.
        QList<Category> categories =
            JsonReader(tags, QStringLiteral("tags")).list(QStringLiteral("records"), &Category::fromJson);
        const QJsonObject profileMenu = co_await m_app.getObject(menuPath);
        categories << JsonReader(profileMenu, QStringLiteral("menu"))
                          .list(QStringLiteral("categories"), &Category::fromJson);
        if (!self)
            co_return;
        m_app.m_categories = std::move(categories);

        const QJsonObject ads = co_await m_app.getObject(adPath, adQuery);
        if (!self)
            co_return;
        m_app.m_ads = Advertisement::eligibleFrom(
            JsonReader(ads, QStringLiteral("ads")).array(QStringLiteral("records")));

        // Both calls come after the new store detail is in place and before changed(), so
        // listeners are notified once this work is done.
        m_app.updateEftposConfig();
        m_app.initPaymentMethodOptions();
        emit m_app.changed();
        if (!hideLoading)
            m_app.ui().showToast(LocalizedTexts::instance()->byKey(QStringLiteral("syncSuccess")),
                                 ToastPosition::Bottom, 2000);
    } catch (const JsonReadError &e) {
        // Only unreadable replies get a toast here; other exceptions pass straight to the caller.
        // The error is rethrown after the toast, so the caller still learns that the sync failed.
        if (self)
            m_app.toastReadError(e);
        throw;
    }
}

// Takes the store id from the preferences rather than from the loaded detail, so it does not
// depend on fetchStoreDetail having run.
QCoro::Task<> StoreCatalogue::fetchMenus() {
    const QString storeId = m_app.m_prefs.getString(AppState::kStoreIdKey).value_or(QString());
    const QString path = Services::path({QStringLiteral("store"), storeId, QStringLiteral("menu")});
    QPointer<AppState> self(&m_app);
    try {
        // Read straight from the reply's text, without Qt's JSON tree.
        const ApiResponse reply = co_await m_app.services().asyncRequest(HttpMethod::Get, path);
        if (!self)
            co_return;
        // The whole list is parsed before the assignment, so a read error leaves the previous
        // menus untouched.
        m_app.m_menus = JsonReader::parse(reply.body, QStringLiteral("menus"))
                            .list(QStringLiteral("records"), &Menu::fromJson);
    } catch (const JsonReadError &e) {
        if (self)
            m_app.toastReadError(e);
        throw;
    }
    emit m_app.changed();
}

// Loads the categories of the displayed menu once. The flag is set only at the end, so an early
// return or an exception leaves it clear and the next call tries again.
QCoro::Task<> StoreCatalogue::searchCurrentMenuCategory() {
    if (m_app.m_menuCategoriesLoaded)
        co_return;
    QPointer<AppState> self(&m_app);
    LoadingScope overlay(&m_app.ui());
    // The overlay is already up at this point; its destructor takes it down when this exception
    // leaves the function.
    if (!m_app.m_storeDetail)
        throw std::logic_error("menu categories need a loaded store detail");
    const QString storeId = m_app.m_storeDetail->id;
    // With no menu chosen, or one without a uuid, the menus are fetched and the first becomes the
    // displayed one. If there are none, the function ends quietly and the categories stay
    // unloaded.
    if (!m_app.m_setting.displayingMenu || m_app.m_setting.displayingMenu->uuid.isEmpty()) {
        co_await m_app.fetchMenus();
        if (!self || !m_app.m_menus || m_app.m_menus->isEmpty())
            co_return;
        m_app.setDisplayingMenu(m_app.m_menus->first());
    }
    // Copied into a local before the wait, so the request keeps its menu even if the setting
    // changes meanwhile.
    const QString menuUuid = m_app.m_setting.displayingMenu->uuid;
    const QString path = Services::path({QStringLiteral("store"), storeId, QStringLiteral("menu"), menuUuid});
    QList<MenuCategory> categories;
    try {
        // The displayed menu is the largest reply: read straight from its text.
        const ApiResponse reply = co_await m_app.services().asyncRequest(HttpMethod::Get, path);
        if (!self)
            co_return;
        categories = JsonReader::parse(reply.body, QStringLiteral("menu"))
                         .list(QStringLiteral("menuCategories"), &MenuCategory::fromJson);
    } catch (const JsonReadError &e) {
        if (self)
            m_app.toastReadError(e);
        throw;
    }
    m_app.m_menuCategories = withProductsBySortOrder(categories);
    // Must come before the trim, since memory this list still held could not be given back.
    categories = {};
    // The reply's parse tree and the unsorted lists are gone: give their heap back.
    heaptrim::releaseFreed();
    m_app.m_menuCategoriesLoaded = true;
    emit m_app.changed();
}

// Stands in for a store configuration when neither the payload nor the held store has one. The
// "accept" switches become text, so acceptCashPayment is "AVAILABLE" and acceptPOD is
// "UNAVAILABLE", whereas the two "enable" members stay JSON booleans.
OrderedJson StoreCatalogue::defaultStoreConfig() {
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

// Fills members a snapshot may leave out, so that parsing finds them. Values already present are
// kept. The configuration, id and name come from the held store if there is one; a missing address
// is filled with empty strings instead.
QJsonObject StoreCatalogue::normalizeStoreJson(QJsonObject store, const std::optional<StoreDetail> &held) {
    for (const char *list : {"tables", "printZones"})
        if (missing(store.value(QLatin1String(list))))
            store.insert(QLatin1String(list), QJsonArray{});
    QJsonObject location = missing(store.value(QLatin1String("location")))
                               ? QJsonObject{}
                               : store.value(QLatin1String("location")).toObject();
    // A location without an address keeps its other members and gains the blank address. A
    // location that has an address is left as it came.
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
    // There is no default for the id. Without a held store it stays missing, and
    // applySocketMenuSnapshot then refuses the payload.
    if (missing(store.value(QLatin1String("id"))) && held)
        store.insert(QStringLiteral("id"), held->id);
    if (missing(store.value(QLatin1String("name"))))
        store.insert(QStringLiteral("name"), held ? held->name : QString());
    return store;
}

// Brings two record shapes to one. A record with an "advertisement" object passes unchanged; a
// bare advertisement is wrapped, so {"weight": 5} becomes that object under "advertisement" with
// status "RELEASED", frequency 1 and weight 5. Input that is not an array gives an empty list.
QJsonArray StoreCatalogue::normalizeAdRecords(const QJsonValue &ads) {
    QJsonArray out;
    if (!ads.isArray())
        return out;
    for (const QJsonValue &element : ads.toArray()) {
        if (!element.isObject()) {
            // An empty object holds the place of an unusable element, so the output keeps the
            // input's length and the "ads[n]" labels in log messages match the payload.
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

// Store and menus are checked and parsed before the state is touched, so an exception from them
// leaves the old catalogue whole. There is no co_await in the body, hence no QPointer check: the
// state cannot be lost to a suspension halfway.
QCoro::Task<> StoreCatalogue::applySocketMenuSnapshot(QJsonObject payload) {
    const QJsonValue store = firstPresent(payload, "storeDetail", "store");
    const QJsonValue menus = firstPresent(payload, "menus", "menuRecords");
    const QJsonValue ads = firstPresent(payload, "ads", "adRecords");
    if (!store.isObject() || !menus.isArray())
        throw std::runtime_error("menu_response payload is missing store or menus");

    const QJsonObject storeJson = normalizeStoreJson(store.toObject(), m_app.m_storeDetail);
    // The station sits on the shop's network, unauthenticated: it may describe this store only.
    const std::optional<QString> storedId = m_app.m_prefs.getString(AppState::kStoreIdKey);
    const QJsonValue snapshotId = storeJson.value(QLatin1String("id"));
    if (!storedId || !snapshotId.isString() || snapshotId.toString() != *storedId)
        throw std::runtime_error("menu_response is not for this kiosk's store");

    const QJsonArray adRecords = normalizeAdRecords(ads);
    StoreDetail detail = StoreDetail::fromJson(JsonReader(storeJson, QStringLiteral("store")));
    QList<Menu> menuList;
    const QJsonArray menuArray = menus.toArray();
    // The index goes into the reader's label, so the third menu is read as "menus[2]". One
    // unreadable menu rejects the entire snapshot, unlike an advertisement.
    for (qsizetype i = 0; i < menuArray.size(); ++i)
        menuList << Menu::fromJson(JsonReader(menuArray.at(i), QStringLiteral("menus[%1]").arg(i)));
    QList<Advertisement> adList;
    for (qsizetype i = 0; i < adRecords.size(); ++i) {
        // The try sits inside the loop, so one unreadable advertisement is skipped and the rest
        // are still considered.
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
    if (m_app.m_backendPayments) {
        detail.stripeConfig = m_app.m_backendPayments->stripeConfig;
        detail.assemblyPayConfig = m_app.m_backendPayments->assemblyPayConfig;
        detail.storeConfig.assemblyPayConfig = m_app.m_backendPayments->storeConfigAssemblyPay;
        detail.windcaveStoreConfig = m_app.m_backendPayments->windcaveStoreConfig;
        detail.anzPosStoreConfig = m_app.m_backendPayments->anzPosStoreConfig;
        detail.huepayStoreConfig = m_app.m_backendPayments->huepayStoreConfig;
        detail.pyngStoreConfig = m_app.m_backendPayments->pyngStoreConfig;
    }
    m_app.m_storeDetail = std::move(detail);
    m_app.m_menus = menuList;
    // The first menu becomes the displayed one and brings its own categories, so the flag can be
    // set and searchCurrentMenuCategory needs no request. With no menus the categories are cleared
    // and the flag drops, but the displayed menu in the settings is left alone.
    if (!menuList.isEmpty()) {
        m_app.mutableSetting().displayingMenu = menuList.first();
        m_app.m_menuCategories = withProductsBySortOrder(menuList.first().menuCategories);
        m_app.m_menuCategoriesLoaded = true;
    } else {
        m_app.m_menuCategoriesLoaded = false;
        m_app.m_menuCategories.clear();
    }
    m_app.m_ads = adList;

    // Caches the store after normalization, the menus as received and the normalized advertisement
    // records, including those skipped above as unreadable or not eligible.
    const QJsonObject cached{{QStringLiteral("store"), withoutWalletKeys(storeJson)},
                             {QStringLiteral("menus"), menuArray},
                             {QStringLiteral("ads"), adRecords}};
    m_app.m_prefs.setString(kCachedStorePrefix + m_app.m_storeDetail->id,
                            QString::fromUtf8(QJsonDocument(cached).toJson(QJsonDocument::Compact)));
    emit m_app.changed();
    co_return;
}
