/*
 * Polls for the outcome of a QR payment and passes a paid one on to the cart. Each timer tick may
 * start one check, which asks either the wallet service directly or the store backend, and ends in
 * complete(), giveUp() or another wait. The done, closed and checking flags decide whether a tick
 * or a late answer still counts. The shared alive flag tells a waiting coroutine whether the
 * object still exists. Peers have to be in place, from setPeers() or componentComplete(), before
 * start() is called.
 */
#include "QrPayDialogState.h"

#include "db/AppDatabase.h"
#include "l10n/LocalizedTexts.h"
#include "models/Transaction.h"
#include "service/Services.h"
#include "service/wallet/HuepayDirectService.h"
#include "service/wallet/PyngDirectService.h"
#include "states/AppRoot.h"
#include "states/AppState.h"
#include "states/CartState.h"
#include "utils/Constants.h"
#include "utils/Task.h"

#include <QCoroTimer>
#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcQrPay, "vornex.payment.qr")

namespace {

// Keeps an id within one path segment: "a/b" becomes "a%2Fb".
QString segment(const QString &text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// A free function taking its arguments by value, so the hand-over does not depend on the dialog
// state, which may be destroyed meanwhile. If the cart is already gone, no loading status is
// raised.
QCoro::Task<> handOverToCart(QPointer<CartState> cart, UiServices *ui, QString transactionId, bool force) {
    if (!cart)
        co_return;
    if (ui)
        ui->showLoading();
    co_await cart->handleQrcodePay(transactionId, force);
}

} // namespace

QrPayDialogState::QrPayDialogState(QObject *parent)
    : QObject(parent) {
    m_timer.setInterval(kPollMs);
    connect(&m_timer, &QTimer::timeout, this, &QrPayDialogState::tick);
}

// Coroutines hold their own reference to this flag and can read it after the object is gone.
QrPayDialogState::~QrPayDialogState() {
    *m_alive = false;
}

void QrPayDialogState::setPeers(Peers peers) {
    m_peers = std::move(peers);
    // Stops componentComplete() from replacing these peers with those of the root.
    m_peersSet = true;
    emit changed();
}

void QrPayDialogState::setTimings(int pollMs, int settleMs) {
    m_timer.setInterval(pollMs);
    m_settleMs = settleMs;
}

void QrPayDialogState::setKind(const QString &kind) {
    if (m_kind == kind)
        return;
    m_kind = kind;
    emit changed();
}

void QrPayDialogState::setArguments(const QVariantMap &arguments) {
    m_arguments = arguments;
    emit changed();
}

void QrPayDialogState::componentComplete() {
    if (!m_peersSet) {
        AppRoot *root = AppRoot::current();
        if (!root)
            return;
        Peers peers;
        peers.services = &root->services();
        peers.database = &root->database();
        peers.huepay = root->huepayService();
        peers.pyng = root->pyngService();
        peers.ui = &root->ui();
        // Looked up at each call, so a check uses the store that is current at that moment.
        peers.storeId = [root] {
            const auto &store = root->appState()->storeDetail();
            return store ? store->id : QString();
        };
        // The guarded pointer lets the amount fall back to 0 and the hand-over do nothing once the
        // cart has been destroyed.
        QPointer<CartState> cart(root->cartState());
        peers.amount = [cart] {
            return cart ? cart->cartTotal() : 0;
        };
        UiServices *ui = &root->ui();
        peers.handOver = [cart, ui](QString transactionId, bool force) {
            detach(handOverToCart(cart, ui, std::move(transactionId), force), "QR payment hand-over");
        };
        peers.environment = Constants::isSet() ? Constants::whereAmI() : QString();
        setPeers(std::move(peers));
    }
}

QString QrPayDialogState::transactionId() const {
    return m_arguments.value(QStringLiteral("transactionId")).toString();
}

// A missing argument arrives as an invalid variant and gives nullopt, which rules out direct
// polling.
std::optional<HuepayStoreConfig> QrPayDialogState::huepayConfig() const {
    const QVariant v = m_arguments.value(QStringLiteral("huepayConfig"));
    if (!v.canConvert<HuepayStoreConfig>() || v.isNull())
        return std::nullopt;
    return v.value<HuepayStoreConfig>();
}

std::optional<PyngStoreConfig> QrPayDialogState::pyngConfig() const {
    const QVariant v = m_arguments.value(QStringLiteral("pyngConfig"));
    if (!v.canConvert<PyngStoreConfig>() || v.isNull())
        return std::nullopt;
    return v.value<PyngStoreConfig>();
}

QString QrPayDialogState::qrText() const {
    if (m_kind == QLatin1String("huepay"))
        return m_arguments.value(QStringLiteral("payUrl")).toString();
    return m_arguments.value(QStringLiteral("payload")).toString();
}

// Strips a data URL header: "data:image/png;base64,AAAA" gives "AAAA". Base64 itself has no comma,
// so the last one ends the header; text without a comma is returned whole.
QString QrPayDialogState::imageBase64() const {
    const QString text = m_arguments.value(QStringLiteral("qrCode")).toString();
    const qsizetype comma = text.lastIndexOf(u',');
    return comma >= 0 ? text.mid(comma + 1) : text;
}

qint64 QrPayDialogState::amount() const {
    return m_peers.amount ? m_peers.amount() : 0;
}

// True only when everything a direct wallet query needs is present; otherwise check() asks the
// backend. check() and runSimulate() dereference the config and service on the strength of this
// result.
bool QrPayDialogState::directPolling() const {
    if (m_kind == QLatin1String("huepay")) {
        const auto config = huepayConfig();
        return config && config->isValid() && m_peers.huepay;
    }
    if (m_kind == QLatin1String("pyng")) {
        const auto config = pyngConfig();
        return config && config->isValid() && m_peers.pyng &&
               !m_arguments.value(QStringLiteral("paymentIntentId")).toString().isEmpty();
    }
    return false;
}

bool QrPayDialogState::canSimulate() const {
    return m_kind == QLatin1String("pyng") && m_peers.environment == QLatin1String("dev") && directPolling();
}

// The first check comes one full interval after the start. Once the payment is done or the dialog
// cancelled, polling cannot be started again.
void QrPayDialogState::start() {
    if (m_done || m_closed || m_timer.isActive())
        return;
    m_timer.start();
}

// A check already waiting is not aborted; it finds the closed flag on return and drops its answer.
void QrPayDialogState::cancel() {
    m_closed = true;
    m_timer.stop();
}

void QrPayDialogState::tick() {
    // A check still waiting keeps the next one back: checks never overlap.
    if (m_done || m_closed || m_checking)
        return;
    detach(check(), "QR payment check");
}

QCoro::Task<> QrPayDialogState::check() {
    // This copy lives in the coroutine frame, so it stays readable when the object is destroyed
    // during a wait.
    const std::shared_ptr<bool> alive = m_alive;
    m_checking = true;
    ++m_checksStarted;
    const auto finishCheck = [this, alive] {
        if (*alive)
            m_checking = false;
    };
    const QString txId = transactionId();
    bool paid = false;
    // Separates a definite failure from "not paid yet". While both flags are false the timer
    // simply runs on.
    bool final = false;
    std::optional<QString> backendUuid;
    try {
        if (directPolling() && m_kind == QLatin1String("huepay")) {
            const HuepayPaymentStatusResponse r = co_await m_peers.huepay->queryPaymentStatus(
                *huepayConfig(), m_arguments.value(QStringLiteral("huepayTransactionId")).toString(), txId);
            paid = r.ok && r.paid;
            final = r.isFinalFailure();
        } else if (directPolling()) {
            const PyngTransactionStatusResponse r = co_await m_peers.pyng->pullTransactionStatus(
                *pyngConfig(), m_arguments.value(QStringLiteral("paymentIntentId")).toString());
            paid = r.ok && r.paid;
            final = r.isFinalFailure();
        } else {
            if (m_kind == QLatin1String("generic")) {
                // The generic kind pauses before asking. The dialog may be cancelled or destroyed
                // meanwhile, hence the test before any member is used again.
                co_await QCoro::sleepFor(std::chrono::milliseconds(m_settleMs));
                if (!*alive || m_done || m_closed) {
                    finishCheck();
                    co_return;
                }
            }
            const QString storeId = m_peers.storeId ? m_peers.storeId() : QString();
            const QJsonObject answer = co_await m_peers.services->requestObject(
                HttpMethod::Get, QStringLiteral("/store/v1/") + segment(storeId) +
                                     QStringLiteral("/transaction/") + segment(txId));
            // The object is gone, so even the checking flag must be left alone.
            if (!*alive)
                co_return;
            const Transaction tx = Transaction::fromJson(JsonReader(answer));
            paid = tx.status == TransactionStatus::SUCCEEDED;
            backendUuid = tx.uuid;
        }
    } catch (const std::exception &e) {
        // The REST client showed its toast; the next tick asks again.
        qCDebug(lcQrPay).noquote() << "QR payment check failed:" << e.what();
    }
    // After an exception both results are still false, so the check ends here without an outcome.
    // Members may be touched only past this test.
    if (!*alive)
        co_return;
    finishCheck();
    // Cancelled while the answer was on its way: the result no longer counts.
    if (m_done || m_closed)
        co_return;
    if (paid)
        complete(backendUuid);
    else if (final)
        giveUp();
}

void QrPayDialogState::complete(const std::optional<QString> &backendUuid) {
    // Set before anything else, so no later tick or start() can begin another check.
    m_done = true;
    m_timer.stop();
    const QString txId = transactionId();
    if (m_kind == QLatin1String("generic") && m_peers.database) {
        // The backend's uuid is preferred for the local record; the transaction id stands in when
        // the answer had none.
        const QString uuid = backendUuid.value_or(txId);
        try {
            m_peers.database->completeTransaction(uuid, QDateTime::currentDateTime(), std::nullopt);
        } catch (const std::exception &e) {
            // A failed local write is only logged. The payment has succeeded, so the signal and
            // the hand-over still follow.
            qCWarning(lcQrPay).noquote() << "QR code transaction not stored as complete:" << e.what();
        }
        qCInfo(lcQrPay).noquote() << "QR code transaction successful " + uuid;
    }
    // True when the wallet service was polled directly, false when the backend reported the
    // payment.
    const bool force = directPolling();
    emit changed();
    emit finished(true);
    if (m_peers.handOver)
        m_peers.handOver(txId, force);
}

// Reached only from direct polling, since the backend branch never marks a result as final.
// Nothing is handed to the cart.
void QrPayDialogState::giveUp() {
    m_done = true;
    m_timer.stop();
    qCInfo(lcQrPay).noquote() << "QR payment declined or expired: " + transactionId();
    if (m_peers.ui)
        m_peers.ui->showToast(LocalizedTexts::instance()->byKey(QStringLiteral("qrPaymentNotCompleted")),
                              ToastPosition::Center, 4000);
    emit changed();
    emit finished(false);
}

void QrPayDialogState::simulate() {
    if (canSimulate())
        detach(runSimulate(), "Pyng simulator");
}

// Only reports whether the simulation was accepted. It does not complete the payment itself; that
// still takes a poll that reports it as paid.
QCoro::Task<> QrPayDialogState::runSimulate() {
    const std::shared_ptr<bool> alive = m_alive;
    const bool settled = co_await m_peers.pyng->simulateTransactionStatus(
        *pyngConfig(), m_arguments.value(QStringLiteral("paymentIntentId")).toString());
    if (!*alive || m_closed || !m_peers.ui)
        co_return;
    m_peers.ui->showToast(settled ? QStringLiteral("Simulated Settled") : QStringLiteral("Simulate failed"));
}
