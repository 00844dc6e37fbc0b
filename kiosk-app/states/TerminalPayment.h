#pragma once

#include "db/Value.h"
#include "models/OrderEnums.h"
#include "utils/json/OrderedJson.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>

class CartContext;
class CartState;
class CartTransactions;

// The card terminals the cart can pay on.
enum class TerminalKind { Spi, Anz, Windcave, LinklyCloud };

// What the pay skeleton works out about the money before the terminal starts.
struct TerminalCharge {
    qint64 amount = 0;       // what the terminal asks for
    Value<qint64> surcharge; // the row's surcharge column
    Value<qint64> tradeFee;  // the row's trade-fee column
};

// One card terminal as the pay skeleton drives it: each step is the provider's own, the order of
// the steps is the skeleton's.
class TerminalProvider {
public:
    virtual ~TerminalProvider() = default;

    // Finds the terminal and checks it can take a payment. When it cannot, the customer has been
    // told (toast or unavailable page) and the loading overlay is gone: answers false.
    virtual QCoro::Task<bool> ready() = 0;
    // The charge on the cart's total, before the backend has answered.
    virtual TerminalCharge charge(qint64 total) { return {total, {}, {}}; }
    // The backend's payment method name and the row's method.
    [[nodiscard]] virtual QString backendMethod() const = 0;
    [[nodiscard]] virtual PaymentMethod rowMethod() const = 0;
    // A terminal the backend follows itself: its transaction is posted even offline and the row
    // queues no sync job.
    [[nodiscard]] virtual bool followedByBackend() const { return false; }
    // Adds the card type and the terminal's own members to the transaction body.
    virtual void describe(OrderedJson &body) const = 0;
    // Reads the backend's reply (the id is already taken from it when it carries one).
    virtual void answered(const QJsonObject &, const QString &, TerminalCharge &) {}
    // Starts the payment on the terminal.
    virtual QCoro::Task<> start(QString transactionId, qint64 amount) = 0;
    [[nodiscard]] virtual QString dialog() const = 0;
    [[nodiscard]] virtual QVariantMap dialogArguments(const QString &transactionId,
                                                      const TerminalCharge &charge) const;
};

// The one shape of a card-terminal payment: find the terminal, check it is ready, work out the
// surcharge, post the transaction, store it, start the terminal, show the dialog.
class TerminalPayment {
public:
    TerminalPayment(CartState &cart, CartContext &context, CartTransactions &transactions)
        : m_cart(cart)
        , m_context(context)
        , m_transactions(transactions) {}

    // Ends when the terminal's dialog closes.
    QCoro::Task<> pay(TerminalKind kind);

private:
    CartState &m_cart;
    CartContext &m_context;
    CartTransactions &m_transactions;
};
