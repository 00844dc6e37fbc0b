/*
 * Turns an approved payment into a finished order. Both payment handlers take the same path: ask
 * the backend, write the order and its transaction as paid, print if that is enabled, then go
 * through finishPaidOrder to the station, the completion page and the empty cart. An ApiError or
 * JsonReadError from the backend step does not stop this path; it sets queueForBackend, which both
 * database writes receive. The handlers are coroutines, and the cart can be destroyed while they
 * wait, so they hold a QPointer to it and end early when it has become null.
 */
#include "OrderCompletion.h"

#include "CartContext.h"
#include "CartState.h"
#include "CartSupport.h"
#include "OrderingAppState.h"
#include "db/AppDatabase.h"
#include "service/Services.h"
#include "service/socket/SocketClientService.h"
#include "states/RouteArguments.h"
#include "utils/json/EnumText.h"
#include "utils/json/JsonReader.h"
#include "utils/ui/Navigator.h"
#include "utils/ui/UiServices.h"

#include <QCoroTimer>
#include <QPointer>

#include <algorithm>
#include <stdexcept>

// Sends the request at most retryAttempts times, with a pause between two tries. The last silence
// leaves as the ApiError itself, which both handlers take as a reason to queue. A request whose
// answer was lost may have been carried out already, so what is sent through here must bear
// repeating; the callers use only PUT and GET.
QCoro::Task<QByteArray> OrderCompletion::requestUntilAnswered(HttpMethod method, QString path,
                                                              RequestOptions options) {
    std::chrono::milliseconds wait = m_context.timings.retryFirst;
    for (int attempt = 1;; ++attempt) {
        try {
            const ApiResponse response = co_await m_context.services().asyncRequest(method, path, options);
            co_return response.body;
        } catch (const ApiError &e) {
            // An answer, even an error, ends it; only silence is worth asking again.
            if (e.hasResponse() || attempt >= m_context.timings.retryAttempts)
                throw;
            qCWarning(lcCart).noquote()
                << "No answer to" << path << "- asking again in" << wait.count() << "ms";
        }
        co_await QCoro::sleepFor(wait);
        // Doubles the pause up to the cap: with retryFirst at 500 ms and retryMax at 3000 ms the
        // pauses are 500, 1000, 2000, 3000 and 3000 ms.
        wait = std::min(wait * 2, m_context.timings.retryMax);
    }
}

// Gives back the station's copy of the order. The result is empty when there is no connected
// socket, when socket mode is off, or when the reply carries no order; a failed send throws
// instead.
QCoro::Task<std::optional<Order>> OrderCompletion::_sendPaidOrderToPos(PaymentMethod method,
                                                                       QString orderUuid,
                                                                       QString transactionId,
                                                                       std::optional<Order> sent) {
    SocketClientService *socket = m_context.peers.socket;
    if (!socket || !socket->isConnected() || !m_context.appState().shouldUseSocketMode())
        co_return std::nullopt;
    const Setting &setting = m_context.appState().setting();
    SocketCreateOrderRequest request;
    // Items, note and order type come from the live cart, so this has to run before emptyCart.
    request.items = m_cart._buildSocketItems();
    request.note = m_cart.m_note.value_or(QString());
    request.orderUuid = orderUuid;
    request.payType = OrderEnums::stationMethod(method);
    request.storeTableId = setting.table ? setting.table->id : QString();
    request.tableCode = setting.table ? setting.table->code : QString();
    request.transactionId = transactionId;
    request.type = enumName(m_cart.m_orderType);
    request.sentOrder = std::move(sent);
    request.method = method;
    const SocketCreateOrderResult result = co_await socket->sendCreateOrderAsPaid(std::move(request));
    co_return result.order;
}

void OrderCompletion::openOrderComplete(const Order &order) {
    m_context.ui.navigator().pushNamed(CartState::kOrderCompleteRoute,
                                       QVariant::fromValue(OrderCompleteArguments{order}));
}

// The order is paid and stored: from here on nothing may undo the completion, so the station
// hand-off only logs its failure and the customer still sees the order-completed page.
QCoro::Task<> OrderCompletion::finishPaidOrder(PaymentMethod method, Order paid, QString transactionId) {
    QPointer<CartState> self(&m_cart);
    std::optional<Order> stationCopy;
    try {
        stationCopy = co_await _sendPaidOrderToPos(method, paid.uuid, transactionId, paid);
    } catch (const std::exception &e) {
        qCCritical(lcCart).noquote() << "Paid order " + paid.uuid +
                                            " did not reach the station: " + cart::errorText(e);
    }
    // The cart may have gone during the hand-off; then there is no page to open and nothing to
    // empty.
    if (!self)
        co_return;
    // The station's copy wins when there is one. Both candidates belong to this coroutine, so
    // emptying the cart afterwards does not touch them.
    openOrderComplete(stationCopy.value_or(paid));
    m_cart.emptyCart();
    m_context.ui.hideLoading();
}

