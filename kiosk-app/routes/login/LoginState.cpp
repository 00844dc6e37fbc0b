/*
 * Takes the staff from typed credentials to the home screen. Edits made in the text dialog flow
 * back into the two fields, and submit() checks them before _login() runs its requests one after
 * another: session, account, then stores. The access token is saved before the later two go out. A
 * single store leads straight into enterStore(); with several, the picker opens and selectStore()
 * reaches the same enterStore() later. Failures are caught in the coroutines, so the loading
 * status comes down and the user stays on the current page.
 */
#include "LoginState.h"

#include "l10n/LocalizedTexts.h"
#include "service/HttpMethod.h"
#include "service/Services.h"
#include "states/AppRoot.h"
#include "states/AppState.h"
#include "utils/Preferences.h"
#include "utils/SecretStore.h"
#include "utils/Task.h"
#include "utils/json/JsonReader.h"
#include "utils/json/OrderedJson.h"
#include "utils/ui/Dialogs.h"
#include "utils/ui/Navigator.h"
#include "utils/ui/UiServices.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLogin, "vornex.login")

namespace {
QString text(const char *key) {
    return LocalizedTexts::instance()->byKey(QString::fromLatin1(key));
}
} // namespace

LoginState::LoginState(QObject *parent)
    : QObject(parent) {}

// Peers handed in through setPeers() win, because a set services pointer ends this early. Without
// a root they stay null, which is why callers test the pointers they need.
void LoginState::usePeersOfRoot() {
    AppRoot *root = AppRoot::current();
    if (m_peers.services || !root)
        return;
    m_peers = {&root->services(), root->appState(), &root->preferences(), &root->secrets(), &root->ui()};
}

// An empty result means valid. Only emptiness is tested, so a text of spaces passes.
QString LoginState::_validateUsername(const QString &value) {
    return value.isEmpty() ? text("enterMobileName") : QString();
}

QString LoginState::_validatePassword(const QString &value) {
    return value.isEmpty() ? text("enterPassword") : QString();
}

void LoginState::_updateUsername(const QString &value) {
    m_mobile = value;
    emit changed();
}

void LoginState::_updatePassword(const QString &value) {
    m_password = value;
    emit changed();
}

void LoginState::editUsername() {
    edit(false);
}

void LoginState::editPassword() {
    edit(true);
}

// The flag picks the initial text, the masking and the field that receives the reports.
void LoginState::edit(bool password) {
    usePeersOfRoot();
    if (!m_peers.ui)
        return;
    Dialogs &dialogs = m_peers.ui->dialogs();
    QVariantMap arguments{{QStringLiteral("text"), password ? m_password : m_mobile},
                          {QStringLiteral("masked"), password}};
    Dialogs::Options options;
    options.alignBottom = true;
    const int id = dialogs.open(QStringLiteral("TextEditingDialog"), arguments, options);
    // Id 0 is taken as "no dialog opened", so nothing is connected.
    if (id == 0)
        return;
    // The handles live on the heap because the closing handler needs them long after this function
    // has returned.
    auto follow = std::make_shared<QMetaObject::Connection>();
    *follow =
        connect(&dialogs, &Dialogs::reported, this, [this, id, password](int from, const QVariant &value) {
            // The signals carry the id of the dialog they come from; without this test another
            // dialog's text would land in the field.
            if (from != id)
                return;
            password ? _updatePassword(value.toString()) : _updateUsername(value.toString());
        });
    auto closing = std::make_shared<QMetaObject::Connection>();
    *closing =
        connect(&dialogs, &Dialogs::closed, this, [follow, closing, id](int closedId, const QVariant &) {
            if (closedId != id)
                return;
            // Both handlers go together, otherwise every opening of the dialog would leave another
            // pair connected.
            QObject::disconnect(*follow);
            QObject::disconnect(*closing);
        });
}

void LoginState::submit() {
    detach(_handleSubmitted(), "staff sign-in");
}

// Both fields are validated before either result is looked at, so two empty fields show two errors
// at once. The signal also goes out when both pass, which clears the errors of an earlier attempt.
QCoro::Task<> LoginState::_handleSubmitted() {
    usePeersOfRoot();
    m_mobileError = _validateUsername(m_mobile);
    m_passwordError = _validatePassword(m_password);
    emit changed();
    if (!m_mobileError.isEmpty() || !m_passwordError.isEmpty()) {
        if (m_peers.ui)
            m_peers.ui->showToast(QStringLiteral("Oops! can not submit."), ToastPosition::Bottom);
        co_return;
    }
    co_await _login();
}

