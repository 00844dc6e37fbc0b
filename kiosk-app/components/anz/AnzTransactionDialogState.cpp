/*
 * Follows one terminal transaction for a dialog and completes the payment when it is approved.
 * Changes of the terminal state come in through follow, which sets the view, starts a countdown or
 * swaps the dialog for an unavailable page. The countdown, the OK button or an approval that came
 * before opening all lead to completePayment, which prints the receipt, asks the dialog to close
 * and hands the transaction to the cart. The m_completing flag keeps these routes from running it
 * twice at once.
 */
#include "AnzTransactionDialogState.h"

#include "printing/Print.h"
#include "states/AppRoot.h"
#include "states/CartState.h"
#include "states/PrinterState.h"
#include "utils/Task.h"
#include "utils/ui/Dialogs.h"
#include "utils/ui/UiServices.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAnzDialog, "vornex.anz.dialog")

namespace {
int g_tickMs = 1000;
constexpr int kCountdownFrom = 3;
// Compared with the terminal state's message in follow, so the two texts must match exactly.
const QString kNotReady = QStringLiteral("Terminal not ready for transaction");

// The cart's completion outlives the dialog, so it holds only what it was handed.
QCoro::Task<> handOver(QPointer<CartState> cart, QString transactionId, std::optional<QString> receipt) {
    try {
        if (cart)
            co_await cart->handleAnzPay(std::move(transactionId), std::move(receipt));
    } catch (const std::exception &e) {
        // Logged only, since the dialog has been asked to close by then and offers no retry.
        qCWarning(lcAnzDialog) << "Error completing payment:" << e.what();
    }
}
} // namespace

AnzTransactionDialogState::AnzTransactionDialogState(QObject *parent)
    : AnzTransactionDialogState(AppRoot::current() ? AppRoot::current()->anzState() : nullptr,
                                AppRoot::current() ? AppRoot::current()->cartState() : nullptr, parent) {}

AnzTransactionDialogState::AnzTransactionDialogState(AnzState *anz, CartState *cart, QObject *parent)
    : QObject(parent)
    , m_anz(anz)
    , m_cart(cart) {
    m_timer.setInterval(g_tickMs);
    connect(&m_timer, &QTimer::timeout, this, &AnzTransactionDialogState::tick);
    if (m_anz)
        connect(m_anz, &AnzState::changed, this, &AnzTransactionDialogState::follow);
    follow();
}

AnzTransactionDialogState::~AnzTransactionDialogState() {
    m_timer.stop();
}

void AnzTransactionDialogState::setTickMsForTesting(int ms) {
    g_tickMs = ms;
}

void AnzTransactionDialogState::setAmount(int amount) {
    m_amount = amount;
    emit changed();
}
void AnzTransactionDialogState::setTransactionId(const QString &id) {
    m_transactionId = id;
    emit changed();
}
void AnzTransactionDialogState::setSurcharge(int surcharge) {
    m_surcharge = surcharge;
    emit changed();
}

// 1234 gives $12.34 and 5 gives $0.05.
QString AnzTransactionDialogState::dollars(qint64 cents) {
    return QStringLiteral("$") + QString::number(double(cents) / 100.0, 'f', 2);
}

QString AnzTransactionDialogState::terminalSurchargeText() const {
    const std::optional<QString> formatted = m_completed ? m_completed->formattedSurcharge() : std::nullopt;
    if (!formatted || *formatted == QLatin1String("0.00"))
        return {};
    return QStringLiteral("$") + *formatted;
}

QString AnzTransactionDialogState::errorMessage() const {
    if (m_completed)
        return m_completed->errorMessage.value_or(QString());
    return m_anz ? m_anz->transactionMessage() : QString();
}

// Prefers the cardholder's copy, in any letter case, and falls back to the first receipt. With a
// merchant receipt first and a cardholder one second, the second is returned.
std::optional<QString> AnzTransactionDialogState::receiptText(const std::optional<ANZTransactionData> &data) {
    if (!data || !data->receipts || data->receipts->isEmpty())
        return std::nullopt;
    for (const auto &receipt : *data->receipts) {
        if (receipt.value(QStringLiteral("recipient")).toUpper() == QLatin1String("CARDHOLDER"))
            return receipt.value(QStringLiteral("value"));
    }
    return data->receipts->first().value(QStringLiteral("value"));
}

