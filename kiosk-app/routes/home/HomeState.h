#pragma once

#include "models/OrderEnums.h"
#include "models/SettingEnums.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AppState;
class ConnectivityProbe;
class FirestoreServer;
class Preferences;
class SecretStore;
class SocketClientService;
class UiServices;

// The idle screen's state: the run-time start-up (token check, order options, store profile and
// what follows it, USB printers, scanning options, offline sync), the connectivity probe and its
// no-network dialog, which content shows, and the staff entries.
class HomeState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// Which of the screen's contents shows.
    Q_PROPERTY(Content content READ content NOTIFY changed)
    /// The store's logo address, empty when it has none.
    Q_PROPERTY(QString logoUrl READ logoUrl NOTIFY changed)
    /// The store's name, shown in place of a missing logo.
    Q_PROPERTY(QString storeName READ storeName NOTIFY changed)
    /// The eligible advertisements' image addresses, in order.
    Q_PROPERTY(QStringList adSources READ adSources NOTIFY changed)
    /// The no-network dialog is up.
    Q_PROPERTY(bool noNetwork READ noNetwork NOTIFY changed)
    /// "ZH_CN" or "EN_US".
    Q_PROPERTY(QString languageCode READ languageCode NOTIFY changed)
public:
    enum class Content { Loading, Closed, BothTypes, StartButton, NoTable };
    Q_ENUM(Content)

    static inline const QString kNoNetworkDialog = QStringLiteral("NoNetworkDialog");
    static inline const QString kLastCheckTime = QStringLiteral("lastCheckTime");
    static inline const QString kCheckToken = QStringLiteral("checkToken");

    struct Timing {
        std::chrono::milliseconds probeInterval{2500};
        std::chrono::milliseconds profileRetry{10000};
        std::chrono::milliseconds terminalDelay{1000};
    };
    // What the screen works with; production takes them from the application root.
    struct Peers {
        AppState *appState = nullptr;
        Preferences *preferences = nullptr;
        SecretStore *secrets = nullptr;
        UiServices *ui = nullptr;
        SocketClientService *socket = nullptr; // null: no station link
        ConnectivityProbe *probe = nullptr;    // null: the screen makes its own
        std::function<QCoro::Task<>()> initUsbPrinters;
        std::function<void(OrderEnums::OrderType)> setCartOrderType;
        std::function<void()> initFirestore; // starts the cloud listener
        std::function<QCoro::Task<>()> initTerminal;
        std::function<QDateTime()> now;
        Timing timing;
    };

    explicit HomeState(QObject *parent = nullptr);
    ~HomeState() override;
    void setPeers(Peers peers);

    // initState: the start-up sequence, once.
    Q_INVOKABLE void start();

    [[nodiscard]] Content content() const;
    [[nodiscard]] QString logoUrl() const;
    [[nodiscard]] QString storeName() const;
    [[nodiscard]] QStringList adSources() const;
    [[nodiscard]] bool noNetwork() const { return m_noNetwork; }
    [[nodiscard]] QString languageCode() const;

    // Content rules: a-d on a loaded store, else the loading placeholder.
    [[nodiscard]] static Content contentFor(bool hasStore, bool closeDown, bool bothTypes, bool hasTable,
                                            SettingEnums::OrderTypeOption available);
    // Before 08:00 every start checks; after it the first start of the day; never at 08:00:00.
    [[nodiscard]] static bool shouldCheckToken(const QDateTime &now, std::optional<qint64> lastCheckMs);

    Q_INVOKABLE void orderEatIn();
    Q_INVOKABLE void orderTakeAway();
    Q_INVOKABLE void orderStart();
    Q_INVOKABLE void handleSetting();
    Q_INVOKABLE void handleAssignTable();
    Q_INVOKABLE void updateLanguage(const QString &languageCode);

    QCoro::Task<> checkTokenAndUpdateState();
    // One probe tick.
    QCoro::Task<> getConnections();
    [[nodiscard]] int profileLoadAttempts() const { return m_profileAttempts; }

signals:
    void changed();

private:
    void usePeersOfRoot();
    QCoro::Task<> loadStoreProfile();
    void afterStoreProfile();
    void _initSocket();
    void _listenToSocketConnection();
    void _listenToSocketMessages();
    QCoro::Task<> _initSpi();
    void _initSyncOrders();
    void showDialogBox();
    void _handleOrder(OrderEnums::OrderType type);
    QCoro::Task<> assignTableFlow();

    Peers m_peers;
    bool m_started = false;
    bool m_noNetwork = false;
    int m_profileAttempts = 0;
    QTimer m_probeTimer;
    QTimer m_retryTimer;
    std::unique_ptr<ConnectivityProbe> m_ownProbe;
    std::unique_ptr<FirestoreServer> m_firestore;
    QList<QMetaObject::Connection> m_socketSubscriptions;
};
