/*
 * Collects key presses into a buffer and reports it as one code on Enter. While active, an
 * application-wide event filter passes each window's key presses to feed() and swallows them, so
 * no control reacts to the scanned text.
 */
#include "KeyboardWedgeScanner.h"

#include <QCoreApplication>
#include <QKeyEvent>

KeyboardWedgeScanner::KeyboardWedgeScanner(QObject *parent)
    : QObject(parent) {}

KeyboardWedgeScanner::~KeyboardWedgeScanner() {
    setActive(false);
}

void KeyboardWedgeScanner::setActive(bool active) {
    if (m_active == active)
        return;
    m_active = active;
    // A half-read code is dropped on both switching on and off, so it cannot become the start of
    // the next one.
    m_buffer.clear();
    if (QCoreApplication *app = QCoreApplication::instance()) {
        if (active)
            app->installEventFilter(this);
        else
            app->removeEventFilter(this);
    }
    emit activeChanged();
}

bool KeyboardWedgeScanner::feed(int key, const QString &text) {
    if (!m_active)
        return false;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        const QString code = m_buffer.trimmed();
        // Cleared before the signal, so a handler that feeds or restarts the scanner finds an
        // empty buffer.
        m_buffer.clear();
        if (!code.isEmpty())
            emit scanned(code);
        return true;
    }
    // A scanner types printable text only; anything else is never part of a code.
    for (const QChar c : text) {
        // Characters outside the basic plane arrive as two surrogates, so both halves are dropped.
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
            c.category() == QChar::Other_Surrogate || c.category() == QChar::Other_NotAssigned ||
            c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            continue;
        // Of 32 characters the first 30 are kept; the rest are still taken.
        if (m_buffer.size() >= kMaxLength)
            break;
        m_buffer += c;
    }
    return true;
}

bool KeyboardWedgeScanner::eventFilter(QObject *watched, QEvent *event) {
    // Only the window sees the key once; the items it forwards to must not see it again.
    if (m_active && event->type() == QEvent::KeyPress && watched && watched->isWindowType()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        feed(key->key(), key->text());
        return true;
    }
    return QObject::eventFilter(watched, event);
}
