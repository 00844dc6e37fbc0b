/*
 * Declares a payment-terminal client that holds one websocket and the state of one purchase at a
 * time. Callers configure it and start work through the public overrides, while the private half
 * splits into methods that send, handlers for what the socket reports, and callbacks for the
 * terminal's replies. A reply arrives long after its request has returned, so what the next step
 * needs is kept in fields: the phase, the ping flag, the purchase's reference and amount, and the
 * timers. Outcomes leave through the report methods and emitEvent.
 */
#pragma once

#include "PayspiPlatform.h"
#include "SpiEnums.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QWebSocket;

namespace payspi {

// Where and how long the Thumbzup terminal is reached; the defaults are production's.
struct ThumbzUpSettings {
    // The terminal's address is "<serial>.<terminalDomain>"; an installation setting.
    QString terminalDomain;
    quint16 port = 8080;
    // Extra trust anchors beside the system's; verification itself is never switched off.
    QList<QSslCertificate> caCertificates;
    std::chrono::milliseconds openTimeout{15000};
    std::chrono::milliseconds pingTimeout{10000};
    std::chrono::milliseconds authTimeout{30000};
    // The customer presents the card within this, or the sale ends as unknown.
    std::chrono::milliseconds saleTimeout{180000};
    // In bytes: 1024 * 1024 is 1,048,576, or 1 MiB.
    qint64 maxMessageSize = 1024 * 1024;
};

// The transport of the "THUMBZUP" provider: the terminal's JSON commands over a secure websocket,
// reported as the same events Termbridge sends. A purchase is an authentication, then the sale.
class ThumbzUpWebSocket : public PayspiPlatform {
    Q_OBJECT
public:
    using LogCallback = std::function<void(PbLogType type, const QString &text)>;

    explicit ThumbzUpWebSocket(ThumbzUpSettings settings, QObject *parent = nullptr);
    // Must be defined where QWebSocket is complete: here it is only forward-declared, and the
    // unique_ptr cannot delete an incomplete type.
    ~ThumbzUpWebSocket() override;

    void setLogCallback(LogCallback callback) { logCallback = std::move(callback); }
    // Writes to the payspi log category; payloads only at debug level.
    static void defaultLog(PbLogType type, const QString &text);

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
    void setAppKey(const QString &appKey) override;
    void setMerchantId(const QString &merchantId) override;
    void setUsername(const QString &username) override;
    void setSecrets(const QVariantMap &secrets) override;
    QCoro::Task<> setTenantCode(const QString &tenantCode) override;
    QCoro::Task<QList<Tenant>> getTenantsList(const QString &apiKey) override;
    QCoro::Task<> pairingConfirmCode() override;
    QCoro::Task<> pairingCancel() override;
    QCoro::Task<> ackFlowEndedAndBackToIdle() override;
    // If the body is a coroutine, its frame keeps only the reference to posRefId, so the caller's
    // string has to outlive any suspension or be copied first.
    QCoro::Task<> initiatePurchaseTx(const QString &posRefId, int purchaseAmount, int tipAmount,
                                     int cashoutAmount, bool promptForCashout) override;
    QCoro::Task<> acceptSignature(bool accepted) override;
    QCoro::Task<> cancelTransaction() override;
    void handleMethodCall(PayspiMethodCallHandler handler) override;

    [[nodiscard]] QString serialForTesting() const { return serial; }
    void setKeys(const QVariantMap &keys);

private:
    // Tells which reply a purchase is waiting for. A ping has its own flag, m_awaitingPing, so it
    // can be tracked without disturbing the phase.
    enum class Phase { idle, authenticating, selling };

    // Taken by value, so passing the serial field itself stays valid even if that field is changed
    // while connecting.
    void connectTo(QString serialText);
    void disconnectSocket();
    void pingDevice();
    void sendMessage(const QByteArray &json);
    void doRetailAuth();
    void doSale();
    void onOpened();
    void onError(const QString &text);
    void onClosed();
    void onMessage(const QString &text);
    void onWaitExpired();
    void _pingCallback(const QJsonObject &result);
    void _authCallback(const QJsonObject &payload);
    void _transactionCallback(const QJsonObject &payload, const QString &type);
    void reportStatus(PbStatus status);
    void reportPairing(const QString &message, bool finished, bool successful);
    void reportTxStarted();
    // The parameters posRefId and amountCents hide the fields of the same names inside the body.
    // As QVariants they can also be null, for a result that has no reference or amount.
    void reportTxResult(const QVariant &posRefId, const QString &type, const QVariant &amountCents,
                        const QString &success, const QString &key, const QVariant &value);
    void endPurchaseUnanswered(const QString &why);
    void emitEvent(SpiMethodCallEvents name, const QVariant &argument);
    void log(PbLogType type, const QString &text) const;
    void waitFor(std::chrono::milliseconds limit);

    ThumbzUpSettings m_settings;
    std::unique_ptr<QWebSocket> socket;
    bool m_opened = false;
    // Empty means that no reference is held, which is different from holding an empty string; the
    // same goes for an amount of 0 below.
    std::optional<QString> posRefId;
    std::optional<int> amountCents;
    Phase m_phase = Phase::idle;
    bool m_awaitingPing = false;
    QString merchantID;
    QString merchantUsername;
    QString applicationKey;
    QString secretKey;
    QString accessKey;
    QString serial;
    QString authenticationKey;
    LogCallback logCallback;
    PayspiMethodCallHandler methodCallHandler;
    // Both timers are declared after socket and so are destroyed before it: no wait can expire
    // while the socket itself is being torn down.
    QTimer m_wait;
    QTimer m_openWait;
};

} // namespace payspi
