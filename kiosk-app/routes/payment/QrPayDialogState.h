#pragma once

#include "models/HuepayStoreConfig.h"
#include "models/PyngStoreConfig.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class AppDatabase;
class HuepayDirectService;
class PyngDirectService;
class Services;
class UiServices;

// A QR wallet dialog's wait for the payment: one check per poll period, never two at once,
// through the wallet itself when the kiosk made the payment directly, else through the backend
// transaction. The payment is handed to the cart exactly once; an answer that comes after
// completion, after a final failure or after the dialog closed is dropped. A wallet that declines
// or lets the code expire ends the wait with a message.
class QrPayDialogState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    /// "generic", "huepay" or "pyng".
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY changed)
    /// The dialog's arguments (payload / payUrl / qrCode, transactionId, wallet config and ids).
    Q_PROPERTY(QVariantMap arguments READ arguments WRITE setArguments NOTIFY changed)
    /// The text the QR code encodes (generic payload or HuePay pay URL).
    Q_PROPERTY(QString qrText READ qrText NOTIFY changed)
    /// Pyng's base64 image without any data-URL prefix.
    Q_PROPERTY(QString imageBase64 READ imageBase64 NOTIFY changed)
    /// The amount of the cart's order in cents.
    Q_PROPERTY(double amount READ amountValue NOTIFY changed)
    Q_PROPERTY(bool directPolling READ directPolling NOTIFY changed)
    /// The development build polling Pyng itself offers the sandbox simulator.
    Q_PROPERTY(bool canSimulate READ canSimulate NOTIFY changed)
    Q_PROPERTY(bool done READ isDone NOTIFY changed)
public:
    // What the wait talks to; filled from the application root unless a test sets it first.
    struct Peers {
        Services *services = nullptr;
        AppDatabase *database = nullptr;
        HuepayDirectService *huepay = nullptr;
        PyngDirectService *pyng = nullptr;
        UiServices *ui = nullptr;
        std::function<QString()> storeId;
        std::function<qint64()> amount;
        // Completes the order of the transaction (the cart's QR hand-over).
        std::function<void(QString transactionId, bool forceOverrideAsPaid)> handOver;
        QString environment;
    };
    static constexpr int kPollMs = 5000;
    static constexpr int kSettleMs = 3000;

    explicit QrPayDialogState(QObject *parent = nullptr);
    ~QrPayDialogState() override;

    void setPeers(Peers peers);
    void setTimings(int pollMs, int settleMs);

    [[nodiscard]] QString kind() const { return m_kind; }
    void setKind(const QString &kind);
    [[nodiscard]] QVariantMap arguments() const { return m_arguments; }
    void setArguments(const QVariantMap &arguments);
    [[nodiscard]] QString qrText() const;
    [[nodiscard]] QString imageBase64() const;
    [[nodiscard]] qint64 amount() const;
    [[nodiscard]] double amountValue() const { return double(amount()); }
    [[nodiscard]] bool directPolling() const;
    [[nodiscard]] bool canSimulate() const;
    [[nodiscard]] bool isDone() const { return m_done; }
    [[nodiscard]] int checksStarted() const { return m_checksStarted; }

    // Starts the poll timer (the dialog calls it once it is shown).
    Q_INVOKABLE void start();
    // The customer closed the dialog: polling stops and no later answer is acted upon.
    Q_INVOKABLE void cancel();
    // Sandbox: settles the intent; toasts the outcome.
    Q_INVOKABLE void simulate();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void changed();
    // The dialog closes: paid, or the wallet gave up on the payment.
    void finished(bool paid);

private:
    void tick();
    QCoro::Task<> check();
    QCoro::Task<bool> backendPaid();
    QCoro::Task<> runSimulate();
    void complete(const std::optional<QString> &backendUuid);
    void giveUp();
    [[nodiscard]] QString transactionId() const;
    [[nodiscard]] std::optional<HuepayStoreConfig> huepayConfig() const;
    [[nodiscard]] std::optional<PyngStoreConfig> pyngConfig() const;

    Peers m_peers;
    bool m_peersSet = false;
    QString m_kind = QStringLiteral("generic");
    QVariantMap m_arguments;
    QTimer m_timer;
    int m_settleMs = kSettleMs;
    bool m_done = false;
    bool m_closed = false;
    bool m_checking = false;
    int m_checksStarted = 0;
    // Tells a running check that this object is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
