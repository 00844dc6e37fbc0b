#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

class AppState;
class Preferences;
class SecretStore;
class SocketClientService;
class UiServices;

// The staff settings page: the connection chip, the entries' labels and actions, close-down, the
// orderly exit and the logout.
class SettingPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The connection chip.
    Q_PROPERTY(ConnectionStatus status READ status NOTIFY changed)
    /// "<setTable> - <code>" or "<setTable> - None".
    Q_PROPERTY(QString tableLabel READ tableLabel NOTIFY changed)
    /// "<menuView> - GRID" or "... - LIST".
    Q_PROPERTY(QString menuViewLabel READ menuViewLabel NOTIFY changed)
    /// The store is closed for ordering.
    Q_PROPERTY(bool closeDown READ closeDown NOTIFY changed)
public:
    enum class ConnectionStatus { LocalConnected, CloudConnected, Offline };
    Q_ENUM(ConnectionStatus)

    struct Peers {
        AppState *appState = nullptr;
        Preferences *preferences = nullptr;
        SecretStore *secrets = nullptr;
        UiServices *ui = nullptr;
        SocketClientService *socket = nullptr;
        std::function<void(int)> exit; // ends the event loop with that code
    };

    explicit SettingPageState(QObject *parent = nullptr);
    void setPeers(Peers peers);

    [[nodiscard]] static ConnectionStatus _resolveStatus(bool isLocalMode, bool stationConnected);
    [[nodiscard]] ConnectionStatus status() const;
    [[nodiscard]] QString tableLabel() const;
    [[nodiscard]] QString menuViewLabel() const;
    [[nodiscard]] bool closeDown() const;

    // One entry of the grid by its name ("refreshStoreData", "setTable", ..., "connectionStatus").
    Q_INVOKABLE void open(const QString &entry);
    // A plain tap on the close-down button only explains.
    Q_INVOKABLE void closeDownTapped();
    Q_INVOKABLE void _closeDown();
    Q_INVOKABLE void _exitApp();
    Q_INVOKABLE void logOut();
    QCoro::Task<> _handleLogOut();

signals:
    void changed();

private:
    void usePeersOfRoot();
    QCoro::Task<> refreshStoreData();

    Peers m_peers;
    bool m_wired = false;
};
