/*
 * Turns the payment station's reports into the dialog's view and runs the step that ends the
 * dialog: hand-over after success, receipt storage after failure, or a staff exit. Steps that wait
 * run as detached coroutines, which copy guarded pointers and values first, because the dialog may
 * be destroyed while they are suspended. m_busy keeps cancel() and the staff exit out once
 * finalize() or cancel() has begun, and m_finalizeStarted stays set so that the timer and a tap
 * cannot both hand over the order.
 */
#include "WindcavePaymentState.h"

#include "db/AppDatabase.h"
#include "models/OrderEnums.h"
#include "routes/MoneyText.h"
#include "states/AppRoot.h"
#include "states/AppState.h"
#include "states/CartState.h"
#include "states/WindcaveState.h"
#include "utils/Task.h"
#include "utils/ui/Dialogs.h"
#include "utils/ui/UiServices.h"

#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcWindcaveDialog, "vornex.windcave.dialog")

namespace {

// The cart's completion outlives the dialog, so it holds only what it was handed.
QCoro::Task<> handOver(QPointer<CartState> cart, QPointer<WindcaveState> windcave, UiServices *ui,
                       QString transactionId, std::optional<QString> receipt) {
    if (ui)
        ui->showLoading();
    // A failed completion is logged rather than rethrown, so the station state below is still
    // cleared.
    try {
        if (cart)
            co_await cart->handleSpiOrderPay(transactionId, PaymentMethod::WINDCAVE, receipt);
    } catch (const std::exception &e) {
        qCWarning(lcWindcaveDialog) << "Windcave order completion failed:" << e.what();
    }
    if (windcave)
        windcave->clear();
}

QCoro::Task<> staffExit(QPointer<WindcavePaymentState> dialog, QPointer<WindcaveState> windcave,
                        UiServices *ui, bool askPin) {
    if (askPin && ui) {
        QVariantMap arguments;
        arguments.insert(QStringLiteral("setMode"), false);
        arguments.insert(QStringLiteral("hasSuccessAction"), true);
        auto asking = ui->dialogs().show(QStringLiteral("PincodeDialog"), arguments);
        // An invalid QVariant converts to false, so an answer without a value counts as a refusal.
        const QVariant right = co_await std::move(asking);
        if (!right.toBool())
            co_return;
    }
    // Asked again after the PIN: the dialog may have gone or the offer lapsed while the PIN was
    // being typed.
    if (!dialog || !windcave || !windcave->staffExitOffered())
        co_return;
    windcave->endWaitByStaff();
    emit dialog->closeRequested();
}

} // namespace

WindcavePaymentState::WindcavePaymentState(QObject *parent)
    : WindcavePaymentState(AppRoot::current() ? AppRoot::current()->windcaveState() : nullptr,
                           AppRoot::current() ? AppRoot::current()->cartState() : nullptr,
                           AppRoot::current() ? &AppRoot::current()->database() : nullptr,
                           AppRoot::current() ? &AppRoot::current()->ui() : nullptr, parent) {}

WindcavePaymentState::WindcavePaymentState(WindcaveState *windcave, CartState *cart, AppDatabase *database,
                                           UiServices *ui, QObject *parent)
    : QObject(parent)
    , m_windcave(windcave)
    , m_cart(cart)
    , m_database(database)
    , m_ui(ui) {
    // Connected before the first chooseView(), which picks up a payment state that already exists
    // and might not signal again.
    if (m_windcave)
        connect(m_windcave, &WindcaveState::changed, this, &WindcavePaymentState::chooseView);
    chooseView();
}

void WindcavePaymentState::setAmountInt(int amount) {
    m_amount = amount;
    emit changed();
}

void WindcavePaymentState::setTransactionId(const QString &id) {
    m_transactionId = id;
    emit changed();
}

QString WindcavePaymentState::amountText() const {
    return QStringLiteral("$") + MoneyText::twoDecimals(m_amount);
}

void WindcavePaymentState::chooseView() {
    QString view = QStringLiteral("progress");
    if (m_windcave && m_windcave->hasMeta()) {
        if (!m_windcave->finished())
            view = QStringLiteral("running");
        else
            view = m_windcave->success() ? QStringLiteral("succeeded") : QStringLiteral("failed");
    }
    // Compared before m_view is overwritten, so it is true just on the change into "succeeded";
    // later signals in the same view queue no second timer.
    const bool succeeded = view == QLatin1String("succeeded") && m_view != view;
    if (view != m_view) {
        m_view = view;
        emit changed();
    }
    // After the view's first frame, without waiting for a tap.
    if (succeeded)
        QTimer::singleShot(0, this, &WindcavePaymentState::finalizeTransaction);
}

void WindcavePaymentState::finalizeTransaction() {
    // The view is tested again because the timer fires from the event loop, by when chooseView()
    // may have moved on.
    if (m_finalizeStarted || m_view != QLatin1String("succeeded"))
        return;
    m_finalizeStarted = true;
    detach(finalize(), "Windcave payment hand-over");
}

QCoro::Task<> WindcavePaymentState::finalize() {
    // After the first co_await the members may be gone, so what is used later is held in locals;
    // self tells whether the dialog still exists.
    QPointer<WindcavePaymentState> self(this);
    QPointer<WindcaveState> windcave = m_windcave;
    QPointer<CartState> cart = m_cart;
    UiServices *ui = m_ui;
    const QString transactionId = m_transactionId;
    m_busy = true;
    emit changed();
    const std::optional<QString> receipt = windcave ? windcave->wrappedReceipt() : std::nullopt;
    if (receipt && windcave)
        co_await windcave->printReceiptOnce(*receipt);
    if (self) {
        // Closing comes before the hand-over, which needs nothing from the dialog and can run on
        // after it is destroyed.
        m_closed = true;
        emit closeRequested();
    }
    co_await handOver(cart, windcave, ui, transactionId, receipt);
}

void WindcavePaymentState::cancel() {
    if (m_busy || m_view != QLatin1String("failed"))
        return;
    m_busy = true;
    const std::optional<QString> receipt =
        m_windcave && m_windcave->windcaveMeta() ? m_windcave->windcaveMeta()->Rcpt : std::nullopt;
    if (m_database) {
        // A database error is logged and the dialog still closes, so a failed write cannot keep it
        // open.
        try {
            m_database->storeTxEftposReceipt(m_transactionId, receipt);
        } catch (const std::exception &e) {
            qCWarning(lcWindcaveDialog) << "Windcave receipt not stored:" << e.what();
        }
    }
    m_closed = true;
    emit closeRequested();
    if (m_windcave)
        m_windcave->clear();
}

void WindcavePaymentState::endWaitByStaff() {
    if (m_busy || !m_windcave || !m_windcave->staffExitOffered())
        return;
    const bool askPin = AppRoot::current() && AppRoot::current()->appState()->hasPin();
    detach(staffExit(this, m_windcave, m_ui, askPin), "Windcave staff exit");
}
