#include "printing/PrintTime.h"

namespace {

void putTwoDigits(QChar *&p, int n) {
    *p++ = QChar(u'0' + n / 10);
    *p++ = QChar(u'0' + n % 10);
}

} // namespace

namespace PrintTime {

// Written digit by digit: Qt's formatter reads the pattern and a locale for every receipt.
QString clockAndDay(const QDateTime &at, const QTimeZone &zone) {
    const QDateTime local = at.toTimeZone(zone);
    if (!local.isValid())
        return local.toString(QStringLiteral("HH:mm dd/MM"));
    const QTime time = local.time();
    const QDate date = local.date();
    QString out(11, Qt::Uninitialized);
    QChar *p = out.data();
    putTwoDigits(p, time.hour());
    *p++ = u':';
    putTwoDigits(p, time.minute());
    *p++ = u' ';
    putTwoDigits(p, date.day());
    *p++ = u'/';
    putTwoDigits(p, date.month());
    return out;
}

} // namespace PrintTime
