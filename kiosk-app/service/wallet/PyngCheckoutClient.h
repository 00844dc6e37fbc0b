#pragma once

#include "PyngDirectService.h"
#include "WalletHttp.h"

#include <QNetworkAccessManager>

#include <chrono>

// Pyng's production and sandbox addresses (installation settings) and which one the checkout uses.
struct PyngAddresses {
    QString production;
    QString sandbox;
    bool useSandbox = false;

    static inline const QString kProductionKey = QStringLiteral("PYNG_BASE_URL");
    static inline const QString kSandboxKey = QStringLiteral("PYNG_SANDBOX_BASE_URL");
    // The sandbox serves the checkout when the environment is "dev".
    static PyngAddresses fromConstants();
    [[nodiscard]] const QString &checkout() const { return useSandbox ? sandbox : production; }
};

// The Pyng checkout over HTTP. A token is fetched for every call and never kept.
class PyngCheckoutClient : public PyngDirectService {
public:
    PyngCheckoutClient(QNetworkAccessManager &network, PyngAddresses addresses,
                       std::chrono::milliseconds timeout = std::chrono::seconds(15));

    QCoro::Task<PyngCreateIntentResponse> createPaymentIntent(qint64 amount, PyngStoreConfig config,
                                                              QString orderReference) override;
    QCoro::Task<PyngTransactionStatusResponse> pullTransactionStatus(PyngStoreConfig config,
                                                                     QString paymentIntentId) override;
    QCoro::Task<bool> simulateTransactionStatus(PyngStoreConfig config, QString paymentIntentId) override;

    static bool isFinalStatus(const QString &status);

private:
    QCoro::Task<QByteArray> authenticate(const PyngStoreConfig &config, const QString &base);
    [[nodiscard]] QString sitePath(const PyngStoreConfig &config) const;

    WalletHttp m_http;
    PyngAddresses m_addresses;
};
