#pragma once

#include "models/PyngStoreConfig.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class CartContext;
class CartState;
class CartTransactions;

// Pays by a QR code wallet: the backend makes the code; for Pyng outside production and for
// HuePay without a backend link the wallet's own service makes it instead.
class QrCodePayment {
public:
    QrCodePayment(CartState &cart, CartContext &context, CartTransactions &transactions)
        : m_cart(cart)
        , m_context(context)
        , m_transactions(transactions) {}

    // Ends when the QR code dialog closes.
    QCoro::Task<> pay();
    // The sandbox Pyng credential from the installation config, outside production only.
    static std::optional<PyngStoreConfig> _devSandboxPyngConfig();

private:
    QCoro::Task<QString> _ensurePyngFallbackTransactionRecord(QString orderUuid, QString transactionId);

    CartState &m_cart;
    CartContext &m_context;
    CartTransactions &m_transactions;
};
