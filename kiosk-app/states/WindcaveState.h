#pragma once

#include "models/Transaction.h"
#include "models/WindcaveMeta.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;
class Preferences;
class Services;
class UiServices;

// What the Windcave state reaches outside itself; every member may be empty in tests.
struct WindcaveStateDeps {
    Preferences *preferences = nullptr;
    UiServices *ui = nullptr;
    Services *services = nullptr;
    // The store's backend id.
    std::function<QString()> storeId;
    // The station ids of the store profile's Windcave configuration.
    std::function<QStringList()> stationIds;
    // Reloads the store profile.
    std::function<QCoro::Task<>()> reloadStore;
    // Prints a terminal receipt on the customer printers.
    std::function<QCoro::Task<>(QString)> printReceipt;
    // Wait between the handling of one poll result and the next poll.
    std::chrono::milliseconds pollDelay = std::chrono::seconds(3);
    // How long a payment runs before staff may end the wait.
    std::chrono::milliseconds staffExitAfter = std::chrono::seconds(180);
};

// Windcave card payments: the backend drives the station, the kiosk follows the backend's
// transaction record (one poll chain per transaction, 3 s after each handled result) and shows the
// station's display and buttons. Holds the chosen station and the paired mark, and after an
// interrupted payment shows the recovery notice once at the next start.
class WindcaveState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString stationId READ stationIdText NOTIFY changed)
    Q_PROPERTY(bool paired READ paired NOTIFY changed)
    Q_PROPERTY(bool finished READ finished NOTIFY changed)
    Q_PROPERTY(bool success READ success NOTIFY changed)
    Q_PROPERTY(bool hasMeta READ hasMeta NOTIFY changed)
    /// The station's display lines and button labels ("" when absent).
    Q_PROPERTY(QString displayLine1 READ displayLine1 NOTIFY changed)
    Q_PROPERTY(QString displayLine2 READ displayLine2 NOTIFY changed)
    Q_PROPERTY(QString button1 READ button1 NOTIFY changed)
    Q_PROPERTY(QString button2 READ button2 NOTIFY changed)
    /// "RT" of the meta's result: why the transaction failed.
    Q_PROPERTY(QString failureReason READ failureReason NOTIFY changed)
    /// A station button was pressed and no poll result has come since.
    Q_PROPERTY(bool buttonPending READ buttonPending NOTIFY changed)
    /// The payment has run long enough for staff to end the wait.
    Q_PROPERTY(bool staffExitOffered READ staffExitOffered NOTIFY changed)
