#pragma once

#include "PayspiPlatform.h"

#include "wrapper/BinaryMessenger.h"
#include "wrapper/MethodChannel.h"

#include <QCoroTask>

#include <memory>

namespace payspi {

// The transport to Termbridge over the method channel "payspi". Every call waits for the native
// reply; an error or "not implemented" reply fails it. The native side's events come back on the
// same channel to the handler given to handleMethodCall. Must go before the host of its messenger.
class SpiMethodChannel : public PayspiPlatform {
    Q_OBJECT
public:
    explicit SpiMethodChannel(VxMessenger *messenger, QObject *parent = nullptr);
    ~SpiMethodChannel() override;

    QCoro::Task<> init(const std::optional<QString> &eftposAddress, const std::optional<QString> &posId,
                       const PayspiInitOptions &options) override;
    QCoro::Task<> start() override;
    QCoro::Task<> pair() override;
    QCoro::Task<> unpair() override;
    QCoro::Task<> dispose() override;
    QCoro::Task<> setPosId(const QString &posId) override;
    QCoro::Task<> setSerialNumber(const QString &serialNumber) override;
    QCoro::Task<> setEftposAddress(const QString &address) override;
    QCoro::Task<> setSignatureFlowOnEftpos(bool value) override;
    QCoro::Task<> setPromptForCustomerCopyOnEftpos(bool value) override;
    void setAppKey(const QString &) override {}
    void setMerchantId(const QString &) override {}
    void setUsername(const QString &) override {}
    void setSecrets(const QVariantMap &) override {}
    QCoro::Task<> setTenantCode(const QString &tenantCode) override;
    QCoro::Task<QList<Tenant>> getTenantsList(const QString &apiKey) override;
    QCoro::Task<> pairingConfirmCode() override;
    QCoro::Task<> pairingCancel() override;
    QCoro::Task<> ackFlowEndedAndBackToIdle() override;
    QCoro::Task<> initiatePurchaseTx(const QString &posRefId, int purchaseAmount, int tipAmount,
                                     int cashoutAmount, bool promptForCashout) override;
    QCoro::Task<> acceptSignature(bool accepted) override;
    QCoro::Task<> cancelTransaction() override;
    void handleMethodCall(PayspiMethodCallHandler handler) override;

    // One call with its reply's value; throws PayspiCallError or PayspiNotImplemented.
    QCoro::Task<embedder::EncodableValue> invoke(std::string method, embedder::EncodableValue arguments = {});

private:
    QCoro::Task<> call(std::string method, embedder::EncodableValue arguments = {});

    std::unique_ptr<embedder::BinaryMessenger> m_messenger;
    std::unique_ptr<embedder::MethodChannel> m_channel;
};

} // namespace payspi
