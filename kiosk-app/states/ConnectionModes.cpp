/*
 * Switches the kiosk between local and cloud working by writing flags in AppState, whose members
 * hold all the state. Each mode change updates the setting, then stops the running sync, then
 * emits changed() and persists the setting. Local mode starts the sync again after the stop, while
 * cloud mode leaves it stopped and disconnects the socket.
 */
#include "ConnectionModes.h"

#include "AppState.h"
#include "OfflineSyncScheduler.h"
#include "service/socket/SocketClientService.h"
#include "utils/Preferences.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcAppState)

namespace {
const QString kPosSocketIpKey = QStringLiteral("posSocketIp");
} // namespace

void ConnectionModes::setSocketModeActive(bool flag) {
    if (flag == m_app.m_socketModeActive)
        return;
    m_app.m_socketModeActive = flag;
    emit m_app.changed();
}

QCoro::Task<> ConnectionModes::setPosSocketIp(QString text) {
    m_app.m_prefs.setString(kPosSocketIpKey, text.trimmed());
    emit m_app.changed();
    co_return;
}

QString ConnectionModes::getPosSocketIp() const {
    return m_app.m_prefs.getString(kPosSocketIpKey).value_or(QString());
}

// The setting must be filled in before the restart, since startDataSync() reads offlineMode and
// dataSyncMode from it at the moment of the call.
QCoro::Task<> ConnectionModes::setLocalConnectionMode() {
    Setting &s = m_app.mutableSetting();
    s.offlineMode = true;
    s.isLocalMode = true;
    s.dataSyncMode = DataSyncMode::ONE_MIN;
    m_app.stopDataSync();
    m_app.startDataSync();
    emit m_app.changed();
    m_app.persistSetting();
    co_return;
}

QCoro::Task<> ConnectionModes::setCloudConnectionMode() {
    Setting &s = m_app.mutableSetting();
    s.offlineMode = false;
    s.isLocalMode = false;
    m_app.m_socketModeActive = false;
    m_app.stopDataSync();
    if (m_app.m_socket)
        m_app.m_socket->disconnect();
    emit m_app.changed();
    m_app.persistSetting();
    co_return;
}

// With no scheduler nothing is started, and the warning appears only when offline mode asks for a
// schedule.
void ConnectionModes::startDataSync() {
    if (m_app.m_scheduler)
        m_app.m_scheduler->startDataSync(m_app.m_setting.offlineMode, m_app.m_setting.dataSyncMode);
    else if (m_app.m_setting.offlineMode)
        qCWarning(lcAppState) << "offline sync has no database; not scheduled";
}

void ConnectionModes::stopDataSync() {
    if (m_app.m_scheduler)
        m_app.m_scheduler->stopDataSync();
}
