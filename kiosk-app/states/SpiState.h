#pragma once

#include "payspi/client/SpiEnums.h"
#include "payspi/client/Terminal.h"
#include "payspi/client/TransactionFlowState.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;
class UiServices;
class Preferences;
class SecretStore;
class AnzState;

// The installation's Thumbzup keys, handed to that terminal on init and save.
struct ThumbzupKeys {
    QString appKey;
    QString accessKey;
    QString secretKey;
};

// What the card-terminal state needs from outside; every member may be empty in tests.
struct SpiStateDeps {
    Preferences *preferences = nullptr;
    // The pairing secrets are kept here, never in the preference file.
    SecretStore *secrets = nullptr;
    ThumbzupKeys thumbzup;
    // Prints a terminal slip on the EFTPOS printers.
    std::function<QCoro::Task<>(QString receipt)> printReceipt;
    // The ANZ terminal, which `init` hands its start-up to.
    std::function<AnzState *()> anz;
    // The toast of a save.
    UiServices *ui = nullptr;
    // The API key handed to the terminal plugin.
    std::function<QString()> apiKey;
};

// The card terminal of the "MX51", "LINKLY" and "THUMBZUP" providers: settings, pairing, the
// running purchase and the events the transport reports. It also records which card provider is
// active. Everything reaches the terminal through the Payspi facade.
class SpiState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// Every status but UNPAIRED counts as ready for a purchase.
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    /// The link status by name: "UNPAIRED", "PAIRED_CONNECTING", "PAIRED_CONNECTED".
    Q_PROPERTY(QString statusName READ statusName NOTIFY changed)
    /// The string-table key of the mx51/Linkly status line ("PAIRED_DISCONNECTED" when unpaired with
    /// secrets).
    Q_PROPERTY(QString pairedStatusKey READ pairedStatusKey NOTIFY changed)
    /// Pairing secrets are present (the terminal counts as paired).
    Q_PROPERTY(bool hasSecrets READ hasSecrets NOTIFY changed)
    Q_PROPERTY(QString posId READ posId NOTIFY changed)
    Q_PROPERTY(QString serialNumber READ serialNumber NOTIFY changed)
    Q_PROPERTY(QString eftPosAddress READ eftPosAddress NOTIFY changed)
    /// The provider type, "" when none.
    Q_PROPERTY(QString type READ typeText NOTIFY changed)
    Q_PROPERTY(QString merchantId READ merchantIdText NOTIFY changed)
    Q_PROPERTY(QString username READ username NOTIFY changed)
    /// Which pairing-dialog section shows: "connecting", "progress", "checkPos", "checkEftpos", "end", "".
    Q_PROPERTY(QString pairingSection READ pairingSection NOTIFY changed)
    Q_PROPERTY(QString pairingMessage READ pairingMessage NOTIFY changed)
    Q_PROPERTY(QString confirmationCode READ confirmationCode NOTIFY changed)
    /// The tenants offered for mx51 as {code, name} maps; `hasTenantsList` is false until loaded.
    Q_PROPERTY(QVariantList tenantsList READ tenantsListVariant NOTIFY changed)
    Q_PROPERTY(bool hasTenantsList READ hasTenantsList NOTIFY changed)
    Q_PROPERTY(QString tenantCode READ tenantCode NOTIFY changed)
