#pragma once

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <chrono>

class AppState;
class SocketClientService;

// The two checks of the connection status dialog: the station link as it stands, and whether the
// backend address answers at all (any status) within 5 s.
class ConnectionStatusState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CheckState local READ local NOTIFY changed)
    Q_PROPERTY(CheckState cloud READ cloud NOTIFY changed)
    /// The station's host when one is stored, else empty.
    Q_PROPERTY(QString stationHost READ stationHost NOTIFY changed)
    /// The backend base address as configured.
    Q_PROPERTY(QString backendAddress READ backendAddress CONSTANT)
public:
    enum class CheckState { Idle, Checking, Connected, Offline };
    Q_ENUM(CheckState)
    static constexpr std::chrono::milliseconds kTimeout{5000};

    explicit ConnectionStatusState(QObject *parent = nullptr);
    // For tests: the peers and the time-out; production takes them from the root.
    void setPeers(AppState *appState, SocketClientService *socket, QString backendAddress,
                  std::chrono::milliseconds timeout = kTimeout);

    [[nodiscard]] CheckState local() const { return m_local; }
    [[nodiscard]] CheckState cloud() const { return m_cloud; }
    [[nodiscard]] QString stationHost() const;
    [[nodiscard]] QString backendAddress() const { return m_backend; }

    Q_INVOKABLE void runChecks();
    QCoro::Task<> _runChecks();

signals:
    void changed();

private:
    void usePeersOfRoot();
    void _checkLocal();
    QCoro::Task<> _checkCloud();

    QPointer<AppState> m_appState;
    QPointer<SocketClientService> m_socket;
    QString m_backend;
    std::chrono::milliseconds m_timeout = kTimeout;
    QNetworkAccessManager m_network;
    CheckState m_local = CheckState::Idle;
    CheckState m_cloud = CheckState::Idle;
    bool m_hasPeers = false;
};
