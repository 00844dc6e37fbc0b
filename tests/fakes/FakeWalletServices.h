#pragma once

#include "service/wallet/HuepayDirectService.h"
#include "service/wallet/PyngDirectService.h"

#include <QList>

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
    PyngCreateIntentResponse response{
        true, QStringLiteral("iVBORw0KGgo="), QStringLiteral("pi_direct_1"), {}};
    QList<Call> calls;
};

class FakeHuepayDirectService : public HuepayDirectService {
public:
    struct Call {
        qint64 amount;
        QString requestId;
        QString productName;
        QString transactionOrderId;
    };
    QCoro::Task<HuepayDirectResponse> createPayment(qint64 amount, HuepayStoreConfig, QString requestId,
                                                    QString productName,
                                                    QString transactionOrderId) override {
        calls.append({amount, requestId, productName, transactionOrderId});
        co_return response;
    }
    HuepayDirectResponse response{
        true, QStringLiteral("https://pay.example.test/hp/1"), QStringLiteral("hp-tx-1"), {}};
    QList<Call> calls;
};
