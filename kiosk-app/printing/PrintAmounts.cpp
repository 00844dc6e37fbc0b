#include "printing/PrintAmounts.h"

#include <iterator>

namespace {

// Digits written backwards into a buffer on the stack: receipts format many amounts.
QString format(qint64 cents, bool shortForm) {
    const bool negative = cents < 0;
    // Work in unsigned so the most negative amount cannot overflow.
    quint64 magnitude = negative ? quint64(0) - quint64(cents) : quint64(cents);
    char16_t buffer[24];
    char16_t *end = buffer + std::size(buffer);
    char16_t *p = end;
    const auto fraction = unsigned(magnitude % 100);
    if (!shortForm || fraction % 10 != 0)
        *--p = char16_t(u'0' + fraction % 10);
    *--p = char16_t(u'0' + fraction / 10);
    *--p = u'.';
    magnitude /= 100;
    do {
        *--p = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative)
        *--p = u'-';
    return QString(reinterpret_cast<const QChar *>(p), end - p);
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
