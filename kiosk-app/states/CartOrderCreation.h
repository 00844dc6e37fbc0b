#pragma once

#include <QCoroTask>
#include <QString>

class CartContext;
class CartState;

// Turns the cart into its order: a new one on the backend (or only in the local database when
// offline), or the new lines added to the held one, then starts the chosen method's payment.
class CartOrderCreation {
public:
    CartOrderCreation(CartState &cart, CartContext &context)
        : m_cart(cart)
        , m_context(context) {}

    // Refuses while one runs; see CartState::createOrder.
    QCoro::Task<> createOrder();

private:
    void assignTableWhenNeeded();
    QCoro::Task<> createNewOrder(const QString &storeId, const QString &localId);
    QCoro::Task<> addToHeldOrder(const QString &storeId);

    CartState &m_cart;
    CartContext &m_context;
};
