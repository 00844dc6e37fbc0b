/*
 * Turns the state of a card purchase into what the dialog shows and carries the purchase to its
 * end. Each change of LinklyCloudState runs rebuild(), which frees the keys after a new display
 * and starts the countdown on success. The countdown or a direct call leads to finalizePurchase(),
 * which hands over to a free coroutine that prints, closes the dialog, completes the order and
 * clears the transaction, in that order. m_busy and m_finalised keep closing, retrying, leaving
 * and completing from overlapping, while m_sendingKey guards the keys separately.
 */
#include "LinklyCloudTXDialogState.h"

#include "models/OrderEnums.h"
#include "printing/Print.h"
#include "states/AppRoot.h"
#include "states/CartState.h"
#include "states/LinklyCloudState.h"
#include "states/PrinterState.h"
#include "utils/Task.h"
#include "utils/ui/Navigator.h"
#include "utils/ui/UiServices.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLinklyDialog, "vornex.linklycloud.dialog")

namespace {
const QString kSuccess = QStringLiteral("COMPLETE_SUCCESS");

// The hand-over outlives the dialog, so it holds only what it was handed.
QCoro::Task<> completePurchase(QPointer<LinklyCloudState> linkly, QPointer<CartState> cart,
                               LinklyCloudTXDialogState::Printer printer, UiServices *ui,
                               QString transactionId, std::optional<QString> receipt,
                               QPointer<LinklyCloudTXDialogState> dialog) {
    // The printer has its own try block so that its exception ends here and the steps below still
    // run. Without a receipt or a printer the step is skipped.
    try {
        if (receipt && printer)
            co_await printer(*receipt);
    } catch (const std::exception &e) {
        // The customer has paid: a printer fault must not keep the order from completing.
        qCWarning(lcLinklyDialog) << "customer receipt not printed:" << e.what();
    }
    // The dialog is asked to close before the cart is awaited, so the rest works from the
    // arguments alone.
    if (dialog)
        emit dialog->closeRequested();
    if (ui)
        ui->showLoading();
    try {
        if (cart)
            co_await cart->handleSpiOrderPay(transactionId, PaymentMethod::LINKLYCLOUD, receipt);
    } catch (const std::exception &e) {
        // The cart reports its own failures; the card outcome is known either way.
        qCWarning(lcLinklyDialog) << "order completion failed:" << e.what();
    }
    // Comes after the cart, and also runs when the cart threw, so a finished purchase is not left
    // recorded as open.
    if (linkly) {
        co_await linkly->clearCurrentTransactionMeta();
        linkly->resetCurrentTransaction();
    }
}

// The root is looked up when a receipt is printed, not when the dialog is built, so the snapshot
// holds the printers of that moment. With no root the receipt is skipped without an error. The
// temporary Print lives until the awaited call has finished.
LinklyCloudTXDialogState::Printer rootPrinter() {
    return [](QString receipt) -> QCoro::Task<> {
        AppRoot *root = AppRoot::current();
        if (!root)
            co_return;
        co_await Print(root->ui(), root->printerState()->snapshot()).printPaymentReceipt(std::move(receipt));
    };
}
} // namespace

LinklyCloudTXDialogState::LinklyCloudTXDialogState(QObject *parent)
    : LinklyCloudTXDialogState(AppRoot::current() ? AppRoot::current()->linklyCloudState() : nullptr,
                               AppRoot::current() ? AppRoot::current()->cartState() : nullptr,
                               AppRoot::current() ? &AppRoot::current()->ui() : nullptr, rootPrinter(),
                               std::chrono::seconds(1), parent) {}

