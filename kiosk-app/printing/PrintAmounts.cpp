#include "printing/PrintAmounts.h"

namespace {

QString format(qint64 cents, bool shortForm) {
    const bool negative = cents < 0;
    // Work in unsigned so the most negative amount cannot overflow.
    const quint64 magnitude = negative ? quint64(0) - quint64(cents) : quint64(cents);
    const quint64 whole = magnitude / 100;
    const quint64 fraction = magnitude % 100;
    QString decimals = QStringLiteral("%1").arg(fraction, 2, 10, QChar(u'0'));
    if (shortForm && decimals.endsWith(u'0'))
        decimals.chop(1);
    return (negative ? QStringLiteral("-") : QString()) + QString::number(whole) + u'.' + decimals;
}

} // namespace

namespace PrintAmounts {

QString shortForm(qint64 cents) {
    return format(cents, true);
}

QString twoDecimals(qint64 cents) {
    return format(cents, false);
}

} // namespace PrintAmounts
