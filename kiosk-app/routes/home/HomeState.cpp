/*
 * Runs the kiosk's start screen: it brings up the services behind it, watches the network and
 * decides which content and route the customer gets. start launches the token check and the store
 * profile load side by side; the cloud listener, station link and card terminal wait until a
 * profile load has succeeded, and a failed load is retried by timer. The work is done in detached
 * coroutines that may outlive the screen, so they hold a QPointer to it and test that after a wait
 * before using members. Collaborators come through m_peers, either set beforehand or taken from
 * the application root.
 */
#include "HomeState.h"

#include "service/ConnectivityProbe.h"
#include "service/socket/SocketClientService.h"
#include "states/AppRoot.h"
#include "states/AppState.h"
#include "states/CartState.h"
#include "states/FirestoreServer.h"
#include "states/LinklyCloudState.h"
#include "states/MessageModel.h"
#include "states/PrinterState.h"
#include "states/SpiState.h"
#include "utils/Preferences.h"
#include "utils/SecretStore.h"
#include "utils/SpUtil.h"
#include "utils/Task.h"
#include "utils/ui/Dialogs.h"
#include "utils/ui/Navigator.h"
#include "utils/ui/UiServices.h"

#include <QCoroTimer>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTimeZone>

Q_LOGGING_CATEGORY(lcHome, "vornex.home")

using SettingEnums::OrderTypeOption;

HomeState::HomeState(QObject *parent)
    : QObject(parent) {
    // The retry timer fires once per failed load and is started again by the next failure, whereas
    // the probe timer keeps repeating.
    m_retryTimer.setSingleShot(true);
    connect(&m_probeTimer, &QTimer::timeout, this,
            [this] { detach(getConnections(), "connectivity probe"); });
    connect(&m_retryTimer, &QTimer::timeout, this,
            [this] { detach(loadStoreProfile(), "store profile retry"); });
}

namespace {
// A free function, so the coroutine never refers to the lambda that started it.
QCoro::Task<> deliverLinklyPayment(QPointer<LinklyCloudState> linkly, QString body) {
    // A payment message that arrives after the Linkly state is gone is dropped.
    if (linkly)
        co_await linkly->handleFirestoreCallback(std::move(body));
}
} // namespace

// Ends the probe, the station subscriptions and this screen's cloud listener.
HomeState::~HomeState() {
    // Disconnects by hand so that no station signal reaches this object while its members are
    // being destroyed.
    for (const auto &c : m_socketSubscriptions)
        disconnect(c);
}

void HomeState::setPeers(Peers peers) {
    // Replaces the whole set, so call it before start, which wires its connections and timers to
    // the peers it finds.
    m_peers = std::move(peers);
}

void HomeState::usePeersOfRoot() {
    AppRoot *root = AppRoot::current();
    // A set appState marks the peers as already supplied; the root then fills in nothing, not even
    // the fields left empty.
    if (!root || m_peers.appState)
        return;
    m_peers.appState = root->appState();
    m_peers.preferences = &root->preferences();
    m_peers.secrets = &root->secrets();
    m_peers.ui = &root->ui();
    m_peers.socket = &root->socketClient();
    m_peers.initUsbPrinters = [root] {
        return root->printerState()->initUSBPrinters();
    };
    m_peers.setCartOrderType = [root](OrderEnums::OrderType type) {
        root->cartState()->setOrderType(type);
    };
    m_peers.initFirestore = [this, root] {
        // The subscription needs the store's id, so without a store nothing is created.
        const auto &store = root->appState()->storeDetail();
        if (!store) {
            qCInfo(lcHome) << "storeDetail is null, skip firestore init";
            return;
        }
        // The server is built once and kept in m_firestore; a later call reuses it together with
        // its handlers.
        if (!m_firestore) {
            FirestoreServer::Handlers handlers = FirestoreServer::Handlers::forModel(*root->messageModel());
            QPointer<LinklyCloudState> linkly = root->linklyCloudState();
            // The handlers hold a QPointer, so once the Linkly state is gone they report no
            // waiting session.
            handlers.linklySession = [linkly] {
                return linkly ? linkly->waitingSession() : std::nullopt;
            };
            handlers.linklyPayment = [linkly](QString body) {
                return deliverLinklyPayment(linkly, std::move(body));
            };
            m_firestore = std::make_unique<FirestoreServer>(std::move(handlers));
        }
        // Subscribes only when initialisation reports success.
        if (m_firestore->initFirestore())
            m_firestore->subscribeToNotification(store->id, this);
    };
    // The screen's services for the terminal's dialogs, Linkly Cloud first, then the stored provider's
    // own start-up (nothing for Linkly Cloud; the ANZ auto-pair; the pairing).
    // Captures are copied into the frame first: the closure may go with the screen mid-way.
    m_peers.initTerminal = [root]() -> QCoro::Task<> {
        SpiState *spi = root->spiState();
        UiServices *ui = &root->ui();
        spi->setElement(ui);
        auto linkly = root->linklyCloudState()->initializeAsync();
        co_await std::move(linkly);
        auto startUp = spi->startUp(ui);
        co_await std::move(startUp);
    };
}

