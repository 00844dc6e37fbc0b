/*
 * Turns the staff's taps into dialogs, pages, a store refresh, close-down, exit and logout, and
 * derives the page's labels from the shared application state. The collaborators are taken from
 * the application root on first use unless setPeers supplied them before, and the change signals
 * of the app state and the socket are forwarded as this object's own changed. The two long
 * operations run detached: a failed store refresh is only logged, and a logout clears the stored
 * data only after confirmation.
 */
#include "SettingPageState.h"

#include "l10n/LocalizedTexts.h"
#include "service/socket/SocketClientService.h"
#include "states/AppRoot.h"
#include "states/AppState.h"
#include "utils/Preferences.h"
#include "utils/SecretStore.h"
#include "utils/Task.h"
#include "utils/ui/Dialogs.h"
#include "utils/ui/Navigator.h"
#include "utils/ui/UiServices.h"

#include <QCoreApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSetting, "vornex.setting")

namespace {
QString text(const char *key) {
    return LocalizedTexts::instance()->byKey(QString::fromLatin1(key));
}
} // namespace

SettingPageState::SettingPageState(QObject *parent)
    : QObject(parent) {}

void SettingPageState::setPeers(Peers peers) {
    m_peers = std::move(peers);
    // Signals are connected on the first call only; a second connection would emit changed twice
    // for one event.
    if (m_wired)
        return;
    m_wired = true;
    if (m_peers.appState)
        connect(m_peers.appState, &AppState::changed, this, &SettingPageState::changed);
    if (m_peers.socket)
        connect(m_peers.socket, &SocketClientService::connectionChanged, this, &SettingPageState::changed);
}

void SettingPageState::usePeersOfRoot() {
    AppRoot *root = AppRoot::current();
    // An app state already present means that the peers were supplied, so they are not
    // overwritten.
    if (m_peers.appState || !root)
        return;
    setPeers({root->appState(), &root->preferences(), &root->secrets(), &root->ui(), &root->socketClient(),
              [](int code) {
                  QCoreApplication::exit(code);
              }});
}

SettingPageState::ConnectionStatus SettingPageState::_resolveStatus(bool isLocalMode, bool stationConnected) {
    // The station counts only in local mode: cloud mode reports CloudConnected even while the
    // station is disconnected.
    if (!isLocalMode)
        return ConnectionStatus::CloudConnected;
    return stationConnected ? ConnectionStatus::LocalConnected : ConnectionStatus::Offline;
}

SettingPageState::ConnectionStatus SettingPageState::status() const {
    // The getter is const, yet the first read may have to fill the peers and connect their
    // signals, or bindings would not hear of later changes.
    const_cast<SettingPageState *>(this)->usePeersOfRoot();
    if (!m_peers.appState)
        return ConnectionStatus::CloudConnected;
    // A missing socket counts as disconnected, which gives Offline in local mode.
    return _resolveStatus(m_peers.appState->setting().isLocalMode,
                          m_peers.socket && m_peers.socket->isConnected());
}

QString SettingPageState::tableLabel() const {
    const_cast<SettingPageState *>(this)->usePeersOfRoot();
    const QString code = m_peers.appState ? m_peers.appState->tableCode() : QString();
    return text("setTable") + QStringLiteral(" - ") + (code.isEmpty() ? QStringLiteral("None") : code);
}

QString SettingPageState::menuViewLabel() const {
    const_cast<SettingPageState *>(this)->usePeersOfRoot();
    // Anything but LIST, including an absent app state, is labelled GRID.
    const bool list = m_peers.appState && m_peers.appState->menuView() == SettingEnums::MenuView::LIST;
    return text("menuView") + QStringLiteral(" - ") +
           (list ? QStringLiteral("LIST") : QStringLiteral("GRID"));
}

bool SettingPageState::closeDown() const {
    const_cast<SettingPageState *>(this)->usePeersOfRoot();
    return m_peers.appState && m_peers.appState->closeDown();
}

