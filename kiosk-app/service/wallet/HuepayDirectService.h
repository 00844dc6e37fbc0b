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

    static HuepayDirectResponse succeeded(QString transactionId, QString payUrl) {
        return {true, std::move(payUrl), std::move(transactionId), {}};
    }
    static HuepayDirectResponse failed(QString message) { return {false, {}, {}, std::move(message)}; }
};

// What the gateway says of one payment. `ok` is false when the query got no valid answer.
struct HuepayPaymentStatusResponse {
    bool ok = false;
    bool paid = false;
    // The status text, trimmed and upper-cased ("" when the answer had none).
    QString status;

    static HuepayPaymentStatusResponse error() { return {}; }
    // The gateway will never see this payment paid.
    [[nodiscard]] bool isFinalFailure() const {
        return ok && !paid && (status == QLatin1String("DECLINED") || status == QLatin1String("EXPIRED"));
    }
};

// Creates HuePay payments directly with the gateway, without the backend, and asks whether they
// were paid. Failures come back in the response, never as a thrown error.
class HuepayDirectService {
public:
    virtual ~HuepayDirectService() = default;
    virtual QCoro::Task<HuepayDirectResponse> createPayment(qint64 amount, HuepayStoreConfig config,
                                                            QString requestId, QString productName,
                                                            QString transactionOrderId) = 0;
    // Asks by the gateway's transaction id, or by `fallbackId` (the kiosk's) when that is empty.
    virtual QCoro::Task<HuepayPaymentStatusResponse>
    queryPaymentStatus(HuepayStoreConfig config, QString huepayTransactionId, QString fallbackId) = 0;
};