// Completes a card payment. It throws when the cart holds no order or when the local write fails,
// while backend errors, printing errors and station errors are absorbed on the way.
QCoro::Task<> OrderCompletion::handleSpiOrderPay(QString transactionId, PaymentMethod method,
                                                 std::optional<QString> receipt) {
    QPointer<CartState> self(&m_cart);
    const bool anz = method == PaymentMethod::ANZPOS;
    try {
        if (!m_cart.m_order)
            throw std::logic_error("the cart holds no order");
        const QString uuid = m_cart.m_order->uuid;
        const bool isOffline = m_context.offline();
        // Provisional finish time. It moves forward once the callback is answered; offline, or
        // when the callback fails, this earlier time is the one stored.
        QDateTime finishedAt = m_context.now();
        const RequestOptions noOptions;
        // Whatever the backend answers now, the terminal has taken the money: an error answer
        // keeps the order paid here and queues the payment for the backend, so the customer is
        // never sent back to pay again.
        bool queueForBackend = isOffline;
        if (!isOffline) {
            try {
                const QString store = m_context.storeId();
                std::optional<QString> callback;
                RequestOptions approve;
                approve.params = {{QStringLiteral("action"), QStringLiteral("APPROVE")}};
                OrderedJson receiptBody = OrderedJson::object();
                receiptBody.insert(QStringLiteral("customerReceipt"), receipt);
                // The method picks the callback name and the body. ASSEMBLYPAYMENT sends the
                // receipt body even without a receipt, LINKLYCLOUD only with one, and ANZPOS sends
                // just the action parameter. Another method leaves callback empty and goes
                // straight to fetching the order.
                if (method == PaymentMethod::ASSEMBLYPAYMENT) {
                    callback = QStringLiteral("assemblyPayment");
                    approve.payload = receiptBody.toJson();
                } else if (method == PaymentMethod::LINKLYCLOUD) {
                    callback = QStringLiteral("linkly");
                    if (receipt)
                        approve.payload = receiptBody.toJson();
                } else if (anz) {
                    callback = QStringLiteral("anzpos");
                }
                if (callback) {
                    const QString path = Services::path({QStringLiteral("store"), QStringLiteral("v1"),
                                                         QStringLiteral("transaction"), transactionId,
                                                         *callback, QStringLiteral("callback")});
                    co_await requestUntilAnswered(HttpMethod::Put, path, approve);
                    if (!self)
                        co_return;
                    finishedAt = m_context.now();
                }
                const QString orderPath = Services::path(
                    {QStringLiteral("store"), QStringLiteral("v1"), store, QStringLiteral("order"), uuid});
                const QByteArray reply = co_await requestUntilAnswered(HttpMethod::Get, orderPath, noOptions);
                if (!self)
                    co_return;
                // The parsed order is dropped; parsing only proves that the backend answered with
                // a readable order. If it did not, the payment is queued even though the callback
                // was accepted.
                Order::fromApiJson(JsonReader::parse(reply, QStringLiteral("order")));
            } catch (const ApiError &e) {
                qCCritical(lcCart).noquote()
                    << "The backend did not take the approved payment of " + uuid + ": " + cart::errorText(e);
                queueForBackend = true;
            } catch (const JsonReadError &e) {
                qCCritical(lcCart).noquote() << "The backend's order after the approved payment of " + uuid +
                                                    " is unreadable: " + cart::errorText(e);
                queueForBackend = true;
            }
        }
        OrdersCompanion paidRow;
        paidRow.paymentStatus = PaymentStatus::PAID;
        AppDatabase &db = m_context.database();
        // One transaction covers both writes, so a failure in the second does not leave a
        // completed transaction beside an unpaid order. The order that updateOrder returns is the
        // one printed and shown later.
        const Order paid = db.transaction([&] {
            db.completeTransaction(transactionId, finishedAt, receipt, queueForBackend);
            return db.updateOrder(paidRow, uuid, queueForBackend);
        });
        m_context.ui.hideLoading();
        if (m_context.appState().autoPrintReceipt()) {
            // The three jobs run in turn inside one try, so a receipt that throws also skips the
            // kitchen ticket and the label. The order still completes, as it does when there is no
            // printer factory or the factory gives nullptr.
            try {
                std::unique_ptr<OrderPrinter> printer =
                    m_context.peers.printer ? m_context.peers.printer() : nullptr;
                if (printer) {
                    co_await printer->printOrder(paid);
                    co_await printer->printKitchenOrder(paid);
                    co_await printer->printOrderLabel(paid);
                }
            } catch (const std::exception &e) {
                qCCritical(lcCart).noquote()
                    << "Printing of paid order " + uuid + " failed: " + cart::errorText(e);
            }
            if (!self)
                co_return;
        }
        qCInfo(lcCart).noquote() << (anz ? "ANZ order complete " : "EFTPOS order complete ") + uuid;
        co_await finishPaidOrder(method, paid, transactionId);
    } catch (const std::exception &e) {
        if (anz)
            qCCritical(lcCart).noquote() << "ANZ payment completion failed: " + cart::errorText(e);
        else
            qCCritical(lcCart).noquote() << "EFTPOS payment completion failed: " + cart::errorText(e);
        // The overlay is touched only while the cart exists; the exception goes on to the caller
        // either way.
        if (self)
            m_context.ui.hideLoading();
        throw;
    }
}

