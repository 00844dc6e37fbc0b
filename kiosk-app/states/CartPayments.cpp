/*
 * Runs the payment of the held order. runPayHandler picks the CartState handler for the method and
 * awaits it, and that handler leads back to the terminal, QR code or pay-later code here. An
 * exception on that path ends in runPayHandler, which logs it, and payHandlerEnded follows either
 * way while the cart lives. payLater records the payment locally itself, then hands the updated
 * order to the completion helper.
 */
#include "CartPayments.h"

#include "CartContext.h"
#include "CartState.h"
#include "CartSupport.h"
#include "OrderCompletion.h"
#include "db/AppDatabase.h"
#include "utils/json/EnumText.h"
#include "utils/ui/UiServices.h"

#include <QPointer>

QCoro::Task<> CartPayments::runPayHandler(PaymentMethod method) {
    // The cart owns this object, so a cart destroyed during an await takes m_cart and m_context
    // with it. self tells whether they may still be used.
    QPointer<CartState> self(&m_cart);
    try {
        switch (method) {
        case PaymentMethod::ASSEMBLYPAYMENT:
            co_await m_cart.onCardPay();
            break;
        case PaymentMethod::CHINAPAY:
        case PaymentMethod::SUPERPAY:
        case PaymentMethod::OMIPAY:
        case PaymentMethod::MPAY:
        case PaymentMethod::PYNG:
        case PaymentMethod::HUEPAY:
            co_await m_cart.onQrCodePay();
            break;
        case PaymentMethod::WINDCAVE:
            co_await m_cart.onWindcavePay();
            break;
        case PaymentMethod::ANZPOS:
            co_await m_cart.onAnzPay();
            break;
        case PaymentMethod::LINKLYCLOUD:
            co_await m_cart.onLinklyCloudPay();
            break;
        default:
            // A method without a case of its own, CASH for one, also ends up here and is recorded
            // as PAYONDELIVERY.
            co_await m_cart.onPayLater();
            break;
        }
    } catch (const std::exception &e) {
        qCWarning(lcCart).noquote() << "Payment of" << EnumText<PaymentMethod>::text(method)
                                    << "failed:" << cart::errorText(e);
        if (self) {
            // The cart and its order stay, so the customer can try again.
            m_context.ui.hideLoading();
            if (!cart::toastedByClient(e))
                m_context.ui.showToast(cart::errorText(e), ToastPosition::Bottom, 3000);
        }
    }
    if (self)
        emit m_cart.payHandlerEnded();
}

QCoro::Task<> CartPayments::payLater() {
    QPointer<CartState> self(&m_cart);
    // Throws when no order is held, before a request goes out. Id and total are read before the
    // await, so the request and the local row agree even if the cart changes meanwhile.
    const QString orderUuid = m_cart.heldOrderUuid();
    QString transactionId = cart::newUuid();
    const qint64 total = m_cart.cartTotal();
    try {
        const QJsonObject reply = co_await m_transactions.post(m_transactions.body(
            orderUuid, QStringLiteral("PAYONDELIVERY"), total, QStringLiteral("UNKNOWN")));
        // A reply without an id, or with an empty one, keeps the local id.
        if (const QString id = cart::memberText(reply, QStringLiteral("transactionId")); !id.isEmpty())
            transactionId = id;
    } catch (const std::exception &e) {
        // Pay later goes on without the backend: the local id stands.
        qCWarning(lcCart).noquote() << "Pay-later transaction request failed:" << cart::errorText(e);
    }
    if (!self)
        co_return;
    const bool isOffline = m_context.offline();
    const QDateTime now = m_context.now();
    TransactionsCompanion row;
    row.uuid = transactionId;
    row.orderId = orderUuid;
    row.createdAt = now;
    row.finishedAt = now;
    row.amount = total;
    row.method = PaymentMethod::PAYONDELIVERY;
    row.status = TransactionStatus::SUCCEEDED;
    row.currency = Currency::AUD;
    OrdersCompanion paid;
    paid.paymentStatus = PaymentStatus::PAID;
    AppDatabase &db = m_context.database();
    // The payment row and the order's PAID status are written in one database transaction, so they
    // belong together.
    const Order updated = db.transaction([&] {
        db.insertTransaction(row, isOffline);
        return db.updateOrder(paid, orderUuid, isOffline);
    });
    co_await m_cart.m_completion->finishPaidOrder(PaymentMethod::PAYONDELIVERY, updated, transactionId);
}
