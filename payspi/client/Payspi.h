#pragma once

#include "PayspiPlatform.h"

#include "capi/EmbedderApi.h"

#include <QCoroTask>

#include <functional>
#include <memory>

namespace payspi {

// Every card-terminal call of the app goes through here, to the one active transport. Operations
// that "start" return at once (an error raised by the call itself still reaches the caller; a later
// failure is only logged); those that "wait" return the transport's task.
class Payspi {
public:
    using TransportFactory = std::function<std::unique_ptr<PayspiPlatform>(const QString &type)>;

    // The app-side messenger that SpiMethodChannel transports use. Set once by the runner.
    static void setMessenger(VxMessenger *messenger);
    // Makes the "THUMBZUP" and "ANZ" transports, which live elsewhere; returning null falls back
    // to a SpiMethodChannel.
    static void setTransportFactory(TransportFactory factory);
    // Drops the transport (before the messenger's host goes).
    static void reset();
    // The active transport, made at first use as a SpiMethodChannel.
    static PayspiPlatform &transport();

    static void init(const std::optional<QString> &eftposAddress, const std::optional<QString> &posId,
                     const QString &type, PayspiInitOptions options = {});
    static void start();
    static void pair();
    static void unpair();
    static void dispose();
    static void setPosId(const QString &posId);
    static void setSerialNumber(const QString &serialNumber);
    static void setEftposAddress(const QString &address);
    static void setSignatureFlowOnEftpos(bool value);
    static void setPromptForCustomerCopyOnEftpos(bool value);
    static void setAppKey(const QString &appKey);
    static void setMerchantId(const QString &merchantId);
    static void setUsername(const QString &username);
    static void setSecrets(const QVariantMap &secrets);
    static void setTenantCode(const QString &tenantCode);
    static QCoro::Task<QList<Tenant>> getTenantsList(const QString &apiKey);
    static void pairingConfirmCode();
    static void pairingCancel();
    static void ackFlowEndedAndBackToIdle();
    static void initiatePurchaseTx(const QString &posRefId, int purchaseAmount);
    static void acceptSignature(bool accepted);
    static void cancelTransaction();
    static void handleMethodCall(PayspiMethodCallHandler handler);
    static PayspiPlatform *eventStream() { return &transport(); }
    static QCoro::Task<QString> getTerminalStatus();
    static QCoro::Task<> timApiConnect();
    static QCoro::Task<> timApiLogin();
    static QCoro::Task<> timApiActivate();
    static QCoro::Task<> timApiDeactivate();
    static QCoro::Task<> timApiLogout();
    static QCoro::Task<> timApiDisconnect();
    static QCoro::Task<> timApiCharge(int amount);
    static QCoro::Task<> timApiCancel();
};

} // namespace payspi
