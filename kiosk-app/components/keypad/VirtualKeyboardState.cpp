/*
 * Builds the typed text from key presses and reports it after each key. Action keys, including the
 * ticks of the repeat timer, share one path through _onKeyPress().
 */
#include "VirtualKeyboardState.h"

VirtualKeyboardState::VirtualKeyboardState(QObject *parent)
    : QObject(parent) {
    m_repeat.setInterval(250);
    connect(&m_repeat, &QTimer::timeout, this, [this] { pressAction(Action::Backspace); });
}

void VirtualKeyboardState::setInitialText(const QString &text) {
    if (m_initialTaken)
        return;
    m_initialTaken = true;
    m_text = text;
}

void VirtualKeyboardState::pressCharacter(const QString &text, const QString &upperText) {
    m_text.append(m_shift ? upperText : text);
    emit edited(m_text);
}

void VirtualKeyboardState::pressAction(Action action) {
    _onKeyPress(action, QStringLiteral(" "));
}

void VirtualKeyboardState::_onKeyPress(Action action, const QString &text) {
    switch (action) {
    case Action::Backspace:
        // Nothing to delete, so edited is not emitted; a held key keeps ticking here without
        // effect until release.
        if (m_text.isEmpty())
            return;
        m_text.chop(1);
        break;
    case Action::Space:
        m_text.append(text);
        break;
    case Action::Shift:
        m_shift = !m_shift;
        emit shiftChanged();
        break;
    // Return leaves the text alone but still reaches the edited signal below, as Shift does.
    case Action::Return:
        break;
    }
    emit edited(m_text);
}

void VirtualKeyboardState::holdBackspace(bool down) {
    if (!down) {
        m_repeat.stop();
        return;
    }
    // The timer fires only after a full interval, so the first deletion is made here.
    pressAction(Action::Backspace);
    m_repeat.start();
}
