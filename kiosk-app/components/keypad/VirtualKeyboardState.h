#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>

// The on-screen keyboard's text, built from the key presses alone, and its shift flag. While
// backspace is held it repeats every `repeatInterval`.
class VirtualKeyboardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The text typed so far.
    Q_PROPERTY(QString text READ text NOTIFY edited)
    /// The starting text; taken once, later changes are not followed.
    Q_PROPERTY(QString initialText READ text WRITE setInitialText)
    /// Upper case until shift is pressed again.
    Q_PROPERTY(bool shift READ shift NOTIFY shiftChanged)
    /// Period of the held backspace, in milliseconds (250 by default).
    Q_PROPERTY(int repeatIntervalMs READ repeatIntervalMs WRITE setRepeatIntervalMs)
public:
    enum class Action { Backspace, Return, Space, Shift };
    Q_ENUM(Action)

    explicit VirtualKeyboardState(QObject *parent = nullptr);

    [[nodiscard]] QString text() const { return m_text; }
    [[nodiscard]] bool shift() const { return m_shift; }
    void setInitialText(const QString &text);
    [[nodiscard]] int repeatIntervalMs() const { return m_repeat.interval(); }
    void setRepeatIntervalMs(int ms) { m_repeat.setInterval(ms); }

    // A character key with its lower- and upper-case texts.
    Q_INVOKABLE void pressCharacter(const QString &text, const QString &upperText);
    Q_INVOKABLE void pressAction(VirtualKeyboardState::Action action);
    // Finger down / up on backspace: one press at once, then one every interval while held.
    Q_INVOKABLE void holdBackspace(bool down);

signals:
    // After every key that acted, with the whole text.
    void edited(const QString &text);
    void shiftChanged();

private:
    void _onKeyPress(Action action, const QString &text = {});

    QString m_text;
    bool m_shift = false;
    bool m_initialTaken = false;
    QTimer m_repeat;
};
