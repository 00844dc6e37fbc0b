/*
 * Edits the pad's text one key at a time: each accepted key changes m_text and then goes through
 * _updateInput(), which caps the length and reports the whole text. Dashes are added only when the
 * text is read for display.
 */
#include "StringNumberPadState.h"

StringNumberPadState::StringNumberPadState(QObject *parent)
    : QObject(parent) {}

QString StringNumberPadState::displayText() const {
    return m_useDash3Format ? toDash3Format(m_text) : m_text;
}

void StringNumberPadState::setInitialText(const QString &text) {
    if (m_initialTaken)
        return;
    m_initialTaken = true;
    m_text = text;
    emit edited(m_text);
}

void StringNumberPadState::handleNumberButton(int digit) {
    if (digit < 0 || digit > 9)
        return;
    m_text.append(QChar(u'0' + digit));
    _updateInput();
}

void StringNumberPadState::handlePointButton() {
    m_text.append(QLatin1Char('.'));
    _updateInput();
}

void StringNumberPadState::handleDeleteButton() {
    if (!m_text.isEmpty())
        m_text.chop(1);
    _updateInput();
}

void StringNumberPadState::_updateInput() {
    // Cuts from the end, so a digit pressed at 15 characters is dropped, yet edited still fires.
    if (m_text.size() > kMaxLength)
        m_text.truncate(kMaxLength);
    emit edited(m_text);
}

QString StringNumberPadState::toDash3Format(const QString &text) {
    QString plain = text;
    plain.remove(QLatin1Char('-'));
    QString out;
    out.reserve(plain.size() + plain.size() / 3);
    for (qsizetype i = 0; i < plain.size(); ++i) {
        // No dash leads or trails: "1234567" becomes "123-456-7" and "123" stays as it is.
        if (i > 0 && i % 3 == 0)
            out.append(QLatin1Char('-'));
        out.append(plain.at(i));
    }
    return out;
}
