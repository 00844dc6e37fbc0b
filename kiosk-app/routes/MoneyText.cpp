/*
 * Splits an amount in cents into sign with whole dollars and two cent digits, which each public
 * function then trims and joins in its own way, without floating point.
 */
#include "MoneyText.h"

namespace {

// Whole dollars and the two-digit cents of a (possibly negative) amount, from integers only.
QString wholeAndCents(qint64 cents, QString *fraction) {
    const bool negative = cents < 0;
    // Negated as unsigned because the lowest `qint64` has no positive counterpart. For -1205 the
    // magnitude is 1205, giving "-12" and "05"; the sign is added apart, so -50 keeps it as "-0"
    // and "50".
    const quint64 magnitude = negative ? quint64(0) - quint64(cents) : quint64(cents);
    *fraction = QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    return (negative ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100);
}

} // namespace

namespace MoneyText {

QString shortPrice(qint64 cents) {
    QString fraction;
    const QString whole = wholeAndCents(cents, &fraction);
    // Tested before the trim, which would turn 1200 into "$12.0".
    if (fraction == QLatin1String("00"))
        return u'$' + whole;
    if (fraction.endsWith(u'0'))
        fraction.chop(1);
    return u'$' + whole + u'.' + fraction;
}

QString oneDecimal(qint64 cents) {
    QString fraction;
    const QString whole = wholeAndCents(cents, &fraction);
    // At most one zero goes, so "00" becomes "0" and a decimal always remains.
    if (fraction.endsWith(u'0'))
        fraction.chop(1);
    return whole + u'.' + fraction;
}

QString twoDecimals(qint64 cents) {
    QString fraction;
    const QString whole = wholeAndCents(cents, &fraction);
    return whole + u'.' + fraction;
}

} // namespace MoneyText