void SettingPageState::open(const QString &entry) {
    usePeersOfRoot();
    if (!m_peers.ui)
        return;
    Dialogs &dialogs = m_peers.ui->dialogs();
    Navigator &navigator = m_peers.ui->navigator();
    static const QHash<QString, QString> kDialogs = {
        {QStringLiteral("setTable"), QStringLiteral("AssignTableDialog")},
        {QStringLiteral("menuView"), QStringLiteral("MenuViewDialog")},
        {QStringLiteral("setMenu"), QStringLiteral("AssignMenuDialog")},
        {QStringLiteral("themeColor"), QStringLiteral("ThemeDialog")},
        {QStringLiteral("advancedSetting"), QStringLiteral("AdvancedSettingDialog")},
        {QStringLiteral("connectionStatus"), QStringLiteral("ConnectionStatusDialog")},
    };
    static const QHash<QString, QString> kPages = {
        {QStringLiteral("history"), QStringLiteral("/history")},
        {QStringLiteral("printing"), QStringLiteral("/printing")},
        {QStringLiteral("eftpos"), QStringLiteral("/eftposSetting")},
    };
    // Two entries need more than a name to open and are handled before the tables; an entry found
    // nowhere is ignored.
    if (entry == QLatin1String("refreshStoreData"))
        detach(refreshStoreData(), "store refresh");
    else if (entry == QLatin1String("pincode"))
        dialogs.open(QStringLiteral("PincodeDialog"), {{QStringLiteral("setMode"), true}});
    else if (kDialogs.contains(entry))
        dialogs.open(kDialogs.value(entry));
    else if (kPages.contains(entry))
        navigator.pushNamed(kPages.value(entry));
}

QCoro::Task<> SettingPageState::refreshStoreData() {
    if (!m_peers.appState || !m_peers.preferences)
        co_return;
    // The loaded store's id wins; before a store is loaded, the id kept in the preferences is
    // used, or an empty string when there is none.
    const auto &store = m_peers.appState->storeDetail();
    const QString storeId =
        store ? store->id : m_peers.preferences->getString(AppState::kStoreIdKey).value_or(QString());
    try {
        // With its overlay: "syncingStoreData" while it runs, the "syncSuccess" toast after.
        auto loading = m_peers.appState->fetchStoreDetail(storeId, false);
        co_await std::move(loading);
    } catch (const std::exception &e) {
        // Caught here because the task is detached and no caller awaits its result.
        qCWarning(lcSetting) << "store refresh failed:" << e.what();
    }
}

void SettingPageState::closeDownTapped() {
    usePeersOfRoot();
    if (m_peers.ui)
        m_peers.ui->showToast(QStringLiteral("Press and hold to change setting"), ToastPosition::Bottom,
                              3000);
}

void SettingPageState::_closeDown() {
    usePeersOfRoot();
    if (!m_peers.appState || !m_peers.ui)
        return;
    // The flag is flipped: when the store is open, closeDown() is false, so closed becomes true,
    // is stored and selects the closeDownSuccessful text.
    const bool closed = !m_peers.appState->closeDown();
    m_peers.appState->setCloseDown(closed);
    m_peers.ui->showToast(text(closed ? "closeDownSuccessful" : "reOpenSuccessful"), ToastPosition::Bottom,
                          3000);
    m_peers.ui->navigator().pop();
}

void SettingPageState::_exitApp() {
    usePeersOfRoot();
    // The event loop ends; the runner then flushes the preferences and the root closes the database.
    if (m_peers.exit)
        m_peers.exit(0);
}

void SettingPageState::logOut() {
    detach(_handleLogOut(), "logout");
}

QCoro::Task<> SettingPageState::_handleLogOut() {
    usePeersOfRoot();
    if (!m_peers.ui || !m_peers.appState)
        co_return;
    QPointer<SettingPageState> self(this);
    // Copied to locals before the dialog suspends the coroutine, so the steps after it need no
    // member of this page.
    UiServices *ui = m_peers.ui;
    AppState *appState = m_peers.appState;
    Preferences *preferences = m_peers.preferences;
    SecretStore *secrets = m_peers.secrets;
    QVariantMap arguments;
    arguments.insert(QStringLiteral("text"), text("logoutConfirm"));
    Dialogs::Options options;
    options.dismissible = false;
    auto asking = ui->dialogs().show(QStringLiteral("MessageDialog"), arguments, options);
    const QVariant confirmed = co_await std::move(asking);
    // An empty or false answer leaves everything as it was.
    if (!confirmed.toBool())
        co_return;
    appState->reset();
    // Clearing after the reset also wipes whatever the reset may have written to the preferences.
    if (preferences)
        preferences->clear();
    // The token and the terminals' pairing data are kept in the secret store; a logout leaves none.
    if (secrets)
        secrets->clear();
    // Comes last and drops the earlier routes, so going back from the login cannot reach a page of
    // the ended session.
    ui->navigator().pushNamedAndRemoveAll(QStringLiteral("/login"));
}