// Completes a QR code payment. Unlike the card path it has no terminal callback, and it keeps the
// order the backend returns. With forceOverrideAsPaid the backend is first asked to override the
// transaction.
QCoro::Task<> OrderCompletion::handleQrcodePay(QString transactionId, bool forceOverrideAsPaid) {
    QPointer<CartState> self(&m_cart);
    try {
        if (!m_cart.m_order)
            throw std::logic_error("the cart holds no order");
        const QString uuid = m_cart.m_order->uuid;
        const bool isOffline = m_context.offline();
        // Captured before the first wait and used only for the station hand-off; a cart without a
        // chosen method counts as PAYONDELIVERY.
        const PaymentMethod method = m_cart.m_paymentMethod.value_or(PaymentMethod::PAYONDELIVERY);
        // Starts as the cart's copy, and is replaced by the backend's after a readable reply or by
        // the stored row when the payment is queued.
        Order order = *m_cart.m_order;
        const RequestOptions noOptions;
        // The wallet has taken the money: as with a card, an error answer keeps the order paid
        // here and queues it for the backend instead of sending the customer back to pay.
        bool queueForBackend = isOffline;
        if (!isOffline) {
            try {
                const QString store = m_context.storeId();
                if (forceOverrideAsPaid) {
                    const QString overridePath = Services::path(
                        {QStringLiteral("store"), QStringLiteral("v1"), store, QStringLiteral("transaction"),
                         transactionId, QStringLiteral("overrideAsPaid")});
                    // Runs before the fetch so that the fetched order can reflect the override. If
                    // it fails, the fetch is skipped and the payment is queued.
                    co_await requestUntilAnswered(HttpMethod::Put, overridePath, noOptions);
                    if (!self)
                        co_return;
                }
                const QString orderPath = Services::path(
                    {QStringLiteral("store"), QStringLiteral("v1"), store, QStringLiteral("order"), uuid});
                const QByteArray reply = co_await requestUntilAnswered(HttpMethod::Get, orderPath, noOptions);
                if (!self)
                    co_return;
                order = Order::fromApiJson(JsonReader::parse(reply, QStringLiteral("order")));
            } catch (const ApiError &e) {
                qCCritical(lcCart).noquote()
                    << "The backend did not take the paid QR code order " + uuid + ": " + cart::errorText(e);
                queueForBackend = true;
            } catch (const JsonReadError &e) {
                qCCritical(lcCart).noquote() << "The backend's copy of the paid QR code order " + uuid +
                                                    " is unreadable: " + cart::errorText(e);
                queueForBackend = true;
            }
        }
        m_context.ui.hideLoading();
        // Paid first, printed after: a printer failure must not leave a paid order unpaid here.
        OrdersCompanion paidRow;
        paidRow.paymentStatus = PaymentStatus::PAID;
        AppDatabase &db = m_context.database();
        db.transaction([&] {
            const Order stored = db.updateOrder(paidRow, uuid, queueForBackend);
            db.completeTransaction(transactionId, m_context.now(), std::nullopt, queueForBackend);
            // When queued, the backend gave no usable order and the cart's copy may still say
            // unpaid, so the row just updated takes its place. Otherwise the backend's copy stays.
            if (queueForBackend)
                order = stored;
        });
        // With inputUserName on, a TAKEAWAY order prints neither receipt nor kitchen ticket here,
        // even if autoPrintReceipt is on; an order of another type prints both.
        const bool namedTakeaway =
            order.type == OrderType::TAKEAWAY && m_context.appState().setting().inputUserName;
        if (m_context.appState().autoPrintReceipt() && !namedTakeaway) {
            try {
                std::unique_ptr<OrderPrinter> printer =
                    m_context.peers.printer ? m_context.peers.printer() : nullptr;
                if (printer) {
                    co_await printer->printOrder(order);
                    co_await printer->printKitchenOrder(order);
                }
            } catch (const std::exception &e) {
                qCCritical(lcCart).noquote()
                    << "Printing of paid order " + uuid + " failed: " + cart::errorText(e);
            }
            if (!self)
                co_return;
        }
        qCInfo(lcCart).noquote() << "QR code order complete " + order.uuid;
        co_await finishPaidOrder(method, order, transactionId);
    } catch (const std::exception &) {
        if (self)
            m_context.ui.hideLoading();
        throw;
    }
}
