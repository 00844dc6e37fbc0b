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
};

// Creates Pyng payment intents directly with the wallet, without the backend. Failures come back
// as a response with `success` false and an error text, never as a thrown error.
class PyngDirectService {
public:
    virtual ~PyngDirectService() = default;
    virtual QCoro::Task<PyngCreateIntentResponse> createPaymentIntent(qint64 amount, PyngStoreConfig config,
                                                                      QString orderReference) = 0;
};