void HomeState::start() {
    // Guards against a second run, which would connect the signals twice and start the coroutines
    // again.
    if (m_started)
        return;
    m_started = true;
    usePeersOfRoot();
    if (!m_peers.appState || !m_peers.preferences)
        return;
    connect(m_peers.appState, &AppState::changed, this, &HomeState::changed);
    detach(checkTokenAndUpdateState(), "token check");
    m_peers.appState->initOrderOptions();
    detach(loadStoreProfile(), "store profile");
    if (m_peers.initUsbPrinters)
        detach(m_peers.initUsbPrinters(), "USB printers");
    m_peers.appState->initScanningOptions();
    _initSyncOrders();
    // A probe is created only when none was supplied. m_ownProbe owns it and m_peers.probe merely
    // points to it, so the rest of the code treats both cases alike.
    if (!m_peers.probe) {
        m_ownProbe = std::make_unique<ConnectivityProbe>();
        m_peers.probe = m_ownProbe.get();
    }
    // The first probe comes one full interval after start, not at once.
    m_probeTimer.start(m_peers.timing.probeInterval);
}

QCoro::Task<> HomeState::loadStoreProfile() {
    QPointer<HomeState> self(this);
    const QString storeId = m_peers.preferences->getString(AppState::kStoreIdKey).value_or(QString());
    ++m_profileAttempts;
    // The outcome is carried in a local so that success and failure both pass the self check below
    // before a member is touched.
    bool loaded = false;
    try {
        co_await m_peers.appState->fetchStoreDetail(storeId);
        loaded = true;
    } catch (const std::exception &e) {
        qCWarning(lcHome) << "store profile failed:" << e.what();
    }
    if (!self)
        co_return;
    // Still this screen's route: a 403 has gone to "/login" and the screen is on its way out.
    if (!loaded) {
        // Retries have no upper limit here: each failure arms the timer for one more attempt,
        // until a load succeeds.
        m_retryTimer.start(m_peers.timing.profileRetry);
        co_return;
    }
    afterStoreProfile();
}

// Reached only after a successful load, because the cloud subscription needs the store's id. The
// terminal start is detached, so its delay holds nothing up.
void HomeState::afterStoreProfile() {
    if (m_peers.initFirestore)
        m_peers.initFirestore();
    _initSocket();
    detach(_initSpi(), "card terminal start");
}

void HomeState::_initSocket() {
    // Outside local mode the flag is cleared explicitly, so an earlier active state does not
    // linger, and no link is started.
    if (!m_peers.appState->setting().isLocalMode) {
        m_peers.appState->setSocketModeActive(false);
        return;
    }
    if (!m_peers.socket)
        return;
    // Both listeners are attached before init, so that a connection or message arriving early in
    // the start is not missed.
    _listenToSocketMessages();
    _listenToSocketConnection();
    detach(m_peers.socket->init(), "station link");
}

void HomeState::_listenToSocketConnection() {
    SocketClientService *socket = m_peers.socket;
    m_socketSubscriptions << connect(
        socket, &SocketClientService::connectionChanged, this, [this](bool connected) {
            // The setting is read again at each signal: a link that connects after local mode was
            // switched off does not make socket mode active.
            m_peers.appState->setSocketModeActive(m_peers.appState->setting().isLocalMode && connected);
        });
    // The signal reports changes only, so a link that is already up must be picked up here.
    m_peers.appState->setSocketModeActive(m_peers.appState->setting().isLocalMode && socket->isConnected());
}

void HomeState::_listenToSocketMessages() {
    m_socketSubscriptions << connect(
        m_peers.socket, &SocketClientService::messageReceived, this, [this](const QJsonObject &message) {
            // Other message types are ignored, and so is a menu_response whose payload is not an
            // object.
            if (message.value(QStringLiteral("type")).toString() != QLatin1String("menu_response"))
                return;
            const QJsonValue payload = message.value(QStringLiteral("payload"));
            if (!payload.isObject())
                return;
            detach(m_peers.appState->applySocketMenuSnapshot(payload.toObject()), "station menu snapshot");
        });
}

