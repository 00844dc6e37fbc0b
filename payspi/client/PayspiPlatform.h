#pragma once

#include "PayspiErrors.h"
#include "Terminal.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace payspi {

// The named values of `init`; absent ones are not given.
struct PayspiInitOptions {
    std::optional<QString> apiKey;
    std::optional<QString> appKey;
    std::optional<QString> merchantId;
    std::optional<QVariantMap> secrets;
    std::optional<QString> serialNumber;
    std::optional<QString> tenantCode;
    std::optional<QString> username;
    bool enablePrinting = false;
    std::optional<int> port;
};

// The transport's events arrive as method calls (name and argument); the handler's value is the reply.
using PayspiMethodCallHandler = std::function<QVariant(const QString &method, const QVariant &argument)>;

// One card-terminal transport. Every operation that a transport does not override fails at once
// with PayspiNotImplemented; an override that returns a task may still fail later with its result.
class PayspiPlatform : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~PayspiPlatform() override = default;

    virtual QCoro::Task<> init(const std::optional<QString> &eftposAddress,
                               const std::optional<QString> &posId, const PayspiInitOptions &options);
    virtual QCoro::Task<> start();
    virtual QCoro::Task<> pair();
    virtual QCoro::Task<> unpair();
    virtual QCoro::Task<> dispose();
    virtual QCoro::Task<> setPosId(const QString &posId);
    virtual QCoro::Task<> setSerialNumber(const QString &serialNumber);
    virtual QCoro::Task<> setEftposAddress(const QString &address);
    virtual QCoro::Task<> setSignatureFlowOnEftpos(bool value);
    virtual QCoro::Task<> setPromptForCustomerCopyOnEftpos(bool value);
    virtual void setAppKey(const QString &appKey);
    virtual void setMerchantId(const QString &merchantId);
    virtual void setUsername(const QString &username);
    // The Thumbzup keys {"accessKey", "secretKey"}; other transports ignore them.
    virtual void setSecrets(const QVariantMap &secrets);
    virtual QCoro::Task<> setTenantCode(const QString &tenantCode);
    virtual QCoro::Task<QList<Tenant>> getTenantsList(const QString &apiKey);
    virtual QCoro::Task<> pairingConfirmCode();
    virtual QCoro::Task<> pairingCancel();
    virtual QCoro::Task<> ackFlowEndedAndBackToIdle();
    virtual QCoro::Task<> initiatePurchaseTx(const QString &posRefId, int purchaseAmount, int tipAmount,
                                             int cashoutAmount, bool promptForCashout);
    virtual QCoro::Task<> acceptSignature(bool accepted);
    virtual QCoro::Task<> cancelTransaction();
    virtual void handleMethodCall(PayspiMethodCallHandler handler);
    virtual QCoro::Task<QString> getTerminalStatus();
    virtual QCoro::Task<> timApiConnect();
    virtual QCoro::Task<> timApiLogin();
    virtual QCoro::Task<> timApiActivate();
    virtual QCoro::Task<> timApiDeactivate();
    virtual QCoro::Task<> timApiLogout();
    virtual QCoro::Task<> timApiDisconnect();
    virtual QCoro::Task<> timApiCharge(int amount);
    virtual QCoro::Task<> timApiCancel();

signals:
    // The transport's event stream; transports without one never emit.
    void event(const QVariantMap &event);
};

} // namespace payspi
