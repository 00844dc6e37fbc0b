/*
 * Turns a count of wrong PINs into a clock time for the next try; callers must ask remainingMs,
 * since nothing here blocks a try.
 */
#include "PinAttemptGuard.h"

#include <QElapsedTimer>

#include <algorithm>

PinAttemptGuard::PinAttemptGuard(Clock clock, QObject *parent)
    : QObject(parent)
    , m_clock(std::move(clock)) {
    if (!m_clock) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        // Offset so the first reading is never 0 (0 means "no wait").
        m_clock = [timer] {
            return timer->elapsed() + 1;
        };
    }
}

qint64 PinAttemptGuard::remainingMs() const {
    return std::max<qint64>(0, m_nextTryAt - m_clock());
}

void PinAttemptGuard::recordWrong() {
    ++m_wrong;
    if (m_wrong < kFreeTries)
        return;
    // The fifth wrong PIN waits 2000 ms, the sixth 4000, the tenth 60000 instead of 64000. The
    // limit bounds the shift.
    const int doublings = std::min(m_wrong - kFreeTries, 10);
    const qint64 wait = std::min(kMaxWaitMs, kFirstWaitMs << doublings);
    m_nextTryAt = m_clock() + wait;
}

void PinAttemptGuard::recordRight() {
    m_wrong = 0;
    m_nextTryAt = 0;
}
