/*
 * Drives the card payment dialog: it turns the terminal's transaction state into the name of one
 * view and carries out the user's way out of it. Each change in the terminal or cart state runs
 * chooseView() again. A successful payment is handed to the cart, a failed one cancels the order,
 * an unknown one only resets the terminal state, and a retry keeps the dialog open. Receipt
 * printing and order completion are awaited and can outlast the dialog, so the coroutines work on
 * local copies and guarded pointers.
 */
#include "EftposPaymentConfirmState.h"

#include "db/AppDatabase.h"
#include "models/OrderEnums.h"
#include "payspi/client/Payspi.h"
#include "states/AppRoot.h"
#include "states/AppState.h"
#include "states/CartState.h"
#include "states/SpiState.h"
#include "utils/Task.h"
#include "utils/ui/Navigator.h"
#include "utils/ui/UiServices.h"

#include <QLoggingCategory>
#include <QUuid>

Q_LOGGING_CATEGORY(lcEftposDialog, "vornex.spi.dialog")

using namespace payspi;

namespace {
// The cart's completion outlives the dialog, so it holds only what it was handed.
QCoro::Task<> handOver(QPointer<CartState> cart, UiServices *ui, QString transactionId,
                       std::optional<QString> receipt) {
    if (ui)
        ui->showLoading();
    if (cart)
        co_await cart->handleSpiOrderPay(transactionId, PaymentMethod::ASSEMBLYPAYMENT, receipt);
}

// Takes guarded pointers instead of the dialog, so the cancellation goes through even when the
// dialog has been destroyed. Each part is skipped on its own if its object is missing.
QCoro::Task<> cancelAndFail(QPointer<CartState> cart, QPointer<SpiState> spi) {
    AppRoot *root = AppRoot::current();
    if (cart && cart->order()) {
        const Order &order = *cart->order();
        qCInfo(lcEftposDialog).noquote()
            << "Cancel order UUID:" + order.uuid + " NO." + QString::number(order.orderNumber);
        if (root) {
            AppDatabase &db = root->database();
            // The database is asked rather than the cart, whose copy of the order may be older
            // than the stored payment status.
            const std::optional<Order> stored = db.getOrderById(order.uuid);
            // A paid order is never declined, whatever the terminal said afterwards.
            if (!(stored && stored->paymentStatus == PaymentStatus::PAID)) {
                OrdersCompanion cancelled;
                cancelled.status = OrderStatus::CANCELLED;
                db.updateOrder(cancelled, order.uuid, root->appState()->setting().offlineMode);
            }
        }
    }
    if (spi)
        spi->resetTransaction();
    // Comes after the order has been dealt with, because the code above reads the order through
    // the cart.
    if (cart)
        cart->emptyCart();
    co_return;
}
} // namespace

EftposPaymentConfirmState::EftposPaymentConfirmState(QObject *parent)
    : EftposPaymentConfirmState(AppRoot::current() ? AppRoot::current()->spiState() : nullptr,
                                AppRoot::current() ? AppRoot::current()->cartState() : nullptr, parent) {}

EftposPaymentConfirmState::EftposPaymentConfirmState(SpiState *spi, CartState *cart, QObject *parent)
    : QObject(parent)
    , m_spi(spi)
    , m_cart(cart) {
    if (m_spi)
        connect(m_spi, &SpiState::changed, this, &EftposPaymentConfirmState::chooseView);
    if (m_cart)
        connect(m_cart, &CartState::changed, this, &EftposPaymentConfirmState::chooseView);
    // The transaction may already be under way when the dialog opens, so the first view is not
    // left to the next signal.
    chooseView();
}

EftposPaymentConfirmState::~EftposPaymentConfirmState() {
    // The overlay stays for a hand-over that runs on without us.
    if (!m_finalised && AppRoot::current())
        AppRoot::current()->ui().hideLoading();
}

void EftposPaymentConfirmState::setAmount(qint64 amount) {
    m_amount = amount;
    emit changed();
}

