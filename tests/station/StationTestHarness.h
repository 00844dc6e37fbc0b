#pragma once

#include "FakeStation.h"
#include "service/socket/SocketClientService.h"
#include "service/socket/SocketError.h"
#include "utils/Preferences.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QMutex>
#include <QSignalSpy>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <type_traits>

namespace stationtest {

using namespace std::chrono_literals;

// One second of the link's clock in test time: every production duration is scaled by it.
inline constexpr std::chrono::milliseconds kSecond = 60ms;

inline SocketClientConfig scaledConfig(quint16 port) {
    SocketClientConfig c;
    c.heartbeatInterval = 30 * kSecond;
    c.reconnectDelay = 8 * kSecond;
    c.connectTimeout = 5 * kSecond;
    c.identificationAckTimeout = 2 * kSecond;
    c.replyGrace = 2 * kSecond;
    c.retryPolicy.attemptTimeouts = {2 * kSecond, 5 * kSecond, 2 * kSecond};
    c.defaultPort = port;
    // A fixed start that moves one microsecond per reading, so every message id differs.
    auto now = std::make_shared<qint64>(1714540000123456);
    c.nowMicros = [now] {
        return (*now)++;
    };
    c.platform = {QStringLiteral("TestOS 1.0"), QStringLiteral("9.9.9"), QStringLiteral("77")};
    return c;
}

// The lines the link writes to its debug category while alive.
class StationLog {
public:
    StationLog();
    ~StationLog();
    StationLog(const StationLog &) = delete;
    StationLog &operator=(const StationLog &) = delete;
    [[nodiscard]] QStringList lines() const;
    [[nodiscard]] int count(const QString &fragment) const;
};

// How a task ended, kept in a shared block so a task that outlives its test writes nowhere bad.
template<typename T>
struct Outcome {
    bool done = false;
    std::optional<T> value;
    QString error;
    bool timeout = false;
    bool stateError = false;
    qint64 atMs = -1;
};

struct Nothing {};

template<typename T>
QCoro::Task<> capture(QCoro::Task<T> task,
                      std::shared_ptr<Outcome<std::conditional_t<std::is_void_v<T>, Nothing, T>>> out,
                      std::shared_ptr<QElapsedTimer> clock) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            out->value = Nothing{};
        } else {
            out->value = co_await std::move(task);
        }
    } catch (const SocketTimeoutError &e) {
        out->timeout = true;
        out->error = e.message();
    } catch (const SocketStateError &e) {
        out->stateError = true;
        out->error = e.message();
    } catch (const std::exception &e) {
        out->error = QString::fromUtf8(e.what());
    }
    out->atMs = clock->elapsed();
    out->done = true;
}

template<typename T>
auto start(QCoro::Task<T> task) {
    using V = std::conditional_t<std::is_void_v<T>, Nothing, T>;
    auto out = std::make_shared<Outcome<V>>();
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    capture<T>(std::move(task), out, clock);
    return out;
}

} // namespace stationtest
