#pragma once

#include "service/wallet/HuepayDirectService.h"
#include "service/wallet/PyngDirectService.h"

#include <QList>
#include <QStringList>

// Direct wallet services that answer what a test scripted and record every call.

class FakePyngDirectService : public PyngDirectService {
public:
    struct Call {
        qint64 amount;
        PyngStoreConfig config;
        QString orderReference;
    };
    QCoro::Task<PyngCreateIntentResponse> createPaymentIntent(qint64 amount, PyngStoreConfig config,
                                                              QString orderReference) override {
        calls.append({amount, config, orderReference});
        co_return response;
    }
    QCoro::Task<PyngTransactionStatusResponse> pullTransactionStatus(PyngStoreConfig,
                                                                     QString paymentIntentId) override {
        statusCalls.append(paymentIntentId);
        // The emptiness check comes first because takeFirst() needs a non-empty list. With one
        // scripted entry, the first poll gets that entry and the second gets "Pending".
        co_return statuses.isEmpty() ? PyngTransactionStatusResponse{true, false, QStringLiteral("Pending")}
                                     : statuses.takeFirst();
    }
    // Leaves statuses alone, so a test that wants the next poll to report a payment must script
    // that entry itself.
    QCoro::Task<bool> simulateTransactionStatus(PyngStoreConfig, QString paymentIntentId) override {
        simulateCalls.append(paymentIntentId);
        co_return simulateResult;
    }
    PyngCreateIntentResponse response{
        true, QStringLiteral("iVBORw0KGgo="), QStringLiteral("pi_direct_1"), {}};
    QList<Call> calls;
    // Status answers in order; "Pending" once they run out.
    QList<PyngTransactionStatusResponse> statuses;
    QStringList statusCalls;
    bool simulateResult = true;
    QStringList simulateCalls;
};

class FakeHuepayDirectService : public HuepayDirectService {
public:
    struct Call {
        qint64 amount;
        QString requestId;
        QString productName;
        QString transactionOrderId;
    };
    // The store config is unnamed and not logged, so calls cannot show which one was passed.
    QCoro::Task<HuepayDirectResponse> createPayment(qint64 amount, HuepayStoreConfig, QString requestId,
                                                    QString productName,
                                                    QString transactionOrderId) override {
        calls.append({amount, requestId, productName, transactionOrderId});
        co_return response;
    }
    QCoro::Task<HuepayPaymentStatusResponse>
    queryPaymentStatus(HuepayStoreConfig, QString huepayTransactionId, QString fallbackId) override {
        // Logs one id per query: the transaction id, or fallbackId when that is empty. A query
        // with "" and "order-7" logs "order-7".
        statusCalls.append(huepayTransactionId.isEmpty() ? fallbackId : huepayTransactionId);
        co_return statuses.isEmpty() ? HuepayPaymentStatusResponse{true, false, QStringLiteral("PENDING")}
                                     : statuses.takeFirst();
    }
    HuepayDirectResponse response{
        true, QStringLiteral("https://pay.example.test/hp/1"), QStringLiteral("hp-tx-1"), {}};
    QList<Call> calls;
    // Status answers in order; "PENDING" once they run out.
    QList<HuepayPaymentStatusResponse> statuses;
    QStringList statusCalls;
};