void EftposPaymentConfirmState::setTransactionId(const QString &id) {
    m_transactionId = id;
    // Goes through chooseView(), which also sends changed() for the new id.
    chooseView();
}

QString EftposPaymentConfirmState::dollars(qint64 cents) {
    const qint64 whole = cents / 100;
    const qint64 part = std::abs(cents % 100);
    // The sign is taken from the full amount, because whole dollars lose it: -5 gives whole 0 and
    // part 5, shown as -$0.05. In the same way -1205 becomes -$12.05, with the cents padded to two
    // digits.
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    return sign + QStringLiteral("$") + QString::number(std::abs(whole)) + QLatin1Char('.') +
           QStringLiteral("%1").arg(part, 2, 10, QLatin1Char('0'));
}

QString EftposPaymentConfirmState::amountText() const {
    return dollars(m_amount);
}

QString EftposPaymentConfirmState::titleKey() const {
    // Without a cart or a chosen payment method the key is empty.
    if (!m_cart || !m_cart->paymentMethod())
        return {};
    return ::enumName(*m_cart->paymentMethod());
}

QString EftposPaymentConfirmState::failureDetail() const {
    if (!m_spi || !m_spi->txFlowState() || !m_spi->txFlowState()->response)
        return {};
    const SpiMessage &response = *m_spi->txFlowState()->response;
    if (!response.data)
        return {};
    // The host's own text comes first, then the error detail, and an empty string if the response
    // has neither.
    if (const std::optional<QString> text = response.hostResponseText())
        return *text;
    return response.errorDetail().value_or(QString());
}

std::optional<QString> EftposPaymentConfirmState::customerReceipt() const {
    if (!m_spi || !m_spi->txFlowState() || !m_spi->txFlowState()->response)
        return std::nullopt;
    return m_spi->txFlowState()->response->customerReceipt();
}

// The order of the tests is the priority: a finished transaction beats a running cancel, which
// beats a signature request, which beats a connection being set up. Whatever matches none of them,
// including a finished transaction with no recognised result, shows WaitingTx.
void EftposPaymentConfirmState::chooseView() {
    QString view = QStringLiteral("WaitingTx");
    const std::optional<TransactionFlowState> &tx =
        m_spi ? m_spi->txFlowState() : std::optional<TransactionFlowState>{};
    if (tx && tx->finished) {
        const QString success = tx->success.value_or(QString());
        if (success == QLatin1String("UNKNOWN")) {
            qCInfo(lcEftposDialog).noquote() << "Unknown EFTPOS transaction " + m_transactionId;
            view = QStringLiteral("TxUnknown");
        } else if (success == QLatin1String("SUCCESS")) {
            qCInfo(lcEftposDialog).noquote() << "EFTPOS transaction successful " + m_transactionId;
            view = QStringLiteral("TxSuccessful");
        } else if (success == QLatin1String("FAILED")) {
            qCCritical(lcEftposDialog).noquote() << "EFTPOS transaction failed " + m_transactionId;
            view = QStringLiteral("TxFaild");
        }
    } else if (tx && tx->attemptingToCancel) {
        view = QStringLiteral("AttemptingCancelTransaction");
    } else if (tx && tx->awaitingSignatureCheck) {
        view = QStringLiteral("SignatureRequire");
    } else if (m_spi && m_spi->status() == SpiStatus::PAIRED_CONNECTING) {
        view = QStringLiteral("WaitingConnection");
    }
    m_view = view;
    emit changed();
}

void EftposPaymentConfirmState::cancelTransaction() {
    Payspi::cancelTransaction();
}

void EftposPaymentConfirmState::acceptSignature(bool accepted) {
    Payspi::acceptSignature(accepted);
}

void EftposPaymentConfirmState::finalise() {
    // Only a successful transaction may be handed over, and only once: a call during the receipt
    // printing or after the hand-over does nothing.
    if (m_busy || m_finalised || m_view != QLatin1String("TxSuccessful"))
        return;
    detach(_finalise(), "card payment hand-over");
}

