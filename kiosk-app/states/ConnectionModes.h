#pragma once

#include <QCoroTask>
#include <QString>

class AppState;

// How the kiosk reaches its orders' peers: the cloud backend, or the shop's station with the
// offline sync schedule behind it.
class ConnectionModes {
public:
    explicit ConnectionModes(AppState &app)
        : m_app(app) {}

    // See the AppState operations of the same names.
    void setSocketModeActive(bool flag);
    QCoro::Task<> setPosSocketIp(QString text);
    [[nodiscard]] QString getPosSocketIp() const;
    QCoro::Task<> setLocalConnectionMode();
    QCoro::Task<> setCloudConnectionMode();
    void startDataSync();
    void stopDataSync();

private:
    AppState &m_app;
};
