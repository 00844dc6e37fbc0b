#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

// Slows down PIN guessing without ever locking staff out: after five wrong PINs in a row each
// further try waits, 2 s doubling up to 60 s. A right PIN clears the count. One per process, so
// closing and reopening the PIN dialog does not reset it.
class PinAttemptGuard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the application root")
public:
    using Clock = std::function<qint64()>; // monotonic milliseconds

    static constexpr int kFreeTries = 5;
    static constexpr qint64 kFirstWaitMs = 2000;
    static constexpr qint64 kMaxWaitMs = 60000;

    explicit PinAttemptGuard(Clock clock = {}, QObject *parent = nullptr);

    // Milliseconds until the next try is taken; 0 when one may be made now.
    [[nodiscard]] Q_INVOKABLE qint64 remainingMs() const;
    [[nodiscard]] int wrongInARow() const { return m_wrong; }
    void recordWrong();
    void recordRight();

private:
    Clock m_clock;
    int m_wrong = 0;
    qint64 m_nextTryAt = 0;
};
