#pragma once

#include <QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;
class UiServices;
class Preferences;

// The result of one ANZ purchase.
struct ANZTransactionData {
    std::optional<qint64> surchargeAmount;
    std::optional<qint64> surchargeExponent;
    std::optional<QList<QMap<QString, QString>>> receipts;
    std::optional<QString> errorMessage;

    // Reads a "transactionCompleted" event; throws std::runtime_error on a wrong type.
    static ANZTransactionData fromMap(const QVariantMap &map);
    static ANZTransactionData error(const QString &message);
    // "1.50" for 150 at exponent 2; absent without both values.
    [[nodiscard]] std::optional<QString> formattedSurcharge() const;
};

// What the ANZ state needs from outside; every member may be empty in tests.
struct AnzStateDeps {
    Preferences *preferences = nullptr;
    UiServices *ui = nullptr;
    // Whether the store accepts ANZ ("AVAILABLE").
    std::function<bool()> acceptsAnz;
    // The scale of the clock that times each pairing step (tests shrink the 60 s limit with it).
    double timeScale = 1.0;
};

// The ANZ terminal through the TIM API plugin: the connect, login and activate chain with a limit
// per step, the purchase, the unpair chain and the plugin's events, errors classified into
// communication, busy and purchase failures.
class AnzState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(ANZConnectionStatus connectionStatus READ connectionStatus NOTIFY changed)
    Q_PROPERTY(ANZPairingFlowStatus pairingFlowStatus READ pairingFlowStatus NOTIFY changed)
    Q_PROPERTY(ANZTransactionStatus transactionStatus READ transactionStatus NOTIFY changed)
    Q_PROPERTY(ANZUnpairStatus unpairStatus READ unpairStatus NOTIFY changed)
    /// The error text of the last purchase, "" when none.
    Q_PROPERTY(QString transactionMessage READ transactionMessage NOTIFY changed)
    Q_PROPERTY(bool hasCommunicationError READ hasCommunicationError NOTIFY changed)
    Q_PROPERTY(QString ipAddress READ ipAddressText NOTIFY changed)
    /// The value names of the four statuses ("activated", "loggedIn", ...), for the views.
    Q_PROPERTY(QString pairingName READ pairingName NOTIFY changed)
    Q_PROPERTY(QString connectionName READ connectionName NOTIFY changed)
    Q_PROPERTY(QString transactionName READ transactionName NOTIFY changed)
    Q_PROPERTY(QString unpairName READ unpairName NOTIFY changed)
    /// The display texts and colours of the pairing and connection statuses.
    Q_PROPERTY(QString pairingText READ pairingText NOTIFY changed)
    Q_PROPERTY(QString pairingColor READ pairingColor NOTIFY changed)
    Q_PROPERTY(QString connectionText READ connectionText NOTIFY changed)
    Q_PROPERTY(QString connectionColor READ connectionColor NOTIFY changed)