void AnzTransactionDialogState::follow() {
    // Completion is final: once the data is kept, the terminal state is not read for the view
    // again, so a reset there cannot undo it. Missing data is stored as an empty record, because
    // m_completed must be set to mark this.
    if (!m_completed && m_anz) {
        if (m_anz->transactionStatus() == AnzState::ANZTransactionStatus::completed)
            m_completed = m_anz->transactionData().value_or(ANZTransactionData{});
        m_view = m_completed ? QStringLiteral("completed") : m_anz->transactionName();
    }
    emit changed();
    if (m_view == QLatin1String("completed") && m_opened && !m_completing && !m_timerStarted)
        startCountdown();
    // Checked once the dialog shows, so that its closing reaches it.
    if (m_view == QLatin1String("failed") && m_opened && !m_replaced && m_anz &&
        (m_anz->hasCommunicationError() || m_anz->transactionMessage() == kNotReady)) {
        // Set before the signal, so a follow triggered by it cannot open a second page.
        m_replaced = true;
        emit closeRequested();
        if (AppRoot *root = AppRoot::current()) {
            DialogOptions options;
            options.dismissible = false;
            root->ui().dialogs().open(QStringLiteral("PaymentUnavailablePage"),
                                      {{QStringLiteral("message"), kUnavailableMessage}}, options);
        }
    }
}

void AnzTransactionDialogState::opened() {
    if (m_opened)
        return;
    m_opened = true;
    // Approved before the dialog showed: complete at once, without a countdown.
    if (m_view == QLatin1String("completed") && !m_completing) {
        detach(completePayment("Error in initState payment completion: "), "ANZ payment completion");
        return;
    }
    // Acts on what follow held back until now, such as a failure before the dialog showed.
    follow();
}

void AnzTransactionDialogState::startCountdown() {
    m_timer.stop();
    m_timerStarted = true;
    m_countdown = kCountdownFrom;
    m_timer.setInterval(g_tickMs);
    m_timer.start();
    emit changed();
}

// From 3 the ticks give 2, 1 and 0, and 0 completes the payment, three intervals after the start.
void AnzTransactionDialogState::tick() {
    --m_countdown;
    emit changed();
    if (m_countdown >= 1)
        return;
    m_timer.stop();
    if (!m_completing)
        detach(completePayment("Error in auto-complete timer payment completion: "),
               "ANZ payment completion");
}

void AnzTransactionDialogState::ok() {
    if (m_view == QLatin1String("completed") && !m_completing)
        detach(completePayment("Error completing payment: "), "ANZ payment completion");
}

void AnzTransactionDialogState::cancel() {
    if (m_view == QLatin1String("processing")) {
        if (m_anz)
            detach(m_anz->cancelTransaction(), "ANZ cancel");
        return;
    }
    emit closeRequested();
}

// Works because a failure does not set m_completed, so follow still takes the new attempt's
// status.
void AnzTransactionDialogState::retry() {
    if (m_view == QLatin1String("failed") && m_anz)
        detach(m_anz->startTransaction(double(m_amount)), "ANZ retry");
}

// The trigger text is read after a suspension, so it must point to lasting storage, like the
// literals passed here.
QCoro::Task<> AnzTransactionDialogState::completePayment(const char *trigger) {
    if (m_completing)
        co_return;
    // Set before the first suspension, so a tick or OK during printing returns early.
    m_completing = true;
    m_timer.stop();
    emit changed();
    // Printing may outlast the dialog, so what the hand-over needs is copied out of the object
    // first.
    QPointer<AnzTransactionDialogState> self(this);
    const std::optional<QString> receipt = receiptText(m_completed);
    const QPointer<CartState> cart = m_cart;
    const QString transactionId = m_transactionId;
    try {
        AppRoot *root = AppRoot::current();
        if (receipt && root) {
            QCoro::Task<> printing =
                Print(root->ui(), root->printerState()->snapshot()).printPaymentReceipt(*receipt);
            co_await std::move(printing);
        }
    } catch (const std::exception &e) {
        // A failed print ends before the hand-over and leaves the dialog open with the timer
        // stopped.
        qCWarning(lcAnzDialog).noquote() << trigger << e.what();
        if (self) {
            // "OK" may try again.
            m_completing = false;
            emit changed();
        }
        co_return;
    }
    if (self)
        emit closeRequested();
    co_await handOver(cart, transactionId, receipt);
}