LinklyCloudTXDialogState::LinklyCloudTXDialogState(LinklyCloudState *linkly, CartState *cart, UiServices *ui,
                                                   Printer printer, std::chrono::milliseconds tick,
                                                   QObject *parent)
    : QObject(parent)
    , m_linkly(linkly)
    , m_cart(cart)
    , m_ui(ui)
    , m_printer(std::move(printer)) {
    // m_secondsLeft counts ticks, not elapsed time, so a shorter tick shortens the whole
    // countdown.
    m_countdown.setInterval(tick);
    connect(&m_countdown, &QTimer::timeout, this, &LinklyCloudTXDialogState::tick);
    if (m_linkly) {
        // The counter found now is the baseline; only a later display counts as new.
        m_lastDisplayCounter = m_linkly->displayCounter();
        connect(m_linkly, &LinklyCloudState::changed, this, &LinklyCloudTXDialogState::rebuild);
    }
    // Called once directly, because a purchase that had already succeeded may send no further
    // change to start the countdown.
    rebuild();
}

LinklyCloudTXDialogState::~LinklyCloudTXDialogState() = default;

void LinklyCloudTXDialogState::setAmountInt(int amount) {
    m_amount = amount;
    emit changed();
}

void LinklyCloudTXDialogState::setTransactionId(const QString &id) {
    m_transactionId = id;
    emit changed();
}

