/*
 * Wires the kiosk's state objects to each other and to the services they share. The state getters
 * create their object on the first call and return the same one afterwards. Many links are passed
 * as callbacks, so one state makes another only when it uses it, and mutual links such as the one
 * between AppState and WindcaveState do not recurse while either is being built. The objects hold
 * raw pointers and references to one another, which makes the destructor's order significant. The
 * constructor picks the language and publishes the global pointer the QML factories read; start()
 * then registers the screens and chooses the first.
 */
#include "AppRoot.h"

#include "AnzState.h"
#include "AppState.h"
#include "CartState.h"
#include "LinklyCloudState.h"
#include "MessageModel.h"
#include "OrderingAppStateAdapter.h"
#include "PrinterState.h"
#include "ScreenTable.h"
#include "SpiState.h"
#include "WindcaveState.h"
#include "db/AppDatabase.h"
#include "l10n/LocalizedTexts.h"
#include "printing/Print.h"
#include "service/Services.h"
#include "service/printer/PrinterManager.h"
#include "service/socket/SocketClientService.h"
#include "service/wallet/HuepayGatewayClient.h"
#include "service/wallet/PyngCheckoutClient.h"
#include "states/RouteArguments.h"
#include "utils/Constants.h"
#include "utils/SpUtil.h"
#include "utils/Task.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRoot, "vornex.root")

namespace {
// Set at the end of the constructor and cleared by the destructor, so it is null outside the
// root's lifetime. If a second root is made, the newer one takes over.
AppRoot *g_current = nullptr;

// The Thumbzup keys: the keyring's when it holds them, else the installation config's.
ThumbzupKeys thumbzupKeys(const SecretStore &secrets) {
    // Each key is looked up on its own, so the three may come from different sources. A key found
    // in neither place, or asked for before the constants are set, becomes an empty string.
    const auto key = [&](const char *secret, const char *setting) {
        if (const std::optional<QString> v = secrets.get(QLatin1String(secret)))
            return *v;
        return Constants::isSet() ? Constants::value(QLatin1String(setting)).value_or(QString()) : QString();
    };
    return {key("thumbzupAppKey", "THUMBZUP_APP_KEY"), key("thumbzupAccessKey", "THUMBZUP_ACCESS_KEY"),
            key("thumbzupSecretKey", "THUMBZUP_SECRET_KEY")};
}

// Looks for "zh" anywhere in the text, case-sensitively: "zh_CN" gives "zh", while "en_AU" and an
// empty text both give "en".
QString languageFromLocaleText(const QString &localeText) {
    return localeText.contains(QLatin1String("zh")) ? QStringLiteral("zh") : QStringLiteral("en");
}
} // namespace

