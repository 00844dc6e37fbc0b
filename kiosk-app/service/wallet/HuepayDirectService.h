#pragma once

#include "models/HuepayStoreConfig.h"

#include <QCoroTask>
#include <QString>

// The answer of a payment made directly with the HuePay gateway.
struct HuepayDirectResponse {
    bool success = false;
    QString payUrl;
    QString transactionId;
    QString error;
};

// Creates HuePay payments directly with the gateway, without the backend. Failures come back as
// a response with `success` false and an error text, never as a thrown error.
class HuepayDirectService {
public:
    virtual ~HuepayDirectService() = default;
    virtual QCoro::Task<HuepayDirectResponse> createPayment(qint64 amount, HuepayStoreConfig config,
                                                            QString requestId, QString productName,
                                                            QString transactionOrderId) = 0;
};
