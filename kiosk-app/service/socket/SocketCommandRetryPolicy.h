#pragma once

#include <QList>

#include <chrono>

// How long each sending of a command waits for its acknowledgement; one sending per entry.
struct SocketCommandRetryPolicy {
    QList<std::chrono::milliseconds> attemptTimeouts{std::chrono::seconds(2), std::chrono::seconds(5),
                                                     std::chrono::seconds(2)};

    [[nodiscard]] qsizetype attempts() const { return attemptTimeouts.size(); }
    [[nodiscard]] std::chrono::milliseconds totalTimeout() const {
        std::chrono::milliseconds total{0};
        for (auto limit : attemptTimeouts)
            total += limit;
        return total;
    }
};
