/*
 * Keeps the credentials being typed apart from the stored ones and hands them over only when
 * pairing starts. start() fills the fields from the stored values, edit() changes one field
 * through a dialog, and pair() and resetPairing() run the longer work as detached coroutines. The
 * coroutines hold guarded pointers to the form and the state, since either may be destroyed while
 * they wait. m_busy is raised for the time of a pairing and turns away both actions.
 */
#include "LinklyCloudPairingState.h"

#include "l10n/LocalizedTexts.h"
#include "states/AppRoot.h"
#include "states/LinklyCloudState.h"
#include "utils/Task.h"
#include "utils/ui/Dialogs.h"
#include "utils/ui/UiServices.h"

#include <memory>

// Without a current AppRoot both pointers are null, and loading, editing, pairing and resetting
// return early.
LinklyCloudPairingState::LinklyCloudPairingState(QObject *parent)
    : LinklyCloudPairingState(AppRoot::current() ? AppRoot::current()->linklyCloudState() : nullptr,
                              AppRoot::current() ? &AppRoot::current()->ui() : nullptr, parent) {}

LinklyCloudPairingState::LinklyCloudPairingState(LinklyCloudState *linkly, UiServices *ui, QObject *parent)
    : QObject(parent)
    , m_linkly(linkly)
    , m_ui(ui) {
    // Relays the state's signal so that bindings on paired are read again; the typed fields are
    // not reloaded by it.
    if (m_linkly)
        connect(m_linkly, &LinklyCloudState::changed, this, &LinklyCloudPairingState::changed);
}

bool LinklyCloudPairingState::paired() const {
    return m_linkly && m_linkly->isPaired();
}

void LinklyCloudPairingState::start() {
    detach(_start(), "Linkly Cloud pairing form");
}

QCoro::Task<> LinklyCloudPairingState::_start() {
    QPointer<LinklyCloudPairingState> self(this);
    QPointer<LinklyCloudState> linkly = m_linkly;
    if (!linkly)
        co_return;
    co_await linkly->initializeAsync();
    // Both objects are checked again because the wait may have outlived either. The three fields
    // are then replaced together under one signal.
    if (!self || !linkly)
        co_return;
    m_username = linkly->username().value_or(QString());
    m_password = linkly->password().value_or(QString());
    m_pairCode = linkly->pairCode().value_or(QString());
    emit changed();
}

void LinklyCloudPairingState::setUsername(const QString &text) {
    m_username = text;
    emit changed();
}

void LinklyCloudPairingState::setPassword(const QString &text) {
    m_password = text;
    emit changed();
}

void LinklyCloudPairingState::setPairCode(const QString &text) {
    m_pairCode = text;
    emit changed();
}

void LinklyCloudPairingState::edit(Field field) {
    // The paired form is read-only.
    if (!m_ui || paired())
        return;
    Dialogs &dialogs = m_ui->dialogs();
    const bool masked = field == Field::Password;
    const QString text = field == Field::Username   ? m_username
                         : field == Field::Password ? m_password
                                                    : m_pairCode;
    Dialogs::Options options;
    options.alignBottom = true;
    const int id =
        dialogs.open(QStringLiteral("TextEditingDialog"),
                     {{QStringLiteral("text"), text}, {QStringLiteral("masked"), masked}}, options);
    // Id 0 is treated as a dialog that did not open, so nothing is connected.
    if (id == 0)
        return;
    auto follow = std::make_shared<QMetaObject::Connection>();
    *follow = connect(&dialogs, &Dialogs::reported, this, [this, id, field](int from, const QVariant &value) {
        // The signal is shared by the dialogs, so reports carrying another id are ignored. Each
        // matching report updates the field at once, before the dialog closes.
        if (from != id)
            return;
        const QString typed = value.toString();
        field == Field::Username   ? setUsername(typed)
        : field == Field::Password ? setPassword(typed)
                                   : setPairCode(typed);
    });
    // The handle sits in a shared pointer because the lambda that disconnects it is created before
    // connect() returns it. Without the two disconnects, every edit would leave its connections
    // behind for as long as the form lives.
    auto closing = std::make_shared<QMetaObject::Connection>();
    *closing =
        connect(&dialogs, &Dialogs::closed, this, [follow, closing, id](int closedId, const QVariant &) {
            if (closedId != id)
                return;
            QObject::disconnect(*follow);
            QObject::disconnect(*closing);
        });
}

void LinklyCloudPairingState::pair() {
    if (m_busy)
        return;
    detach(_pair(), "Linkly Cloud pairing");
}

QCoro::Task<> LinklyCloudPairingState::_pair() {
    QPointer<LinklyCloudPairingState> self(this);
    QPointer<LinklyCloudState> linkly = m_linkly;
    // Trimmed copies are checked and sent, so a field of spaces counts as empty while the form
    // keeps the text as typed.
    const QString username = m_username.trimmed();
    const QString password = m_password.trimmed();
    const QString pairCode = m_pairCode.trimmed();
    if (username.isEmpty() || password.isEmpty() || pairCode.isEmpty()) {
        if (m_ui)
            m_ui->showToast(LocalizedTexts::instance()->byKey(QStringLiteral("linklyFillAllFields")),
                            ToastPosition::Bottom);
        co_return;
    }
    if (!linkly)
        co_return;
    // Raised only after the early returns above, so a refused attempt does not leave the form
    // busy.
    m_busy = true;
    emit changed();
    // The credentials are handed over before pairing is asked for, and the state is checked again
    // between the two waits.
    co_await linkly->setLinklyCloudCredentials(username, password, pairCode);
    if (linkly)
        co_await linkly->pairPinPad();
    if (!self)
        co_return;
    m_busy = false;
    emit changed();
}

void LinklyCloudPairingState::resetPairing() {
    if (m_busy)
        return;
    detach(_resetPairing(), "Linkly Cloud reset pairing");
}

QCoro::Task<> LinklyCloudPairingState::_resetPairing() {
    QPointer<LinklyCloudPairingState> self(this);
    QPointer<LinklyCloudState> linkly = m_linkly;
    if (!m_ui || !linkly)
        co_return;
    const QVariant answer = co_await m_ui->dialogs().show(QStringLiteral("LinklyResetPairingDialog"));
    // Anything but a true answer, including a dialog closed without one, leaves the pairing as it
    // is.
    if (!self || !linkly || answer.toBool() != true)
        co_return;
    co_await linkly->resetLinklyCloudCredentials();
    if (!self)
        co_return;
    // Only the pair code is emptied in the form; the username and password stay for the next
    // pairing.
    m_pairCode.clear();
    emit changed();
}
