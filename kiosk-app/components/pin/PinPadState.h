#pragma once

#include "states/AppState.h"
#include "states/PinAttemptGuard.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// The PIN keypad and its dialog's countdown: up to four digits, check mode against the stored PIN
// (with the attempt guard's waits), set mode storing what was typed. Check mode closes by itself
// after 60 s.
class PinPadState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// Choose a new PIN (digits shown, no time limit) instead of checking it.
    Q_PROPERTY(bool setMode MEMBER m_setMode NOTIFY changed)
    Q_PROPERTY(AppState *appState MEMBER m_appState NOTIFY changed)
    Q_PROPERTY(PinAttemptGuard *guard MEMBER m_guard NOTIFY changed)
    /// The digits entered so far.
    Q_PROPERTY(QString digits READ digits NOTIFY changed)
    /// What each of the four boxes shows: a digit, "*" or "".
    Q_PROPERTY(QStringList boxes READ boxes NOTIFY changed)
    /// The last OK was a wrong PIN; cleared by the next digit.
    Q_PROPERTY(bool wrongPin READ wrongPin NOTIFY changed)
    /// Exactly four digits: the OK key is highlighted.
    Q_PROPERTY(bool complete READ complete NOTIFY changed)
    /// Seconds until the check-mode dialog closes by itself.
    Q_PROPERTY(int secondsLeft READ secondsLeft NOTIFY changed)
    /// Seconds until another try is taken after too many wrong ones; 0 when none.
    Q_PROPERTY(int waitSeconds READ waitSeconds NOTIFY changed)
    /// Period of the countdown in milliseconds (1000).
    Q_PROPERTY(int tickMs READ tickMs WRITE setTickMs)
public:
    static constexpr int kLength = 4;
    static constexpr int kSeconds = 60;

    explicit PinPadState(QObject *parent = nullptr);

    [[nodiscard]] QString digits() const { return m_digits; }
    [[nodiscard]] QStringList boxes() const;
    [[nodiscard]] bool wrongPin() const { return m_wrongPin; }
    [[nodiscard]] bool complete() const { return m_digits.size() == kLength; }
    [[nodiscard]] int secondsLeft() const { return m_secondsLeft; }
    [[nodiscard]] int waitSeconds() const;
    [[nodiscard]] int tickMs() const { return m_tick.interval(); }
    void setTickMs(int ms) { m_tick.setInterval(ms); }

    // Starts the countdown in check mode (the dialog calls it once it shows).
    Q_INVOKABLE void start();
    Q_INVOKABLE void handleNumberButton(int digit);
    Q_INVOKABLE void handleDeleteButton();
    Q_INVOKABLE void handleOKButton();

signals:
    void changed();
    // Check mode: the PIN was right. Set mode: the PIN was stored.
    void succeeded();
    // The countdown ran out.
    void expired();

private:
    void onTick();

    bool m_setMode = false;
    QPointer<AppState> m_appState;
    QPointer<PinAttemptGuard> m_guard;
    QString m_digits;
    bool m_wrongPin = false;
    int m_secondsLeft = kSeconds;
    QTimer m_tick;
};
