/*
 * Checks one step against the limits and answers by signal. m_value is not changed here, so the
 * caller has to write the new quantity back.
 */
#include "NumberInputState.h"

#include "l10n/LocalizedTexts.h"

NumberInputState::NumberInputState(QObject *parent)
    : QObject(parent) {}

void NumberInputState::_handleMinus() {
    if (m_value - 1 < 0) {
        emit refused(LocalizedTexts::instance()->byKey(QStringLiteral("overMinLimit")) +
                     QStringLiteral(" (0)"));
        return;
    }
    emit requested(m_value - 1);
}

void NumberInputState::_handlePlus() {
    // With m_max 5, a value of 5 is refused because 6 > 5.
    if ((m_max > 0 && m_value + 1 > m_max) || m_isFull) {
        emit refused(LocalizedTexts::instance()->byKey(QStringLiteral("overMaxLimit")) +
                     QStringLiteral(" (") + QString::number(m_max) + QLatin1Char(')'));
        return;
    }
    emit requested(m_value + 1);
}
