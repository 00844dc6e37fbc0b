#pragma once

#include <QCoroTask>

class CartContext;
class CartState;

// Declines the held order on the backend and marks it cancelled here; a paid order is left alone.
class OrderCancellation {
public:
    OrderCancellation(CartState &cart, CartContext &context)
        : m_cart(cart)
        , m_context(context) {}

    // Works on the order held at the call, whatever the cart holds by the time it ends.
    QCoro::Task<> cancelOrder();

private:
    CartState &m_cart;
    CartContext &m_context;
};
