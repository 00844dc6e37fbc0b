/*
 * Runs two checks and publishes their results through changed. Both start as Checking; the station
 * check is settled at once from the link's flag, while the cloud check awaits a bounded GET of the
 * backend address.
 */
#include "ConnectionStatusState.h"

#include "service/BoundedReply.h"
#include "service/socket/SocketClientService.h"
#include "states/AppRoot.h"
#include "states/AppState.h"
#include "utils/Constants.h"
#include "utils/Task.h"

#include <QNetworkRequest>

ConnectionStatusState::ConnectionStatusState(QObject *parent)
    : QObject(parent) {}

void ConnectionStatusState::setPeers(AppState *appState, SocketClientService *socket, QString backendAddress,
                                     std::chrono::milliseconds timeout) {
    m_appState = appState;
    m_socket = socket;
    m_backend = std::move(backendAddress);
    m_timeout = timeout;
    m_hasPeers = true;
}

// Peers already set win over the root's. Unset Constants give an empty backend address, for which
// _checkCloud() reports Offline without a request.
void ConnectionStatusState::usePeersOfRoot() {
    AppRoot *root = AppRoot::current();
    if (m_hasPeers || !root)
        return;
    setPeers(root->appState(), &root->socketClient(), Constants::isSet() ? Constants::apiUri() : QString());
}

QString ConnectionStatusState::stationHost() const {
    return m_socket ? m_socket->host() : QString();
}

void ConnectionStatusState::runChecks() {
    detach(_runChecks(), "connection checks");
}

QCoro::Task<> ConnectionStatusState::_runChecks() {
    usePeersOfRoot();
    m_local = CheckState::Checking;
    m_cloud = CheckState::Checking;
    emit changed();
    _checkLocal();
    co_await _checkCloud();
}

// A live link counts only in local mode; with isLocalMode off the result is Offline even when the
// socket is connected.
void ConnectionStatusState::_checkLocal() {
    const bool local = m_appState && m_appState->setting().isLocalMode;
    m_local = local && m_socket && m_socket->isConnected() ? CheckState::Connected : CheckState::Offline;
    emit changed();
}

QCoro::Task<> ConnectionStatusState::_checkCloud() {
    QPointer<ConnectionStatusState> self(this);
    CheckState result = CheckState::Offline;
    if (!m_backend.isEmpty()) {
        ReplyPtr reply(m_network.get(QNetworkRequest(QUrl(m_backend))));
        try {
            const ReplyEnd end = co_await awaitBounded(reply.get(), m_timeout, 1024 * 1024);
            if (!self)
                co_return;
            // Any answer at all, whatever its status, means the backend is reachable.
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // Without an HTTP response the attribute is unset and toInt() gives 0, so a refused
            // connection stays Offline, while a 503 gives Connected. An exception also leaves
            // Offline.
            if (end != ReplyEnd::TimedOut && status > 0)
                result = CheckState::Connected;
        } catch (const std::exception &) {
        }
    }
    if (!self)
        co_return;
    m_cloud = result;
    emit changed();
}
