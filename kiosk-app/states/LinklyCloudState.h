#pragma once

#include "service/linkly/LinklyCloudAddresses.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;
class QNetworkAccessManager;
class UiServices;
class Preferences;
class SecretStore;
class LinklyCloudClient;
struct LinklyCloudReply;

// How long the purchase waits: for the transaction notification, between recovery polls, and for
// recovery as a whole. Tests shrink them.
struct LinklyCloudTiming {
    std::chrono::milliseconds callbackTimeout{180000};
    std::chrono::milliseconds recoveryLimit{180000};
    std::chrono::milliseconds pollInterval{2000};
    std::chrono::milliseconds maxPollDelay{32000};
    std::chrono::milliseconds requestTimeout{30000};
    // Divides every duration above (a test clock runs faster).
    int speedUp = 1;
};

// What the Linkly Cloud state needs from outside; every member may be empty (memory only, no
// service reachable).
struct LinklyCloudStateDeps {
    Preferences *preferences = nullptr;
    // The password and the pairing secret are kept here, never in the preference file.
    SecretStore *secrets = nullptr;
    // Toasts and the loading overlay outside a purchase (start-up, pairing).
    UiServices *ui = nullptr;
    LinklyCloudAddresses addresses;
    // The backend's base address and the store id: the notification address is built from them.
    std::function<QString()> apiUri;
    std::function<QString()> storeId;
    std::function<QDateTime()> now;
    LinklyCloudTiming timing;
};

// Card payments through Linkly Cloud: pairing with the PIN pad, access tokens, the purchase and its
// PIN-pad keys, the answers that come back as "LinklyPayment" notifications, and the recovery poll
// when no answer comes. Answers of a session other than the one waited on, and poll answers that
// arrive after recovery has ended, change nothing.
class LinklyCloudState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// "IDLE", "INITIATED", "PROCESSING", "ERROR_RECOVERY_POLLING", "COMPLETE_SUCCESS",
    /// "COMPLETE_FAIL", "FAILED" or "UNKNOWN".
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString sessionId READ sessionId NOTIFY changed)
    Q_PROPERTY(QString txnRef READ txnRef NOTIFY changed)
    /// A pairing secret is stored (false before initialisation).
    Q_PROPERTY(bool paired READ isPaired NOTIFY changed)
    Q_PROPERTY(bool initialised READ initialised NOTIFY changed)
    /// The PIN pad's display lines joined with line feeds.
    Q_PROPERTY(QString displayText READ displayText NOTIFY changed)
    Q_PROPERTY(QString receiptText READ receiptText NOTIFY changed)
    Q_PROPERTY(QString responseText READ responseText NOTIFY changed)
    Q_PROPERTY(bool cancelKeyFlag READ cancelKeyFlag NOTIFY changed)
    Q_PROPERTY(bool acceptYesKeyFlag READ acceptYesKeyFlag NOTIFY changed)
    Q_PROPERTY(bool declineNoKeyFlag READ declineNoKeyFlag NOTIFY changed)
    Q_PROPERTY(bool okKeyFlag READ okKeyFlag NOTIFY changed)
    Q_PROPERTY(bool authoriseKeyFlag READ authoriseKeyFlag NOTIFY changed)
    /// Display notifications since the keys were last reset.
    Q_PROPERTY(qint64 displayCounter READ displayCounter NOTIFY changed)
    Q_PROPERTY(QString username READ usernameText NOTIFY changed)
    /// Never shown: the pairing form only says whether one is stored.
    Q_PROPERTY(bool hasPassword READ hasPassword NOTIFY changed)
    Q_PROPERTY(QString pairCode READ pairCodeText NOTIFY changed)