public:
    enum class ANZConnectionStatus { disconnected, loggedIn, loggedOut };
    Q_ENUM(ANZConnectionStatus)
    enum class ANZPairingFlowStatus {
        idle,
        connected,
        loggedIn,
        activated,
        connecting,
        loggingIn,
        activating,
        failed
    };
    Q_ENUM(ANZPairingFlowStatus)
    enum class ANZTransactionStatus { idle, processing, completed, failed };
    Q_ENUM(ANZTransactionStatus)
    enum class ANZUnpairStatus { idle, disposed, failed };
    Q_ENUM(ANZUnpairStatus)

    explicit AnzState(AnzStateDeps deps, QObject *parent = nullptr);
    ~AnzState() override;
    // The root's instance for QML; it stays owned by the root.
    static AnzState *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] ANZConnectionStatus connectionStatus() const { return m_connectionStatus; }
    void setConnectionStatus(ANZConnectionStatus status) { _updateConnectionStatus(status); }
    [[nodiscard]] ANZPairingFlowStatus pairingFlowStatus() const { return m_pairingFlowStatus; }
    [[nodiscard]] ANZTransactionStatus transactionStatus() const { return m_transactionStatus; }
    [[nodiscard]] ANZUnpairStatus unpairStatus() const { return m_unpairStatus; }
    [[nodiscard]] const std::optional<ANZTransactionData> &transactionData() const {
        return m_transactionData;
    }
    [[nodiscard]] QString transactionMessage() const;
    [[nodiscard]] bool hasCommunicationError() const { return m_hasCommunicationError; }
    [[nodiscard]] const std::optional<QString> &ipAddress() const { return m_ipAddress; }
    [[nodiscard]] QString ipAddressText() const { return m_ipAddress.value_or(QString()); }
    [[nodiscard]] QString posId() const { return m_posId; }
    [[nodiscard]] QString pairingName() const;
    [[nodiscard]] QString connectionName() const;
    [[nodiscard]] QString transactionName() const;
    [[nodiscard]] QString unpairName() const;
    [[nodiscard]] QString pairingText() const {
        return getStatusText(QVariant::fromValue(m_pairingFlowStatus));
    }
    [[nodiscard]] QString pairingColor() const {
        return getStatusColor(QVariant::fromValue(m_pairingFlowStatus));
    }
    [[nodiscard]] QString connectionText() const {
        return getStatusText(QVariant::fromValue(m_connectionStatus));
    }
    [[nodiscard]] QString connectionColor() const {
        return getStatusColor(QVariant::fromValue(m_connectionStatus));
    }

    // Selects the ANZ transport and sends its init, when the store accepts ANZ.
    virtual QCoro::Task<> initTerminal(UiServices *ui);
    Q_INVOKABLE void loadAnzConfigFromPrefs();
    Q_INVOKABLE void saveAnzConfig();
    Q_INVOKABLE void updateAnzEftPosAddress(const QString &text);
    // The start-up auto-pair, at most once per run.
    virtual QCoro::Task<> checkAndAutoPairWithUI(UiServices *ui);
    QCoro::Task<> autoPairWithUIOnStartup(UiServices *ui);
    QCoro::Task<> startConnection();
    QCoro::Task<> startLogin();
    QCoro::Task<> startActivation();
    QCoro::Task<> startDeactivate();
    // Starts a charge of `amount` cents when logged in; otherwise marks the purchase failed.
    // Never fails towards the caller.
    virtual QCoro::Task<> startTransaction(double amount);
    QCoro::Task<> cancelTransaction();

    Q_INVOKABLE static QString getStatusText(const QVariant &value);
    Q_INVOKABLE static QString getStatusColor(const QVariant &value);

    // One event of the plugin's stream.
    void handleTimEvent(const QVariantMap &event);

signals:
    void changed();

protected:
    // For stand-ins without a terminal. Not public: QML would build its own instance with it.
    explicit AnzState(QObject *parent = nullptr);
    void setTransaction(ANZTransactionStatus status, QString message = {});

private:
    void loadSettings();
    void _subscribeTimEvents();
    void _handleConnectCompleted(const QVariantMap &map);
    void _handleLoginCompleted(const QVariantMap &map);
    void _handleActivateCompleted(const QVariantMap &map);
    void _handleTerminalStatusChanged(const QVariantMap &map);
    void _handleTransactionCompleted(const QVariantMap &map);
    void _handleDisposed(const QVariantMap &map);
    void _handleError(const QVariantMap &map);
    void _resetStatusForCommunicationError(const QString &message);
    void _resetTransactionState();
    QCoro::Task<> _requestCurrentTerminalStatus();
    void _updateStatusFromTerminalResponse(const QString &text);
    void _updateConnectionStatus(ANZConnectionStatus status);
    void _updatePairingFlowStatus(ANZPairingFlowStatus status);
    void _updateUnpairStatus(ANZUnpairStatus status);
    void _handlePairingStepTimeout(ANZPairingFlowStatus status);
    QCoro::Task<> runStep(ANZPairingFlowStatus step);
    void toast(const QString &text);

    AnzStateDeps m_deps;
    ANZConnectionStatus m_connectionStatus = ANZConnectionStatus::disconnected;
    ANZPairingFlowStatus m_pairingFlowStatus = ANZPairingFlowStatus::idle;
    ANZTransactionStatus m_transactionStatus = ANZTransactionStatus::idle;
    ANZUnpairStatus m_unpairStatus = ANZUnpairStatus::idle;
    std::optional<ANZTransactionData> m_transactionData;
    bool m_hasCommunicationError = false;
    bool m_autoPairChecked = false;
    QPointer<QObject> m_subscribedTo;
    QMetaObject::Connection m_eventSubscription;
    QTimer m_stepTimer;
    std::optional<QString> m_ipAddress;
    QString m_posId = QStringLiteral("12345678");
};
