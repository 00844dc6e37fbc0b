/*
 * Gathers key presses into one digit string and settles it on OK: set mode stores the string,
 * check mode compares it and tells the attempt guard how the try went. A timer counts the
 * remaining seconds down alongside, in check mode only. Both paths report through changed(),
 * succeeded() and expired().
 */
#include "PinPadState.h"

#include "states/AppState.h"
#include "states/PinAttemptGuard.h"

PinPadState::PinPadState(QObject *parent)
    : QObject(parent) {
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &PinPadState::onTick);
}

QStringList PinPadState::boxes() const {
    QStringList out;
    for (int i = 0; i < kLength; ++i) {
        if (i >= m_digits.size())
            out << QString();
        else
            out << (m_setMode ? QString(m_digits.at(i)) : QStringLiteral("*"));
    }
    return out;
}

int PinPadState::waitSeconds() const {
    if (!m_guard || m_setMode)
        return 0;
    // Rounds up, so 1 ms left still reads as 1 second, and 1000 ms also gives 1999 / 1000 = 1.
    return int((m_guard->remainingMs() + 999) / 1000);
}

void PinPadState::start() {
    if (!m_setMode && !m_tick.isActive())
        m_tick.start();
}

void PinPadState::onTick() {
    --m_secondsLeft;
    emit changed();
    if (m_secondsLeft <= 0) {
        m_tick.stop();
        emit expired();
    }
}

void PinPadState::handleNumberButton(int digit) {
    if (digit < 0 || digit > 9 || m_digits.size() >= kLength)
        return;
    m_wrongPin = false;
    m_digits.append(QChar(u'0' + digit));
    emit changed();
}

void PinPadState::handleDeleteButton() {
    if (m_digits.isEmpty())
        return;
    m_digits.chop(1);
    emit changed();
}

void PinPadState::handleOKButton() {
    if (!m_appState)
        return;
    if (m_setMode) {
        m_appState->setPincode(m_digits);
        emit succeeded();
        return;
    }
    // A try during the wait is not taken; the entry stays for when it is over.
    if (m_guard && m_guard->remainingMs() > 0) {
        emit changed();
        return;
    }
    if (m_appState->checkPincode(m_digits)) {
        if (m_guard)
            m_guard->recordRight();
        m_tick.stop();
        emit succeeded();
        return;
    }
    if (m_guard)
        m_guard->recordWrong();
    // handleDeleteButton() returns early on the empty entry this leaves, so the flag set below
    // lasts until a digit is typed.
    m_digits.clear();
    m_wrongPin = true;
    emit changed();
}
