/*
 * Starts the terminal's pairing, reconnect, unpair and address work as detached coroutines, which
 * are handed the pointers they need and do not touch the actions object again. Pairing and
 * reconnecting share one coroutine that sets the terminal up before it connects. Without a current
 * AppRoot the default constructor leaves both pointers null, and the actions return at once.
 */
#include "AnzPanelActions.h"

#include "states/AnzState.h"
#include "states/AppRoot.h"
#include "utils/Preferences.h"
#include "utils/Task.h"
#include "utils/ui/Dialogs.h"
#include "utils/ui/UiServices.h"

#include <QCoroTimer>
#include <QPointer>

#include <chrono>

namespace {
using Pairing = AnzState::ANZPairingFlowStatus;

// The dialog opens first; the chain starts once it has had a moment to show.
constexpr int kPairDelayMs = 100;

DialogOptions fixed() {
    DialogOptions options;
    options.dismissible = false;
    return options;
}

QCoro::Task<> connectAgain(QPointer<AnzState> anz, UiServices *ui, int delayMs) {
    if (delayMs > 0)
        co_await QCoro::sleepFor(std::chrono::milliseconds(delayMs));
    // The state may be destroyed during a suspension, so the pointer is tested after each one that
    // more work follows.
    if (!anz)
        co_return;
    co_await anz->initTerminal(ui);
    if (anz)
        co_await anz->startConnection();
}

QCoro::Task<> editAddress(QPointer<AnzState> anz, UiServices *ui) {
    QString current;
    if (AppRoot *root = AppRoot::current())
        current = root->preferences().getString(QStringLiteral("ANZIPAddress")).value_or(QString());
    // Built before the co_await: g++ 12 cannot keep a string literal's array across a suspension.
    QVariantMap arguments;
    arguments.insert(QStringLiteral("text"), current);
    arguments.insert(QStringLiteral("mode"), QStringLiteral("IP Address"));
    const QString dialog = QStringLiteral("EftposIpAndSerialDialog");
    const QVariant edited = co_await ui->dialogs().show(dialog, arguments, fixed());
    // An invalid or null result leaves the address as it was.
    if (!anz || !edited.isValid() || edited.isNull())
        co_return;
    anz->updateAnzEftPosAddress(edited.toString());
    anz->saveAnzConfig();
}
} // namespace

AnzPanelActions::AnzPanelActions(QObject *parent)
    : AnzPanelActions(AppRoot::current() ? AppRoot::current()->anzState() : nullptr,
                      AppRoot::current() ? &AppRoot::current()->ui() : nullptr, parent) {}

AnzPanelActions::AnzPanelActions(AnzState *anz, UiServices *ui, QObject *parent)
    : QObject(parent)
    , m_anz(anz)
    , m_ui(ui) {}

// Reads m_anz unchecked, so callers test it first. Statuses other than these three count as a
// chain in progress.
bool AnzPanelActions::chainRunning() const {
    const Pairing s = m_anz->pairingFlowStatus();
    return s != Pairing::activated && s != Pairing::failed && s != Pairing::idle;
}

void AnzPanelActions::pair() {
    if (!m_anz || !m_ui)
        return;
    m_ui->dialogs().open(kConnectDialog, {}, fixed());
    // With a chain already running, only the dialog opens and no second chain competes for the
    // terminal.
    if (!chainRunning())
        detach(connectAgain(m_anz, m_ui, kPairDelayMs), "ANZ pair");
}

void AnzPanelActions::reconnect() {
    if (m_anz)
        detach(connectAgain(m_anz, m_ui, 0), "ANZ reconnect");
}

void AnzPanelActions::unpair() {
    if (!m_anz || !m_ui)
        return;
    // Started ahead of the dialog, the reverse of pair, and without a delay.
    detach(m_anz->startDeactivate(), "ANZ unpair");
    m_ui->dialogs().open(kUnpairDialog, {}, fixed());
}

void AnzPanelActions::editIpAddress() {
    if (!m_anz || !m_ui || m_anz->connectionStatus() == AnzState::ANZConnectionStatus::loggedIn)
        return;
    detach(editAddress(m_anz, m_ui), "ANZ address");
}
