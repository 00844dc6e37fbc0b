#pragma once

#include "PayspiPlatform.h"

#include "wrapper/BinaryMessenger.h"
#include "wrapper/MethodChannel.h"

#include <QCoroTask>

#include <functional>
#include <memory>

namespace payspi {

// The transport of the provider "ANZ": calls on the method channel "payspi_timapi" to the TIM API
// terminal plugin, each waiting for its reply, and the plugin's broadcast of event maps on the
// event channel "payspi_timapi_events", re-emitted as `event`. Operations the plugin has no call
// for fail or do nothing as the base class and the overrides below say. Must go before the host
// of its messenger.
class TimApiMethodChannel : public PayspiPlatform {
    Q_OBJECT
public:
    using Clock = std::function<qint64()>;
    static constexpr const char *kMethodChannel = "payspi_timapi";
    static constexpr const char *kEventChannel = "payspi_timapi_events";

    // `nowMs` gives the epoch milliseconds of a charge's reference.
    explicit TimApiMethodChannel(VxMessenger *messenger, Clock nowMs = {}, QObject *parent = nullptr);
    ~TimApiMethodChannel() override;

    QCoro::Task<> init(const std::optional<QString> &eftposAddress, const std::optional<QString> &posId,
                       const PayspiInitOptions &options) override;
    QCoro::Task<> start() override;
    QCoro::Task<> pair() override;
    QCoro::Task<> dispose() override;
    QCoro::Task<> setSignatureFlowOnEftpos(bool) override;
    QCoro::Task<> setPromptForCustomerCopyOnEftpos(bool) override;
    void setAppKey(const QString &) override {}
    void setMerchantId(const QString &) override {}
    void setUsername(const QString &) override {}
    void setSecrets(const QVariantMap &) override {}
    QCoro::Task<QList<Tenant>> getTenantsList(const QString &apiKey) override;
    QCoro::Task<> pairingConfirmCode() override;
    QCoro::Task<> pairingCancel() override;
    QCoro::Task<> initiatePurchaseTx(const QString &posRefId, int purchaseAmount, int tipAmount,
                                     int cashoutAmount, bool promptForCashout) override;
    QCoro::Task<> cancelTransaction() override;
    void handleMethodCall(PayspiMethodCallHandler handler) override;
    QCoro::Task<QString> getTerminalStatus() override;
    QCoro::Task<> timApiConnect() override;
    QCoro::Task<> timApiLogin() override;
    QCoro::Task<> timApiActivate() override;
    QCoro::Task<> timApiDeactivate() override;
    QCoro::Task<> timApiLogout() override;
    QCoro::Task<> timApiDisconnect() override;
    QCoro::Task<> timApiCharge(int amount) override;
    QCoro::Task<> timApiCancel() override;

private:
    QCoro::Task<> call(std::string method, embedder::EncodableValue arguments = {});
    void listen();
    void onEventMessage(const uint8_t *data, size_t size);

    std::unique_ptr<embedder::BinaryMessenger> m_messenger;
    std::unique_ptr<embedder::MethodChannel> m_channel;
    std::unique_ptr<embedder::MethodChannel> m_events;
    Clock m_nowMs;
};

} // namespace payspi
