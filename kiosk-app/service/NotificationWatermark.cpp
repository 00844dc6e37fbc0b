/*
 * Keeps the highest notification id seen so far as decimal text and moves it only forward. The
 * first call of value or advance fixes the starting mark from the clock, even when the id passed
 * is then refused.
 */
#include "NotificationWatermark.h"

#include <QDateTime>

NotificationWatermark::NotificationWatermark(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); })) {}

NotificationWatermark &NotificationWatermark::process() {
    static NotificationWatermark mark;
    return mark;
}

QString NotificationWatermark::value() {
    if (m_value.isEmpty())
        m_value = QString::number(m_clock() - kLookBackMs);
    return m_value;
}

bool NotificationWatermark::isNumericId(const QString &id) {
    if (id.isEmpty())
        return false;
    for (const QChar c : id)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

bool NotificationWatermark::advance(const QString &id) {
    const QString mark = value();
    if (!isNumericId(id))
        return false;
    // Length decides first, since text order alone would put "999" above "1000".
    const bool newer = id.size() > mark.size() || (id.size() == mark.size() && id > mark);
    if (newer)
        m_value = id;
    return newer;
}
