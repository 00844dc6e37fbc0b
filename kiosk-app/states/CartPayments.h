#pragma once

#include "QrCodePayment.h"
#include "TerminalPayment.h"
#include "models/OrderEnums.h"

#include <QCoroTask>

class CartContext;
class CartState;
class CartTransactions;

// Starts the payment of the held order with the chosen method: a card terminal, a QR code
// wallet or pay later. A failed start leaves the cart and its order so the customer can try again.
class CartPayments {
public:
    CartPayments(CartState &cart, CartContext &context, CartTransactions &transactions)
        : m_cart(cart)
        , m_context(context)
        , m_transactions(transactions)
        , m_terminal(cart, context, transactions)
        , m_qrCode(cart, context, transactions) {}

    // Runs the method's pay handler to its end; failures are logged, toasted and swallowed.
    QCoro::Task<> runPayHandler(PaymentMethod method);
    [[nodiscard]] TerminalPayment &terminal() { return m_terminal; }
    [[nodiscard]] QrCodePayment &qrCode() { return m_qrCode; }
    // Pays later at the counter: the order is paid here and completes at once.
    QCoro::Task<> payLater();

private:
    CartState &m_cart;
    CartContext &m_context;
    CartTransactions &m_transactions;
    TerminalPayment m_terminal;
    QrCodePayment m_qrCode;
};