QCoro::Task<> HomeState::_initSpi() {
    QPointer<HomeState> self(this);
    co_await QCoro::sleepFor(m_peers.timing.terminalDelay);
    // The screen may have closed during the delay, and then the terminal is not started from here.
    if (!self || !m_peers.initTerminal)
        co_return;
    co_await m_peers.initTerminal();
}

void HomeState::_initSyncOrders() {
    if (m_peers.appState->setting().offlineMode)
        m_peers.appState->startDataSync();
}

// Before eight the answer is yes whatever the last check was. After eight it is yes only if the
// last check lies before today's eight: at 10:00, a check at 07:30 today is too old, one at 08:05
// is enough. With no stored time the last check counts as 24 hours ago, so at 10:00 it falls at
// 10:00 yesterday and a check is due.
bool HomeState::shouldCheckToken(const QDateTime &now, std::optional<qint64> lastCheckMs) {
    const QDateTime eight(now.date(), QTime(8, 0));
    const QDateTime last =
        lastCheckMs ? QDateTime::fromMSecsSinceEpoch(*lastCheckMs, now.timeZone()) : now.addSecs(-24 * 3600);
    return now < eight || (now > eight && last < eight);
}

QCoro::Task<> HomeState::checkTokenAndUpdateState() {
    QPointer<HomeState> self(this);
    const QDateTime now = m_peers.now ? m_peers.now() : QDateTime::currentDateTime();
    const auto token = m_peers.secrets ? m_peers.secrets->get(AppRoot::kAccessToken) : std::nullopt;
    if (!token)
        co_return;
    // kLastCheckTime is written below only when the token proved valid, so a failed request does
    // not count as a check and the next start can ask again.
    if (!shouldCheckToken(now, m_peers.preferences->getInt(kLastCheckTime)))
        co_return;
    bool valid = true;
    try {
        valid = co_await m_peers.appState->fetchValidToken(*token);
    } catch (const std::exception &e) {
        // A failed request changes nothing.
        qCWarning(lcHome) << "token check failed:" << e.what();
        co_return;
    }
    if (!self)
        co_return;
    qCInfo(lcHome).noquote() << "Last checking token time: " +
                                    QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    if (valid) {
        qCInfo(lcHome) << "Token is valid";
        m_peers.preferences->setBool(kCheckToken, true);
        // Stores the time taken before the request, the same one that shouldCheckToken judged.
        m_peers.preferences->setInt(kLastCheckTime, now.toMSecsSinceEpoch());
        co_return;
    }
    qCInfo(lcHome) << "Token is invalid";
    m_peers.preferences->setBool(kCheckToken, false);
    // m_peers.secrets cannot be null here, since the token was read from it. The logout comes
    // before the route change, so the login page opens on the logged-out state.
    SpUtil::logout(*m_peers.preferences, *m_peers.secrets);
    if (m_peers.ui)
        m_peers.ui->navigator().pushNamedAndRemoveAll(QStringLiteral("/login"));
}

QCoro::Task<> HomeState::getConnections() {
    if (!m_peers.appState || m_peers.appState->setting().offlineMode || !m_peers.probe)
        co_return;
    QPointer<HomeState> self(this);
    const ConnectivityProbe::Result result = co_await m_peers.probe->check();
    // Offline mode is tested again because it may have been switched on while the probe ran. Busy
    // says nothing about the network, so the notice stays as it is.
    if (!self || result == ConnectivityProbe::Result::Busy || !m_peers.appState ||
        m_peers.appState->setting().offlineMode)
        co_return;
    if (result == ConnectivityProbe::Result::Online) {
        // m_noNetwork lets only changes act. For the results online, offline, offline, online, the
        // notice opens at the second, nothing happens at the third, and it closes at the fourth.
        if (m_noNetwork) {
            // Only the notice goes; the customer stays where they were.
            if (m_peers.ui)
                m_peers.ui->dialogs().closeByName(kNoNetworkDialog);
            m_noNetwork = false;
            emit changed();
        }
        co_return;
    }
    if (!m_noNetwork) {
        // The flag is set before the signal, so whoever reads the state in response sees the new
        // value.
        m_noNetwork = true;
        emit changed();
        showDialogBox();
    }
}

void HomeState::showDialogBox() {
    if (!m_peers.ui)
        return;
    Dialogs::Options options;
    // The customer is not meant to close the notice; getConnections closes it by this same name
    // once the probe reports Online.
    options.dismissible = false;
    m_peers.ui->dialogs().open(kNoNetworkDialog, {}, options);
}