public:
    static inline const QString kSecretsKey = QStringLiteral("secrets");

    explicit SpiState(SpiStateDeps deps, QObject *parent = nullptr);
    ~SpiState() override;
    // The root's instance for QML; it stays owned by the root.
    static SpiState *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] payspi::SpiStatus status() const { return m_status; }
    void setStatus(payspi::SpiStatus status);
    [[nodiscard]] bool ready() const { return m_status != payspi::SpiStatus::UNPAIRED; }
    [[nodiscard]] QString statusName() const { return payspi::enumName(m_status); }
    [[nodiscard]] QString pairedStatusKey() const;
    [[nodiscard]] bool hasSecrets() const { return m_secrets.has_value(); }
    [[nodiscard]] const std::optional<payspi::Secrets> &secrets() const { return m_secrets; }
    [[nodiscard]] QString posId() const { return m_posId.value_or(QString()); }
    [[nodiscard]] QString serialNumber() const { return m_serialNumber.value_or(QString()); }
    [[nodiscard]] QString eftPosAddress() const { return m_eftPosAddress.value_or(QString()); }
    [[nodiscard]] const std::optional<QString> &type() const { return m_type; }
    [[nodiscard]] QString typeText() const { return m_type.value_or(QString()); }
    [[nodiscard]] QString merchantIdText() const { return m_merchantId.value_or(QString()); }
    [[nodiscard]] QString username() const { return m_username; }
    [[nodiscard]] const payspi::Terminal &terminal() const { return m_terminal; }
    [[nodiscard]] const std::optional<payspi::PairingFlowState> &pairingFlowState() const {
        return m_pairingFlowState;
    }
    [[nodiscard]] const std::optional<payspi::TransactionFlowState> &txFlowState() const {
        return m_txFlowState;
    }
    [[nodiscard]] QString pairingSection() const;
    [[nodiscard]] QString pairingMessage() const;
    [[nodiscard]] QString confirmationCode() const;
    [[nodiscard]] const std::optional<QList<payspi::Tenant>> &tenantsList() const { return m_tenantsList; }
    [[nodiscard]] QVariantList tenantsListVariant() const;
    [[nodiscard]] bool hasTenantsList() const { return m_tenantsList.has_value(); }
    [[nodiscard]] const std::optional<payspi::Tenant> &tenant() const { return m_tenant; }
    [[nodiscard]] QString tenantCode() const { return m_tenant ? m_tenant->code : QString(); }

    // The screen services of the purchase that runs: its receipts print and toast through them.
    [[nodiscard]] UiServices *element() const { return m_element; }
    void setElement(UiServices *element) { m_element = element; }

    // Loads the settings and sets up the transport of `type`, or of the stored type when none.
    QCoro::Task<> init(std::optional<QString> type = std::nullopt);
    // The home screen's start-up: nothing for "LINKLYCLOUD"; otherwise init, then for "ANZ" the
    // ANZ auto-pair, and a pair only for the providers that pair through Termbridge.
    QCoro::Task<> startUp(UiServices *ui);
    // Sends the settings to the transport and persists them; throws before any init.
    QCoro::Task<> save();
    QCoro::Task<> pair();
    QCoro::Task<> unpair();
    void terminalUnpair();
    void disposeSpi();
    void clearSerialNumber();
    void updateSpiType(std::optional<QString> type);
    Q_INVOKABLE void updateUsername(const QString &text);
    Q_INVOKABLE void updateMerchantId(const QString &text);
    // The address and serial the settings page edits; persisted by the next save.
    Q_INVOKABLE void setEftPosAddress(const QString &address);
    Q_INVOKABLE void setSerialNumber(const QString &serialNumber);
    void persistentStoreData();
    // Throws what the transport throws; the list stays as it was.
    QCoro::Task<> refreshTenantsList();
    Q_INVOKABLE void updateTenant(const QString &code);
    [[nodiscard]] std::optional<payspi::Tenant> getTenantFromCode(const QString &code) const;
    Q_INVOKABLE void cancelPair();
    Q_INVOKABLE void confirmPairingCode();

    // Asks the terminal for a purchase of `amount` cents under `posRefId`; completes once the
    // request has been handed to the transport. Events of other purchases are ignored from now on.
    virtual QCoro::Task<> initiatePurchaseTx(QString posRefId, qint64 amount);
    QCoro::Task<> retryTransaction(QString posRefId, qint64 amount);
    void resetTransaction();

    // Prints a terminal slip on the EFTPOS printers.
    QCoro::Task<> printReceipt(QString receipt);

    // Fire-and-forget forms for QML.
    Q_INVOKABLE void startSave();
    Q_INVOKABLE void startPair();
    Q_INVOKABLE void startUnpair();
    Q_INVOKABLE void startRefreshTenantsList();

    // The handler the transport's events go to; never throws.
    QVariant subscribeSpiEvents(const QString &method, const QVariant &argument);

    // "10.0" for 1000 cents, "12.5" for 1250: the shortest exact form with at least one decimal.
    [[nodiscard]] static QString dollarsText(qint64 cents);

signals:
    void changed();

protected:
    // For stand-ins without a terminal. Not public: QML would build its own instance with it
    // instead of asking create() for the root's.
    explicit SpiState(QObject *parent = nullptr);

private:
    void handleStatus(const QVariant &argument);
    void handlePairing(const QVariant &argument);
    void handleSecrets(const QVariant &argument);
    QCoro::Task<> handleTx(QVariant argument);
    [[nodiscard]] bool belongsToRunningPurchase(const payspi::TransactionFlowState &state) const;
    QCoro::Task<> startPurchase(QString line, QString posRefId, qint64 amount);
    [[nodiscard]] std::optional<QString> stored(const QString &key) const;
    void store(const QString &key, const QString &value);
    void removeStored(const QString &key);
    void storeSecrets();
    void removeSecrets();

    SpiStateDeps m_deps;
    payspi::SpiStatus m_status = payspi::SpiStatus::UNPAIRED;
    std::optional<QString> m_posId;
    std::optional<QString> m_serialNumber;
    std::optional<QString> m_eftPosAddress;
    std::optional<payspi::Secrets> m_secrets;
    std::optional<payspi::PairingFlowState> m_pairingFlowState;
    std::optional<payspi::TransactionFlowState> m_txFlowState;
    payspi::Terminal m_terminal{payspi::TerminalModel::VX690, true};
    std::optional<payspi::Tenant> m_tenant;
    std::optional<QList<payspi::Tenant>> m_tenantsList;
    std::optional<QString> m_type;
    std::optional<QString> m_merchantId;
    QString m_username = QStringLiteral("default");
    // The purchase whose events count; empty when none runs.
    QString m_runningPosRefId;
    // Its result has come; later events of it are dropped.
    bool m_runningFinished = false;
    UiServices *m_element = nullptr;
};
