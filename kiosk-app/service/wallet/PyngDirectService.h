#pragma once

#include "models/PyngStoreConfig.h"

#include <QCoroTask>
#include <QString>

// The answer of a payment intent made directly with Pyng.
struct PyngCreateIntentResponse {
    bool success = false;
    QString qrCode; // base64 image
    QString paymentIntentId;
    QString error;

    static PyngCreateIntentResponse succeeded(QString paymentIntentId, QString qrCode) {
        return {true, std::move(qrCode), std::move(paymentIntentId), {}};
    }
    static PyngCreateIntentResponse failed(QString message) { return {false, {}, {}, std::move(message)}; }
};

// What Pyng says of one intent. `ok` is false when the query got no valid answer.
struct PyngTransactionStatusResponse {
    bool ok = false;
    bool paid = false;
    // Pyng's status text as sent ("Settled", "Pending", ...).
    QString status;

    static PyngTransactionStatusResponse error() { return {}; }
    // "Declined" or "Expired": the intent will never be paid.
    [[nodiscard]] bool isFinalFailure() const {
        return ok && (status == QLatin1String("Declined") || status == QLatin1String("Expired"));
    }
};

// Creates Pyng payment intents directly with the wallet, without the backend, and asks for their
// status. Failures come back in the response, never as a thrown error.
class PyngDirectService {
public:
    virtual ~PyngDirectService() = default;
    virtual QCoro::Task<PyngCreateIntentResponse> createPaymentIntent(qint64 amount, PyngStoreConfig config,
                                                                      QString orderReference) = 0;
    virtual QCoro::Task<PyngTransactionStatusResponse> pullTransactionStatus(PyngStoreConfig config,
                                                                             QString paymentIntentId) = 0;
    // Sandbox only: asks the simulator to settle the intent; true when it did.
    virtual QCoro::Task<bool> simulateTransactionStatus(PyngStoreConfig config, QString paymentIntentId) = 0;
};