// The order of the tests is the priority: a closed store shows Closed even when a table is
// assigned or both order types are offered. With a store that is open and has one order type, a
// missing table matters only for eating in: DINEIN without a table gives NoTable, TAKEAWAY gives
// StartButton.
HomeState::Content HomeState::contentFor(bool hasStore, bool closeDown, bool bothTypes, bool hasTable,
                                         OrderTypeOption available) {
    if (!hasStore)
        return Content::Loading;
    if (closeDown)
        return Content::Closed;
    if (bothTypes)
        return Content::BothTypes;
    if (hasTable || available == OrderTypeOption::TAKEAWAY)
        return Content::StartButton;
    return Content::NoTable;
}

HomeState::Content HomeState::content() const {
    if (!m_peers.appState)
        return Content::Loading;
    const AppState &s = *m_peers.appState;
    return contentFor(s.storeDetail().has_value(), s.setting().closeDown, s.checkIsBothOrderType(),
                      s.setting().table.has_value(), s.availableOrderType());
}

QString HomeState::logoUrl() const {
    // An empty string covers both a store that is not loaded yet and one without a logo.
    if (!m_peers.appState || !m_peers.appState->storeDetail())
        return {};
    return m_peers.appState->storeDetail()->logoImgUrl.value_or(QString());
}

QString HomeState::storeName() const {
    if (!m_peers.appState || !m_peers.appState->storeDetail())
        return {};
    return m_peers.appState->storeDetail()->name;
}

QStringList HomeState::adSources() const {
    QStringList out;
    if (m_peers.appState) {
        for (const Advertisement &ad : m_peers.appState->ads())
            out << ad.source;
    }
    return out;
}

QString HomeState::languageCode() const {
    return m_peers.appState ? m_peers.appState->getLanguageCode() : QStringLiteral("EN_US");
}

void HomeState::_handleOrder(OrderEnums::OrderType type) {
    if (!m_peers.appState || !m_peers.ui)
        return;
    const bool step = m_peers.appState->orderMode() == SettingEnums::OrderMode::STEP;
    m_peers.ui->navigator().pushNamed(step ? QStringLiteral("/menu_step") : QStringLiteral("/menu"));
    // Two places record the type: AppState as its own option enum, where whatever is not TAKEAWAY
    // becomes DINEIN, and the cart with the type as given. Set both together, or the menu and the
    // cart could disagree.
    m_peers.appState->updateOrderTypeSelected(
        type == OrderEnums::OrderType::TAKEAWAY ? OrderTypeOption::TAKEAWAY : OrderTypeOption::DINEIN);
    if (m_peers.setCartOrderType)
        m_peers.setCartOrderType(type);
}

void HomeState::orderEatIn() {
    _handleOrder(OrderEnums::OrderType::DINEIN);
}

void HomeState::orderTakeAway() {
    _handleOrder(OrderEnums::OrderType::TAKEAWAY);
}

void HomeState::orderStart() {
    if (!m_peers.appState)
        return;
    // With one button there is no choice to pass on, so the type follows what the store offers,
    // and DINEIN stands for all but TAKEAWAY.
    _handleOrder(m_peers.appState->availableOrderType() == OrderTypeOption::TAKEAWAY
                     ? OrderEnums::OrderType::TAKEAWAY
                     : OrderEnums::OrderType::DINEIN);
}

void HomeState::handleSetting() {
    if (!m_peers.appState || !m_peers.ui)
        return;
    // Here the PIN dialog is opened without waiting for its answer, unlike in assignTableFlow.
    if (m_peers.appState->hasPin())
        m_peers.ui->dialogs().open(QStringLiteral("PincodeDialog"), {{QStringLiteral("setMode"), false}});
    else
        m_peers.ui->navigator().pushNamed(QStringLiteral("/setting"));
}

void HomeState::handleAssignTable() {
    detach(assignTableFlow(), "assign table");
}

QCoro::Task<> HomeState::assignTableFlow() {
    if (!m_peers.appState || !m_peers.ui)
        co_return;
    QPointer<HomeState> self(this);
    UiServices *ui = m_peers.ui;
    if (m_peers.appState->hasPin()) {
        QVariantMap arguments;
        arguments.insert(QStringLiteral("setMode"), false);
        arguments.insert(QStringLiteral("hasSuccessAction"), true);
        // The table dialog depends on this answer: a false or empty result ends the flow, as does
        // the screen closing meanwhile. Without a PIN the question is skipped.
        auto asking = ui->dialogs().show(QStringLiteral("PincodeDialog"), arguments);
        const QVariant right = co_await std::move(asking);
        if (!self || !right.toBool())
            co_return;
    }
    ui->dialogs().open(QStringLiteral("AssignTableDialog"));
}

void HomeState::updateLanguage(const QString &languageCode) {
    if (m_peers.appState)
        m_peers.appState->setLocale(languageCode);
}