public:
    static inline const QString kUsernameKey = QStringLiteral("linklycloud_username");
    static inline const QString kPasswordKey = QStringLiteral("linklycloud_password");
    static inline const QString kPairCodeKey = QStringLiteral("linklycloud_pair_code");
    static inline const QString kSecretKey = QStringLiteral("linklycloud_secret");
    static inline const QString kPosIdKey = QStringLiteral("linklycloud_pos_id");
    static inline const QString kSessionIdKey = QStringLiteral("linklycloud_session_id");
    static inline const QString kTransactionIdKey = QStringLiteral("linklycloud_transaction_id");
    static inline const QString kTxnRefKey = QStringLiteral("linklycloud_txn_ref");
    static inline const QString kTxnTypeKey = QStringLiteral("linklycloud_txn_type");
    static inline const QString kLastTxCompletedKey = QStringLiteral("linklycloud_last_tx_completed");

    explicit LinklyCloudState(LinklyCloudStateDeps deps, QObject *parent = nullptr);
    ~LinklyCloudState() override;
    // The root's instance for QML; it stays owned by the root.
    static LinklyCloudState *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] const QString &status() const { return m_status; }
    [[nodiscard]] QString sessionId() const { return m_sessionId.value_or(QString()); }
    [[nodiscard]] QString txnRef() const { return m_txnRef.value_or(QString()); }
    [[nodiscard]] const QString &transactionId() const { return m_transactionId; }
    [[nodiscard]] bool initialised() const { return m_initialised; }
    [[nodiscard]] virtual bool isPaired() const;
    [[nodiscard]] bool isTokenValid() const;
    [[nodiscard]] bool lastTransactionCompleted() const { return m_lastTxCompleted; }
    [[nodiscard]] const QString &displayText() const { return m_displayText; }
    [[nodiscard]] const QString &receiptText() const { return m_receiptText; }
    [[nodiscard]] const QString &responseText() const { return m_responseText; }
    [[nodiscard]] bool cancelKeyFlag() const { return m_cancelKey; }
    [[nodiscard]] bool acceptYesKeyFlag() const { return m_acceptYesKey; }
    [[nodiscard]] bool declineNoKeyFlag() const { return m_declineNoKey; }
    [[nodiscard]] bool okKeyFlag() const { return m_okKey; }
    [[nodiscard]] bool authoriseKeyFlag() const { return m_authoriseKey; }
    [[nodiscard]] qint64 displayCounter() const { return m_displayCounter; }
    [[nodiscard]] const std::optional<QString> &username() const { return m_username; }
    [[nodiscard]] const std::optional<QString> &password() const { return m_password; }
    [[nodiscard]] const std::optional<QString> &pairCode() const { return m_pairCode; }
    [[nodiscard]] QString usernameText() const { return m_username.value_or(QString()); }
    [[nodiscard]] bool hasPassword() const { return m_password && !m_password->isEmpty(); }
    [[nodiscard]] QString pairCodeText() const { return m_pairCode.value_or(QString()); }
    [[nodiscard]] const QString &posId() const { return m_posId; }
    [[nodiscard]] std::chrono::milliseconds recoveryDelay() const { return m_recoveryDelay; }
    [[nodiscard]] bool recovering() const { return m_recoveryLimit.isActive(); }

    // The screen services of the purchase that runs.
    [[nodiscard]] UiServices *element() const { return m_element; }
    void setElement(UiServices *element) { m_element = element; }

    // Runs once per run; a call while it runs waits for that run.
    virtual QCoro::Task<> initializeAsync();
    QCoro::Task<> setLinklyCloudCredentials(QString username, QString password, QString pairCode);
    QCoro::Task<> pairPinPad();
    QCoro::Task<> resetLinklyCloudCredentials();
    // True when a valid token is set on the client, asking for one when needed.
    QCoro::Task<bool> checkToken();
    QCoro::Task<bool> requestAuthToken();
    // Opens a new purchase: a new session id, transaction reference and type "P".
    virtual QCoro::Task<> preparePurchaseTxn();
    // Keeps and stores each given value; notifies.
    virtual void setLinklyCloudMeta(std::optional<QString> sessionId, std::optional<QString> transactionId,
                                    std::optional<QString> txnRef, std::optional<QString> txnType);
    // Sends the purchase of `amount` cents in the current session.
    virtual QCoro::Task<> purchase(qint64 amount, UiServices *ui);
    // One PIN-pad key ("0" to "3"); false when it could not be sent.
    QCoro::Task<bool> sendKey(UiServices *ui, QString key);
    // Applies one "LinklyPayment" body.
    QCoro::Task<> handleFirestoreCallback(std::optional<QString> body);
    void resetKeys();
    void resetCurrentTransaction();
    QCoro::Task<> clearCurrentTransactionMeta();
    QCoro::Task<> checkLastTransactionStatusStartup();

    // The session whose answers are taken, none when no purchase waits.
    [[nodiscard]] std::optional<QString> waitingSession() const { return m_sessionId; }

    // Fire-and-forget forms for QML.
    Q_INVOKABLE void startInitialize();