// Works in whole cents: 1250 gives 12 and 50, so "$12.50", and 1205 is padded to "$12.05". The
// sign is taken off first because -5 / 100 is 0 and would lose it; this way -5 reads "-$0.05".
QString LinklyCloudTXDialogState::amountText() const {
    const qint64 a = m_amount < 0 ? -m_amount : m_amount;
    return (m_amount < 0 ? QStringLiteral("-$") : QStringLiteral("$")) + QString::number(a / 100) +
           QLatin1Char('.') + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString LinklyCloudTXDialogState::status() const {
    return m_linkly ? m_linkly->status() : QStringLiteral("IDLE");
}

QString LinklyCloudTXDialogState::titleKey() const {
    const QString s = status();
    if (s == QLatin1String("INITIATED"))
        return QStringLiteral("linklyInitiating");
    if (s == QLatin1String("PROCESSING"))
        return QStringLiteral("linklyWaitingCustomer");
    if (s == QLatin1String("ERROR_RECOVERY_POLLING"))
        return QStringLiteral("linklyRecovering");
    if (s == kSuccess)
        return QStringLiteral("linklyPaymentSuccessful");
    if (s == QLatin1String("COMPLETE_FAIL"))
        return QStringLiteral("linklyPaymentFailed");
    if (s == QLatin1String("FAILED"))
        return QStringLiteral("linklyFailed");
    if (s == QLatin1String("UNKNOWN"))
        return QStringLiteral("linklyUnknownStatus");
    // IDLE ends here, as does any status not listed above.
    return {};
}

QString LinklyCloudTXDialogState::icon() const {
    const QString s = status();
    if (s == QLatin1String("INITIATED") || s == QLatin1String("PROCESSING"))
        return QStringLiteral("pending");
    if (s == QLatin1String("ERROR_RECOVERY_POLLING"))
        return QStringLiteral("sync");
    if (s == kSuccess)
        return QStringLiteral("check_circle");
    if (s == QLatin1String("COMPLETE_FAIL"))
        return QStringLiteral("cancel");
    if (s == QLatin1String("FAILED"))
        return QStringLiteral("error");
    if (s == QLatin1String("UNKNOWN"))
        return QStringLiteral("help");
    return QStringLiteral("info");
}

QString LinklyCloudTXDialogState::tone() const {
    const QString s = status();
    if (s == QLatin1String("INITIATED"))
        return QStringLiteral("blue");
    if (s == QLatin1String("PROCESSING") || s == QLatin1String("ERROR_RECOVERY_POLLING"))
        return QStringLiteral("orange");
    if (s == kSuccess)
        return QStringLiteral("green");
    if (s == QLatin1String("COMPLETE_FAIL") || s == QLatin1String("FAILED"))
        return QStringLiteral("red");
    return QStringLiteral("grey");
}

QString LinklyCloudTXDialogState::displayText() const {
    return m_linkly ? m_linkly->displayText() : QString();
}

QString LinklyCloudTXDialogState::responseText() const {
    return m_linkly ? m_linkly->responseText() : QString();
}

bool LinklyCloudTXDialogState::keysOpen() const {
    // Keys answer a purchase that still runs; once its outcome stands the pad asks nothing more.
    const QString s = status();
    return m_linkly && (s == QLatin1String("INITIATED") || s == QLatin1String("PROCESSING") ||
                        s == QLatin1String("ERROR_RECOVERY_POLLING"));
}
// keysOpen() is false when there is no state, so it has to stay first: the flag behind it is read
// through m_linkly. The other key methods depend on the same order.
bool LinklyCloudTXDialogState::showCancelKey() const {
    return keysOpen() && m_linkly->cancelKeyFlag();
}
// OK gives way to cancel: with both flags set, only the cancel key shows.
bool LinklyCloudTXDialogState::showOkKey() const {
    return keysOpen() && m_linkly->okKeyFlag() && !m_linkly->cancelKeyFlag();
}
bool LinklyCloudTXDialogState::showAcceptKey() const {
    return keysOpen() && m_linkly->acceptYesKeyFlag();
}
bool LinklyCloudTXDialogState::showDeclineKey() const {
    return keysOpen() && m_linkly->declineNoKeyFlag();
}
bool LinklyCloudTXDialogState::showAuthoriseKey() const {
    return keysOpen() && m_linkly->authoriseKeyFlag();
}

QString LinklyCloudTXDialogState::controls() const {
    const QString s = status();
    if (s == QLatin1String("FAILED") || s == QLatin1String("COMPLETE_FAIL"))
        return QStringLiteral("retry");
    if (s == kSuccess)
        return QStringLiteral("complete");
    if (s == QLatin1String("IDLE") || s == QLatin1String("UNKNOWN"))
        return QStringLiteral("leave");
    // The running statuses, those for which keysOpen() is true, get no controls; only the PIN-pad
    // keys can act then.
    return {};
}

void LinklyCloudTXDialogState::rebuild() {
    if (!m_linkly) {
        emit changed();
        return;
    }
    // The PIN pad has shown something new: the keys come back.
    if (m_sendingKey && m_linkly->displayCounter() != m_lastDisplayCounter)
        m_sendingKey = false;
    // Recorded on every change, even with no key on its way. If the counter is 4 when a key is
    // sent, a change that leaves it at 4 keeps the keys locked and a move to 5 frees them.
    m_lastDisplayCounter = m_linkly->displayCounter();
    // The state may signal several times while it stays successful. m_countingDown remains set
    // once raised, so later signals do not restart the count, and m_finalised stops a countdown
    // after a completion that was started by hand.
    if (!m_finalised && !m_countingDown && m_linkly->status() == kSuccess) {
        m_countingDown = true;
        m_secondsLeft = 3;
        m_countdown.start();
    }
    emit changed();
}

// Counts 3, 2, 1, 0, so the third tick completes the purchase. The timer is stopped here because
// finalizePurchase() returns early if the status is no longer a success.
void LinklyCloudTXDialogState::tick() {
    --m_secondsLeft;
    emit changed();
    if (m_secondsLeft <= 0) {
        m_countdown.stop();
        finalizePurchase();
    }
}

void LinklyCloudTXDialogState::sendKey(const QString &key) {
    if (m_sendingKey || !m_linkly)
        return;
    detach(_sendKey(key), "Linkly Cloud key");
}

// A key that was sent leaves m_sendingKey set; rebuild() clears it when the PIN pad shows
// something new. Only a false result or an exception frees the keys here, since no new display may
// follow a key that never went out.
QCoro::Task<> LinklyCloudTXDialogState::_sendKey(QString key) {
    QPointer<LinklyCloudTXDialogState> self(this);
    m_sendingKey = true;
    emit changed();
    bool sent = false;
    try {
        sent = co_await m_linkly->sendKey(m_ui, key);
    } catch (const std::exception &e) {
        qCWarning(lcLinklyDialog) << "key not sent:" << e.what();
    }
    if (self && !sent) {
        m_sendingKey = false;
        emit changed();
    }
}

// Reached from the countdown and from the dialog, possibly both. m_finalised is raised before the
// hand-over starts, so the second call returns and the order is not completed twice.
void LinklyCloudTXDialogState::finalizePurchase() {
    if (m_finalised || status() != kSuccess)
        return;
    m_finalised = true;
    // Not lowered again: closing, retrying and leaving stay blocked while the hand-over runs.
    m_busy = true;
    m_countdown.stop();
    emit changed();
    const QString text = m_linkly ? m_linkly->receiptText() : QString();
    // An empty text becomes nullopt, which skips the printing and tells the cart there is no
    // receipt.
    const std::optional<QString> receipt = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    detach(completePurchase(m_linkly, m_cart, m_printer, m_ui, m_transactionId, receipt, this),
           "Linkly Cloud hand-over");
}

void LinklyCloudTXDialogState::closeDialog() {
    if (m_busy)
        return;
    detach(_closeDialog(), "close Linkly Cloud dialog");
}

// m_busy stays raised after the close request, so no other action can start on a dialog that is
// going away. Without a state there is nothing to clear and the dialog still closes.
QCoro::Task<> LinklyCloudTXDialogState::_closeDialog() {
    QPointer<LinklyCloudTXDialogState> self(this);
    QPointer<LinklyCloudState> linkly = m_linkly;
    m_busy = true;
    emit changed();
    if (linkly) {
        co_await linkly->clearCurrentTransactionMeta();
        linkly->resetCurrentTransaction();
    }
    if (self)
        emit closeRequested();
}

void LinklyCloudTXDialogState::retryTransaction() {
    // An empty reference is taken to mean there is no earlier purchase to repeat.
    if (m_busy || !m_linkly || m_linkly->txnRef().isEmpty())
        return;
    detach(_retryTransaction(), "retry Linkly Cloud purchase");
}

QCoro::Task<> LinklyCloudTXDialogState::_retryTransaction() {
    QPointer<LinklyCloudTXDialogState> self(this);
    QPointer<LinklyCloudState> linkly = m_linkly;
    m_busy = true;
    // The failed attempt is reset before the same amount is sent again, so the old outcome does
    // not stand beside the new purchase.
    linkly->resetCurrentTransaction();
    co_await linkly->purchase(m_amount, m_ui);
    if (!self)
        co_return;
    // Lowered here, unlike after closing or completing, because the dialog stays open and its
    // actions must work on the new outcome.
    m_busy = false;
    emit changed();
}

void LinklyCloudTXDialogState::leave() {
    if (m_busy)
        return;
    const QString s = status();
    // An idle state leaves through the ordinary close, which also clears the transaction record.
    if (s == QLatin1String("IDLE")) {
        closeDialog();
        return;
    }
    if (s != QLatin1String("UNKNOWN"))
        return;
    // The card may or may not have been charged: the order stays as it is, and the open purchase
    // stays recorded so the next start points at it.
    qCWarning(lcLinklyDialog).noquote() << "Linkly Cloud outcome unknown for transaction " + m_transactionId;
    // clearCurrentTransactionMeta() is not called on this path: it would drop the record that
    // _closeDialog() may discard but an unknown outcome still needs. m_busy stays raised, so a
    // second press cannot push the failure page twice.
    m_busy = true;
    if (m_linkly)
        m_linkly->resetCurrentTransaction();
    emit closeRequested();
    if (m_ui)
        m_ui->navigator().pushNamed(QStringLiteral("/order_failed"));
}