QCoro::Task<> LoginState::_login() {
    if (!m_peers.services || !m_peers.ui)
        co_return;
    QPointer<LoginState> self(this);
    UiServices *ui = m_peers.ui;
    Services *services = m_peers.services;
    ui->showLoadingStatus(text("syncingStoreData"));
    try {
        OrderedJson body = OrderedJson::object();
        // The prefix is added only here: a typed "412345678" is sent as "+61412345678" while the
        // field keeps the short form.
        body.insert(QStringLiteral("username"), QStringLiteral("+61") + m_mobile);
        body.insert(QStringLiteral("password"), m_password);
        body.insert(QStringLiteral("principle"), QStringLiteral("MOBILE"));
        RequestOptions signIn;
        signIn.payload = body.toJson();
        signIn.toastPosition = ToastPosition::Top;
        auto signingIn =
            services->requestObject(HttpMethod::Post, QStringLiteral("/account/login/username"), signIn);
        const QJsonObject session = co_await std::move(signingIn);
        m_peers.secrets->set(AppRoot::kAccessToken,
                             JsonReader(session).string(QStringLiteral("accessToken")));

        auto accountRequest = services->requestObject(HttpMethod::Get, QStringLiteral("/account/"));
        const QJsonObject account = co_await std::move(accountRequest);
        m_peers.preferences->setString(QStringLiteral("mobile"),
                                       JsonReader(account).string(QStringLiteral("mobile")));

        // One page of up to 50 stores is requested, starting at index 0; no further page follows.
        RequestOptions page;
        page.params = {{QStringLiteral("pageSize"), QStringLiteral("50")},
                       {QStringLiteral("pageIdx"), QStringLiteral("0")}};
        auto storesRequest =
            services->requestObject(HttpMethod::Get, QStringLiteral("/store/profile/admin"), page);
        const QJsonObject storesReply = co_await std::move(storesRequest);
        QList<StoreThumbnail> stores =
            JsonReader(storesReply).list(QStringLiteral("records"), [](const JsonReader &r) {
                return StoreThumbnail::fromJson(r);
            });
        // If the state was destroyed during the wait, the store list and enterStore() are out of
        // reach, so only the local ui pointer is used to end the loading status.
        if (!self) {
            ui->hideLoading();
            co_return;
        }
        if (stores.size() == 1) {
            co_await enterStore(stores.first().id);
        } else if (stores.isEmpty()) {
            // With no store the form stays open, though the token and mobile number are already
            // saved.
            ui->showToast(text("accountNotSetup"), ToastPosition::Bottom);
        } else {
            // The model is filled before the picker opens, and the picker receives this object, so
            // its choice can come back through selectStore().
            m_stores.setStores(std::move(stores));
            ui->navigator().pushNamed(kPicker, QVariant::fromValue<QObject *>(this));
        }
    } catch (const std::exception &e) {
        // The request layer has shown its toast; the form keeps its texts.
        qCWarning(lcLogin) << "sign-in failed:" << e.what();
    }
    // Reached after success as well as after a caught failure.
    ui->hideLoading();
}

// The id is taken by value so it lives in the coroutine across the wait. It is saved before the
// fetch and therefore stays saved if the fetch throws; in that case the navigation is skipped and
// the caller's catch takes over.
QCoro::Task<> LoginState::enterStore(QString storeId) {
    m_peers.preferences->setString(AppState::kStoreIdKey, storeId);
    UiServices *ui = m_peers.ui;
    auto loading = m_peers.appState->fetchStoreDetail(storeId);
    co_await std::move(loading);
    ui->navigator().pushNamedAndRemoveAll(QStringLiteral("/home"));
}

void LoginState::selectStore(const QString &storeId) {
    detach(_selectStore(storeId), "store choice");
}

QCoro::Task<> LoginState::_selectStore(QString storeId) {
    usePeersOfRoot();
    if (!m_peers.ui)
        co_return;
    UiServices *ui = m_peers.ui;
    ui->showLoadingStatus(text("syncingStoreData"));
    // After a failed fetch the picker remains, so the staff can choose again.
    try {
        co_await enterStore(storeId);
    } catch (const std::exception &e) {
        qCWarning(lcLogin) << "store profile failed:" << e.what();
    }
    ui->hideLoading();
}