public:
    static inline const QString kStationIdKey = QStringLiteral("windcaveStationId");
    static inline const QString kPairedKey = QStringLiteral("windcavePaired");
    static inline const QString kFinishedKey = QStringLiteral("windcaveFinished");
    static inline const QString kLastTransactionKey = QStringLiteral("windcaveLastTransaction");
    static inline const QString kRecoveryDialog = QStringLiteral("WindcaveTransactionRecoveryDialog");

    // No default constructor: QML must take the root's instance through create().
    explicit WindcaveState(WindcaveStateDeps deps, QObject *parent = nullptr);
    ~WindcaveState() override;
    // The root's instance for QML; it stays owned by the root.
    static WindcaveState *create(QQmlEngine *, QJSEngine *);

    // Test hooks: scaled waits, and where receipts go.
    void setTimings(std::chrono::milliseconds pollDelay, std::chrono::milliseconds staffExitAfter);
    void setReceiptPrinter(std::function<QCoro::Task<>(QString)> printReceipt);

    // Start-up set-up: station, paired mark, and the recovery notice after an interrupted payment.
    void init();

    [[nodiscard]] const std::optional<QString> &stationId() const { return m_stationId; }
    [[nodiscard]] QString stationIdText() const { return m_stationId.value_or(QString()); }
    // Sets and stores the station id.
    void setStationId(std::optional<QString> stationId);
    [[nodiscard]] bool paired() const { return m_paired; }
    void updatePaired(bool paired);
    [[nodiscard]] bool finished() const { return m_finished; }
    [[nodiscard]] bool success() const { return m_success; }
    [[nodiscard]] bool lastTransactionFinished() const { return m_finished; }

    [[nodiscard]] const std::optional<WindcaveMeta> &windcaveMeta() const { return m_windcaveMeta; }
    void setWindcaveMeta(std::optional<WindcaveMeta> meta);
    [[nodiscard]] const std::optional<Transaction> &transaction() const { return m_transaction; }
    [[nodiscard]] bool hasMeta() const { return m_windcaveMeta.has_value(); }
    [[nodiscard]] QString displayLine1() const;
    [[nodiscard]] QString displayLine2() const;
    [[nodiscard]] QString button1() const;
    [[nodiscard]] QString button2() const;
    [[nodiscard]] QString failureReason() const;
    [[nodiscard]] bool buttonPending() const { return m_buttonPending; }
    [[nodiscard]] bool staffExitOffered() const { return m_staffExitOffered; }

    // The station ids the store offers (a new empty list without a profile or configuration).
    Q_INVOKABLE QStringList getStationIdList() const;
    // True when the station id is empty or offered; otherwise unsets station and paired mark and
    // asks staff to reconfigure.
    bool checkStationIdInList();
    // Reloads the store profile; the first offered station becomes the id in memory only.
    QCoro::Task<QStringList> refreshStationIdList();

    // Marks the transaction unfinished and follows it on the backend until it ends.
    virtual void startTransaction(const QString &transactionId, UiServices *ui);
    // Holds the backend transaction being paid.
    virtual void setWindcaveTransaction(const Transaction &transaction);
    // One poll: false when there was no usable answer.
    QCoro::Task<bool> pollWindcaveTransaction(QString transactionId);
    // Handles the latest poll result; true while the transaction still runs.
    QCoro::Task<bool> processWindcaveTransactionResponse();
    // Forwards a press of the station button "B1" or "B2".
    Q_INVOKABLE void handleButton(const QString &buttonName);
    // Back to idle; the last transaction id stays stored.
    Q_INVOKABLE void clear();
    // Staff end a wait that gave no outcome: polling stops, the order and cart stay as they are.
    void endWaitByStaff();

    // The meta's receipt wrapped at its width, or none without one.
    [[nodiscard]] std::optional<QString> wrappedReceipt() const;
    // Prints the receipt of the running transaction unless it was printed already.
    QCoro::Task<> printReceiptOnce(QString wrapped);

    // The settings panel's actions (each toasts its outcome).
    Q_INVOKABLE void save(const QString &stationId);
    Q_INVOKABLE void pair(const QString &stationId);
    Q_INVOKABLE void unpair();
    // Reloads the stations; `stationIdsRefreshed` carries the list.
    Q_INVOKABLE void startRefreshStationIdList();
    // The station the panel starts on: the stored one when offered, else the first.
    Q_INVOKABLE QString preferredStation(const QStringList &stationIds) const;

signals:
    void changed();
    void stationIdsRefreshed(const QStringList &stationIds);

private:
    QCoro::Task<> pollChain(QString transactionId, quint64 generation);
    QCoro::Task<> pressButton(QString buttonName, QString transactionId, std::optional<QString> value);
    QCoro::Task<> refreshForPanel();
    void saveFinishedState(bool finished);
    [[nodiscard]] QString storeId() const;

    WindcaveStateDeps m_deps;
    std::optional<QString> m_stationId;
    bool m_paired = false;
    bool m_finished = true;
    bool m_success = false;
    std::optional<WindcaveMeta> m_windcaveMeta;
    std::optional<Transaction> m_transaction;
    bool m_buttonPending = false;
    bool m_staffExitOffered = false;
    // A new transaction, clear and the staff exit end the running poll chain.
    quint64 m_generation = 0;
    // The transaction whose receipt has been printed.
    QString m_receiptPrintedFor;
    QString m_runningTransactionId;
    QTimer m_staffExitTimer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