QCoro::Task<> EftposPaymentConfirmState::_finalise() {
    QPointer<EftposPaymentConfirmState> self(this);
    // Not cleared again on this path, because it ends with the dialog closing. It also blocks
    // closeFailed(), closeUnknown() and retry() meanwhile.
    m_busy = true;
    emit changed();
    // Copied before the transaction is reset further down, since it is printed first and then also
    // handed to the cart.
    const std::optional<QString> receipt = customerReceipt();
    QPointer<SpiState> spi = m_spi;
    QPointer<CartState> cart = m_cart;
    const QString transactionId = m_transactionId;
    UiServices *ui = AppRoot::current() ? &AppRoot::current()->ui() : nullptr;
    try {
        if (receipt && spi)
            co_await spi->printReceipt(*receipt);
    } catch (const std::exception &e) {
        // The customer has paid: a printer fault must not keep the order from completing.
        qCWarning(lcEftposDialog) << "customer receipt not printed:" << e.what();
    }
    if (!self)
        co_return;
    // Has to be set before closeRequested(), as the destructor reads it to decide whether to hide
    // the loading overlay.
    m_finalised = true;
    if (spi)
        spi->resetTransaction();
    emit closeRequested();
    // The signal above may have led to the dialog's destruction, so only local values are used
    // from here on.
    co_await handOver(cart, ui, transactionId, receipt);
}

void EftposPaymentConfirmState::closeFailed() {
    if (m_busy)
        return;
    detach(_closeFailed(), "cancel failed card payment");
}

QCoro::Task<> EftposPaymentConfirmState::_closeFailed() {
    QPointer<EftposPaymentConfirmState> self(this);
    // Stays set until the dialog closes, so a second tap cannot cancel the order twice.
    m_busy = true;
    emit changed();
    const std::optional<QString> receipt = customerReceipt();
    QPointer<SpiState> spi = m_spi;
    QPointer<CartState> cart = m_cart;
    try {
        if (receipt && spi)
            co_await spi->printReceipt(*receipt);
    } catch (const std::exception &e) {
        // A printer fault is only logged, and the order is cancelled all the same.
        qCWarning(lcEftposDialog) << "customer receipt not printed:" << e.what();
    }
    // Runs whether or not the dialog survived the printing; only the close signal below needs it
    // alive.
    co_await cancelAndFail(cart, spi);
    AppRoot *root = AppRoot::current();
    if (self)
        emit closeRequested();
    if (root)
        root->navigator()->pushNamed(QStringLiteral("/order_failed"));
}

// Since the outcome is not known, this neither changes the order's status nor empties the cart,
// unlike closeFailed(). Nothing here waits, so no coroutine is needed.
void EftposPaymentConfirmState::closeUnknown() {
    if (m_busy)
        return;
    m_busy = true;
    if (m_spi)
        m_spi->resetTransaction();
    // Fetched before the signal, so the navigation needs nothing from the dialog, which may be
    // gone by then.
    AppRoot *root = AppRoot::current();
    emit closeRequested();
    if (root)
        root->navigator()->pushNamed(QStringLiteral("/order_failed"));
}

void EftposPaymentConfirmState::retry() {
    if (m_busy)
        return;
    detach(_retry(), "retry card payment");
}

QCoro::Task<> EftposPaymentConfirmState::_retry() {
    QPointer<EftposPaymentConfirmState> self(this);
    m_busy = true;
    // Each retry gets a fresh reference, so the terminal can tell it from the attempt before.
    const QString posRefId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    qCInfo(lcEftposDialog).noquote() << "Retry transaction " + posRefId;
    QPointer<SpiState> spi = m_spi;
    if (spi)
        co_await spi->retryTransaction(posRefId, m_amount);
    if (!self)
        co_return;
    // The dialog stays open after a retry, so its actions are released again and the view is
    // chosen from the new transaction state.
    m_busy = false;
    chooseView();
}