AppRoot::AppRoot(Preferences &preferences, SecretStore &secrets, QString databasePath, QString startLocale,
                 QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_secrets(secrets)
    , m_databasePath(std::move(databasePath))
    , m_dialogs(m_navigator)
    , m_ui(m_navigator, m_dialogs, m_overlay)
    , m_timeoutObserver(m_navigator, m_dialogs) {
    m_timeoutObserver.setPausingDialogs(CartState::paymentDialogs());
    // Runs against whatever exists at that moment. The cart is tested through the member, not
    // cartState(), so a time-out on a screen that never used a cart does not build one. detach()
    // does not wait, so emptyCart() may run before the cancellation has finished.
    m_timeoutObserver.setTimeoutAction([this] {
        if (m_cartState) {
            detach(m_cartState->cancelOrder(), "cancel order on time-out");
            m_cartState->emptyCart();
        }
        // The next customer starts in English.
        appState()->setLocale(QStringLiteral("en"));
    });
    m_language = languageFromLocaleText(startLocale);
    // A missing entry reads as "en" and therefore wins over the start locale. The start locale
    // decides only when the stored text is something else: "fr" stored with a start locale of
    // "zh_CN" gives "zh".
    const QString stored = m_preferences.getString(QStringLiteral("locale")).value_or(QStringLiteral("en"));
    if (stored == QLatin1String("zh") || stored == QLatin1String("en"))
        m_language = stored;
    LocalizedTexts::instance()->setLanguage(m_language);
    SpUtil::getInstance(&m_preferences);
    g_current = this;
}

AppRoot::~AppRoot() {
    // States go before the services they use; the database closes last.
    m_cartState.reset();
    // The cart was given a raw pointer to this adapter, and the adapter was built on the AppState,
    // so it has to go after the one and before the other.
    m_orderingAppState.reset();
    m_messageModel.reset();
    m_appState.reset();
    m_printerState.reset();
    // PrinterState was given this manager as a raw pointer, so the manager goes second.
    m_printerManager.reset();
    m_spiState.reset();
    m_windcaveState.reset();
    m_linklyCloudState.reset();
    m_anzState.reset();
    // The member is tested directly because socketClient() would create a client just to
    // disconnect it. The same holds for the database below.
    if (m_socketClient)
        m_socketClient->disconnect();
    m_socketClient.reset();
    m_services.reset();
    if (m_database)
        m_database->close();
    m_database.reset();
    // A newer root may have replaced the pointer, and its registration must survive this one's
    // end.
    if (g_current == this)
        g_current = nullptr;
}

QString AppRoot::version() {
    return SpUtil::packageInfo().version;
}

AppRoot *AppRoot::current() {
    return g_current;
}

// The QML engine deletes a singleton it gets from a factory unless the object is marked as owned
// by C++; qmlInstance() sets that mark because the root is owned by the application. The root must
// exist before QML first asks for it.
AppRoot *AppRoot::create(QQmlEngine *, QJSEngine *) {
    return qmlInstance(current());
}

template<typename T>
T *AppRoot::lazy(std::unique_ptr<T> &slot) {
    if (!slot)
        slot = std::make_unique<T>();
    return slot.get();
}

PrinterState *AppRoot::printerState() {
    if (!m_printerState) {
        // The manager is built first because PrinterState takes its raw pointer. Without printer
        // endpoints it gets a null connector instead of the TCP one.
        m_printerManager = std::make_unique<PrinterManager>(
            m_printerEndpoints ? std::make_unique<TcpPrinterConnector>(m_printerEndpoints) : nullptr);
        m_printerState = std::make_unique<PrinterState>(m_preferences, m_printerManager.get());
    }
    return m_printerState.get();
}

CartState *AppRoot::cartState() {
    if (!m_cartState) {
        // The payment terminals and the database are passed as callbacks, so making a cart creates
        // none of them here; the terminal is made when the cart first asks for it. The application
        // state, services, socket client and printer state are needed at once and are created now
        // if they do not exist yet.
        CartPeers peers;
        peers.spi = [this] {
            return spiState();
        };
        peers.anz = [this] {
            return anzState();
        };
        peers.windcave = [this] {
            return windcaveState();
        };
        peers.linklyCloud = [this] {
            return linklyCloudState();
        };
        peers.database = [this] {
            return &database();
        };
        // Kept in a member because the peers carry only a raw pointer to it, which has to stay
        // valid as long as the cart.
        m_orderingAppState = std::make_unique<OrderingAppStateAdapter>(*appState());
        peers.appState = m_orderingAppState.get();
        peers.services = &services();
        peers.socket = &socketClient();
        peers.huepay = huepayService();
        peers.pyng = pyngService();
        // The store profile heads receipts.
        peers.printer = makePrintFactory(m_ui, *printerState(), [this] { return appState()->storeDetail(); });
        m_cartState = std::make_unique<CartState>(m_ui, std::move(peers));
    }
    return m_cartState.get();
}
HuepayDirectService *AppRoot::huepayService() {
    if (!m_huepayService)
        m_huepayService =
            std::make_unique<HuepayGatewayClient>(services().network(), HuepayAddresses::fromConstants());
    return m_huepayService.get();
}
PyngDirectService *AppRoot::pyngService() {
    if (!m_pyngService)
        m_pyngService =
            std::make_unique<PyngCheckoutClient>(services().network(), PyngAddresses::fromConstants());
    return m_pyngService.get();
}
SpiState *AppRoot::spiState() {
    if (!m_spiState) {
        // The Thumbzup keys are read once, when this state is made, so a later change in the
        // keyring does not reach it. The API key is a callback and is looked up at each call.
        SpiStateDeps deps;
        deps.preferences = &m_preferences;
        deps.secrets = &m_secrets;
        deps.ui = &m_ui;
        deps.thumbzup = thumbzupKeys(m_secrets);
        deps.printReceipt = [this](QString receipt) {
            return Print(m_ui, printerState()->snapshot()).printPaymentReceipt(std::move(receipt));
        };
        deps.anz = [this] {
            return anzState();
        };
        deps.apiKey = [] {
            return Constants::isSet() ? Constants::apiKey() : QString();
        };
        m_spiState = std::make_unique<SpiState>(std::move(deps));
    }
    return m_spiState.get();
}
MessageModel *AppRoot::messageModel() {
    if (!m_messageModel)
        m_messageModel = std::make_unique<MessageModel>(services(), database(), [this] { return storeId(); });
    return m_messageModel.get();
}

AppState *AppRoot::appState() {
    // The slot is filled before the services are attached and the signals connected, so a nested
    // call to appState() during that wiring finds the object instead of building a second one.
    if (!m_appState) {
        m_appState = std::make_unique<AppState>(m_preferences, AppState::loadSetting(m_preferences),
                                                m_language, autoPrintReceiptAtStart());
        PaymentStateHooks payments;
        // Deferred on purpose: WindcaveState is made when the hook runs, not while the application
        // state is still being set up.
        payments.startWindcaveInit = [this] {
            windcaveState()->init();
        };
        m_appState->attachServices(services(), m_ui, &database(), &socketClient(), {}, std::move(payments));
        QObject::connect(m_appState.get(), &AppState::changed, this, [this] {
            m_orientation.apply(AppState::preferredOrientation(m_appState->orientationAngle()));
        });
        // AppState already emitted changed() in its constructor, before the connection above
        // existed, so the starting angle has to be applied by hand.
        m_orientation.apply(AppState::preferredOrientation(m_appState->orientationAngle()));
        // The application state is the connection's context object, so Qt drops the connection
        // when it is destroyed and the captured raw pointer cannot be used after that.
        QObject::connect(&socketClient(), &SocketClientService::menuSnapshotReceived, m_appState.get(),
                         [state = m_appState.get()](const QJsonObject &payload) {
                             detach(state->applySocketMenuSnapshot(payload), "station menu snapshot");
                         });
    }
    return m_appState.get();
}

// Reads the member instead of calling appState(), so showing the window does not create the
// application state. Later angle changes arrive through the changed() connection made in
// appState().
void AppRoot::attachWindow(QWindow *window) {
    // Before the application state exists, the stored settings say which way the screen faces.
    const int angle =
        m_appState ? m_appState->orientationAngle() : AppState::loadSetting(m_preferences).orientationAngle;
    m_orientation.apply(AppState::preferredOrientation(angle));
    m_orientation.setWindow(window);
}

Services &AppRoot::services() {
    if (!m_services)
        m_services = std::make_unique<Services>(m_secrets, &m_ui);
    return *m_services;
}

SocketClientService &AppRoot::socketClient() {
    if (!m_socketClient)
        m_socketClient = std::make_unique<SocketClientService>(m_preferences);
    return *m_socketClient;
}

// Read from the preferences at each call, so the callbacks built on it follow a change of store.
// It can be present while no store detail has been loaded yet.
std::optional<QString> AppRoot::storeId() const {
    return m_preferences.getString(QStringLiteral("storeId"));
}
WindcaveState *AppRoot::windcaveState() {
    if (!m_windcaveState) {
        WindcaveStateDeps deps;
        deps.preferences = &m_preferences;
        deps.ui = &m_ui;
        deps.services = &services();
        deps.storeId = [this] {
            return storeId().value_or(QString());
        };
        // Evaluated at each call, because the store may load or change after this state is made.
        // No store, or a store without a Windcave configuration, gives an empty list.
        deps.stationIds = [this] {
            const std::optional<StoreDetail> &store = appState()->storeDetail();
            return store && store->windcaveStoreConfig ? store->windcaveStoreConfig->stationIds
                                                       : QStringList();
        };
        // Without a stored store id the task finishes at once and nothing is fetched. The id is a
        // local of the coroutine, so it stays alive while the fetch is awaited.
        deps.reloadStore = [this]() -> QCoro::Task<> {
            if (const std::optional<QString> id = storeId())
                co_await appState()->fetchStoreDetail(*id);
        };
        deps.printReceipt = [this](QString receipt) {
            return Print(m_ui, printerState()->snapshot()).printPaymentReceipt(std::move(receipt));
        };
        m_windcaveState = std::make_unique<WindcaveState>(std::move(deps));
    }
    return m_windcaveState.get();
}
LinklyCloudState *AppRoot::linklyCloudState() {
    if (!m_linklyCloudState) {
        LinklyCloudStateDeps deps;
        deps.preferences = &m_preferences;
        deps.secrets = &m_secrets;
        deps.ui = &m_ui;
        deps.addresses = LinklyCloudAddresses::fromConstants();
        // The loaded store's id comes first, then the one in the preferences, then an empty
        // string, so an id is available even before the store detail has arrived.
        deps.storeId = [this] {
            const std::optional<StoreDetail> &store = appState()->storeDetail();
            return store ? store->id : storeId().value_or(QString());
        };
        m_linklyCloudState = std::make_unique<LinklyCloudState>(std::move(deps));
    }
    return m_linklyCloudState.get();
}
AnzState *AppRoot::anzState() {
    if (!m_anzState) {
        AnzStateDeps deps;
        deps.preferences = &m_preferences;
        deps.ui = &m_ui;
        // False until a store is loaded, and for any setting other than exactly "AVAILABLE".
        deps.acceptsAnz = [this] {
            const std::optional<StoreDetail> &store = appState()->storeDetail();
            return store && store->storeConfig.acceptANZPos == QLatin1String("AVAILABLE");
        };
        m_anzState = std::make_unique<AnzState>(std::move(deps));
    }
    return m_anzState.get();
}

AppDatabase &AppRoot::database() {
    if (!m_database)
        m_database = std::make_unique<AppDatabase>(m_databasePath);
    return *m_database;
}

// Tests the members and not the getters, since a getter would create the very object being asked
// about. The names come in this fixed order, not in the order of creation.
QStringList AppRoot::createdStates() const {
    QStringList made;
    if (m_appState)
        made << QStringLiteral("AppState");
    if (m_printerState)
        made << QStringLiteral("PrinterState");
    if (m_cartState)
        made << QStringLiteral("CartState");
    if (m_spiState)
        made << QStringLiteral("SpiState");
    if (m_messageModel)
        made << QStringLiteral("MessageModel");
    if (m_windcaveState)
        made << QStringLiteral("WindcaveState");
    if (m_linklyCloudState)
        made << QStringLiteral("LinklyCloudState");
    if (m_anzState)
        made << QStringLiteral("AnzState");
    if (m_database)
        made << QStringLiteral("AppDatabase");
    return made;
}

// Only the presence of both values counts. Whether the token has expired is not looked at here;
// AppState::fetchValidToken() asks the backend for that.
QString AppRoot::firstRoute() const {
    // Without a store the token is not needed: the secret store may still be opening.
    const bool hasStore = m_preferences.getString(QStringLiteral("storeId")).has_value();
    return hasStore && m_secrets.get(kAccessToken).has_value() ? QStringLiteral("/home")
                                                               : QStringLiteral("/login");
}

// "TRUE" turns printing on, while "false", "1" and an empty text turn it off.
// AppState::setAutoPrintReceipt() writes the same key as "true" or "false".
bool AppRoot::autoPrintReceiptAtStart() const {
    const auto stored = m_preferences.getString(QStringLiteral("autoPrintReceipt"));
    return !stored || stored->toLower() == QLatin1String("true");
}

void AppRoot::registerRoutes() {
    for (const RouteEntry &route : ScreenTable::routes())
        m_navigator.registerRoute(QString::fromLatin1(route.name), QUrl(ScreenTable::url(route.qml)),
                                  route.argumentType);
    for (const DialogEntry &dialog : ScreenTable::dialogs())
        m_dialogs.registerDialog(QString::fromLatin1(dialog.name), QUrl(ScreenTable::url(dialog.qml)));
}

// The first route is given by name, so the route table has to be filled before it is set.
void AppRoot::start() {
    registerRoutes();
    m_navigator.setInitialRoute(firstRoute());
}
