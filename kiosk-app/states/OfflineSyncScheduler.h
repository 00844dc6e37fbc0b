#pragma once

#include "models/SettingEnums.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

class AppDatabase;
class Preferences;
class Services;

// Sends the offline sync queue to the backend on the schedule of the settings' sync mode: every 1,
// 10 or 360 minutes, or once a day at 04:00 or 21:00 local time. A pass sends the pending jobs one
// at a time in queue order; a tick that finds a pass still running skips its turn.
class OfflineSyncScheduler : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    // The store whose endpoints a pass uses; none while no store detail is loaded.
    using StoreIdSource = std::function<std::optional<QString>()>;

    OfflineSyncScheduler(Services &services, AppDatabase &database, Preferences &preferences,
                         StoreIdSource storeId, Clock clock = {},
                         std::chrono::milliseconds minute = std::chrono::minutes(1),
                         std::chrono::milliseconds settle = std::chrono::milliseconds(500),
                         QObject *parent = nullptr);

    // Starts the schedule of `mode` when offline mode is on; otherwise nothing.
    void startDataSync(bool offlineMode, DataSyncMode mode);
    // Cancels the timer; the next one-shot time is kept.
    void stopDataSync();
    void startDataSyncTimer(DataSyncMode mode);
    void syncDataAtTime(DataSyncMode mode);
    // Today at hour:00 local time when the current hour is earlier, else the next day's.
    [[nodiscard]] QDateTime _getNextTime(int hour) const;
    void setDataSyncTime(const QDateTime &time);

    // One pass over the pending jobs. Throws when no store is loaded or a request fails.
    QCoro::Task<> doSyncWork();
    // The order sync form as the backend's offline endpoint takes it.
    [[nodiscard]] static QByteArray transformOrderPayload(const QString &payload);

    [[nodiscard]] bool isScheduled() const { return m_timer.isActive(); }
    [[nodiscard]] bool isPeriodic() const { return !m_timer.isSingleShot(); }
    [[nodiscard]] std::chrono::milliseconds timerInterval() const { return m_timer.intervalAsDuration(); }
    [[nodiscard]] std::optional<QDateTime> nextSyncTime() const { return m_nextSyncTime; }
    [[nodiscard]] bool passRunning() const { return m_passRunning; }

signals:
    void changed();
    void passFinished();

private:
    void startPass();
    QCoro::Task<> runPass();

    Services &m_services;
    AppDatabase &m_database;
    Preferences &m_preferences;
    StoreIdSource m_storeId;
    Clock m_clock;
    std::chrono::milliseconds m_minute;
    std::chrono::milliseconds m_settle;
    QTimer m_timer;
    std::optional<QDateTime> m_nextSyncTime;
    std::optional<DataSyncMode> m_mode;
    bool m_passRunning = false;
};
