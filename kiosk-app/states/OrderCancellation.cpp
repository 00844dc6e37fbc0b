/*
 * Cancels an unpaid order in two steps, the backend first and the local row second, so a request
 * that fails leaves the local row as it was. Offline there is no request: only the row changes,
 * and the offline flag goes along with the update. Failures are logged and then thrown on, so the
 * caller has to await the call to learn of them.
 */
#include "OrderCancellation.h"

#include "CartContext.h"
#include "CartState.h"
#include "CartSupport.h"
#include "db/AppDatabase.h"
#include "service/Services.h"

QCoro::Task<> OrderCancellation::cancelOrder() {
    if (!m_cart.m_order)
        co_return;
    // Everything below works on this order, whatever the cart holds by the time it runs.
    const QString uuid = m_cart.m_order->uuid;
    const int orderNumber = m_cart.m_order->orderNumber;
    try {
        AppDatabase &db = m_context.database();
        const std::optional<Order> stored = db.getOrderById(uuid);
        // Either copy being paid is enough to refuse. With no stored row for the uuid, the cart's
        // copy alone decides.
        if ((stored && stored->paymentStatus == PaymentStatus::PAID) ||
            m_cart.m_order->paymentStatus == PaymentStatus::PAID) {
            qCInfo(lcCart).noquote() << "Order " + uuid + " is paid; it is not cancelled";
            co_return;
        }
        // Read once, before the request suspends, so the branch and the row update agree even if
        // the mode changes meanwhile.
        const bool isOffline = m_context.offline();
        if (!isOffline) {
            const QString store = m_context.storeId();
            OrderedJson body = OrderedJson::object();
            body.insert(QStringLiteral("action"), QStringLiteral("DECLINE"));
            body.insert(QStringLiteral("reason"), QString());
            body.insert(QStringLiteral("note"), QString());
            const QString statusPath =
                Services::path({QStringLiteral("store"), QStringLiteral("v2"), store, QStringLiteral("order"),
                                uuid, QStringLiteral("status")});
            const RequestOptions options = cart::jsonBody(body);
            co_await m_context.services().asyncRequest(HttpMethod::Put, statusPath, options);
        }
        OrdersCompanion cancelled;
        cancelled.status = OrderStatus::CANCELLED;
        db.updateOrder(cancelled, uuid, isOffline);
        qCInfo(lcCart).noquote() << "Cancel order UUID:" + uuid + " NO." + QString::number(orderNumber);
    } catch (const std::exception &e) {
        qCCritical(lcCart).noquote() << "Attemp to cancel order failed: " + cart::errorText(e);
        throw;
    }
}