signals:
    void changed();

protected:
    // For stand-ins without a service. Not public: QML would build its own instance with it
    // instead of asking create() for the root's.
    explicit LinklyCloudState(QObject *parent = nullptr);
    void setStatus(QString status);

private:
    void _loadStoredData();
    void _initializePosId();
    void _saveSecret(const QString &secret);
    void _removeSecret();
    bool _handleSuccessfulPairing(const QByteArray &body);
    void _handleSuccessfulTokenResponse(const QByteArray &body);
    [[nodiscard]] QString _getNotificationUri() const;
    [[nodiscard]] QString _generateUniqueTxnRef() const;
    void _setLastTxStatus(bool completed);
    void _markLastTxCompleted();
    QCoro::Task<> _processTransaction(qint64 amount, UiServices *ui, QString sessionId, QString txnRef);
    void _handleTransactionResponse(int status, UiServices *ui);
    void _startCallbackTimeout();
    void _startErrorRecovery();
    void _onRecoveryLimit();
    void _pollTransactionStatus();
    QCoro::Task<> _checkTxStatus(quint64 run);
    void _schedulePoll(std::chrono::milliseconds delay);
    void _handleTxStatusCompletedResponse(const QJsonObject &answer);
    void _stopErrorRecovery();
    void _generateReceiptFromRecovery(const QJsonObject &result, const QString &status);
    void _handleDisplayCallback(const QJsonObject &response);
    void _handleReceiptCallback(const QJsonObject &response);
    void _handleTransactionCallback(const QJsonObject &response);

    [[nodiscard]] std::optional<QString> stored(const QString &key) const;
    void store(const QString &key, const QString &value);
    void removeStored(const QString &key);
    [[nodiscard]] std::optional<QString> storedSecret(const QString &key) const;
    void storeSecret(const QString &key, const QString &value);
    void removeSecretKey(const QString &key);
    void toast(UiServices *ui, const QString &text, int durationMs = 2000) const;
    [[nodiscard]] UiServices *screen(UiServices *ui) const;
    [[nodiscard]] QDateTime now() const;
    [[nodiscard]] std::chrono::milliseconds scaled(std::chrono::milliseconds d) const;

    LinklyCloudStateDeps m_deps;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<LinklyCloudClient> m_client;

    std::optional<QString> m_username;
    std::optional<QString> m_password;
    std::optional<QString> m_pairCode;
    std::optional<QString> m_secret;
    std::optional<QString> m_token;
    std::optional<QDateTime> m_tokenExpiry;
    std::optional<QString> m_txnRef;
    std::optional<QString> m_sessionId;
    QString m_transactionId;
    QString m_txnType;
    bool m_lastTxCompleted = true;
    QString m_displayText;
    bool m_cancelKey = false;
    bool m_acceptYesKey = false;
    bool m_declineNoKey = false;
    bool m_okKey = false;
    bool m_authoriseKey = false;
    qint64 m_displayCounter = 0;
    QString m_receiptText;
    QString m_responseText;
    QString m_status = QStringLiteral("IDLE");
    QString m_posId;
    UiServices *m_purchaseContext = nullptr;
    bool m_initialised = false;
    QTimer m_callbackTimeout;
    QTimer m_pollTimer;
    QTimer m_recoveryLimit;
    std::chrono::milliseconds m_recoveryDelay{2000};
    // The next poll follows a failed one: its start doubles the delay.
    bool m_pollAfterFailure = false;
    // Bumped whenever recovery starts or stops: a poll answer of an earlier run is dropped.
    quint64 m_recoveryRun = 0;
    // Bumped by every purchase attempt and reset: a late purchase answer is dropped.
    quint64 m_attempt = 0;
    UiServices *m_element = nullptr;
};
