#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

// Date helpers. A calendar day is [local midnight, next local midnight), so days of 23 or 25 hours
// on daylight-saving changes keep their real length. The zone defaults to the system's.
class DateTimeUtil {
public:
    // Local time now in ISO-8601 without a zone designator, with microseconds.
    [[nodiscard]] static QString dateTimeNowIso(const QDateTime &now = QDateTime::currentDateTime());
    [[nodiscard]] static QDateTime getStartOfThisDay(const QDateTime &t,
                                                     const QTimeZone &zone = QTimeZone::systemTimeZone());
    // One second before the next local midnight, in UTC.
    [[nodiscard]] static QDateTime getEndOfThisDay(const QDateTime &t,
                                                   const QTimeZone &zone = QTimeZone::systemTimeZone());
    [[nodiscard]] static QString formatDisplay(qint64 epochMs, const QString &pattern,
                                               const QTimeZone &zone = QTimeZone::systemTimeZone());
};
