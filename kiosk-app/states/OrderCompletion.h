#pragma once

#include "models/Order.h"
#include "models/OrderEnums.h"
#include "service/Services.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

class CartContext;
class CartState;

// Completes the held order once its payment went through: the backend is told (asked again while
// it does not answer), the order is stored paid and printed, handed to the station when orders go
// there, and the order-completed page opens on an empty cart.
class OrderCompletion {
public:
    OrderCompletion(CartState &cart, CartContext &context)
        : m_cart(cart)
        , m_context(context) {}

    // See CartState::handleSpiOrderPay and CartState::handleQrcodePay.
    QCoro::Task<> handleSpiOrderPay(QString transactionId, PaymentMethod method,
                                    std::optional<QString> receipt);
    QCoro::Task<> handleQrcodePay(QString transactionId, bool forceOverrideAsPaid);
    // The order is paid and stored: the station copy, the order-completed page, the empty cart.
    QCoro::Task<> finishPaidOrder(PaymentMethod method, Order paid, QString transactionId);

private:
    QCoro::Task<QByteArray> requestUntilAnswered(HttpMethod method, QString path, RequestOptions options);
    QCoro::Task<std::optional<Order>> _sendPaidOrderToPos(PaymentMethod method, QString orderUuid,
                                                          QString transactionId,
                                                          std::optional<Order> sent = std::nullopt);
    void openOrderComplete(const Order &order);

    CartState &m_cart;
    CartContext &m_context;
};
