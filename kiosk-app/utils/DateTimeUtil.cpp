/*
 * Turns instants into calendar-day bounds and display text; the bounds are worked out in a local
 * zone and handed back in UTC.
 */
#include "DateTimeUtil.h"

namespace {
QDateTime localMidnight(const QDate &date, const QTimeZone &zone) {
    QDateTime midnight(date, QTime(0, 0), zone);
    // Where a zone skips midnight itself, the day starts at the first valid instant after it.
    if (!midnight.isValid())
        midnight = QDateTime(date, QTime(1, 0), zone);
    return midnight;
}
} // namespace

QString DateTimeUtil::dateTimeNowIso(const QDateTime &now) {
    const QDateTime local = now.toLocalTime();
    // Qt formats milliseconds at the finest, so the zeros pad .123 to .123000.
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("000");
}

QDateTime DateTimeUtil::getStartOfThisDay(const QDateTime &t, const QTimeZone &zone) {
    return localMidnight(t.toTimeZone(zone).date(), zone).toUTC();
}

QDateTime DateTimeUtil::getEndOfThisDay(const QDateTime &t, const QTimeZone &zone) {
    // Stepping the date rather than adding 24 hours keeps the right end on days when the clocks
    // change.
    return localMidnight(t.toTimeZone(zone).date().addDays(1), zone).addSecs(-1).toUTC();
}

QString DateTimeUtil::formatDisplay(qint64 epochMs, const QString &pattern, const QTimeZone &zone) {
    return QDateTime::fromMSecsSinceEpoch(epochMs, zone).toString(pattern);
}
