/*
 * Converts a colour between its ARGB number and its text form; what colorText writes, colorConvert
 * reads back to the same number.
 */
#include "models/ColorConvert.h"

quint32 colorConvert(const QString &text) {
    const qsizetype start = text.indexOf(QStringLiteral("(0x"));
    if (start < 0)
        return kDefaultThemeColor;
    // Skips the three characters of "(0x", so "Color(0xff3e71b2)" leaves "ff3e71b2)" and the cut
    // at the bracket leaves "ff3e71b2".
    QString digits = text.mid(start + 3);
    const qsizetype close = digits.indexOf(u')');
    if (close >= 0)
        digits.truncate(close);
    bool ok = false;
    const qulonglong value = digits.toULongLong(&ok, 16);
    // Only what fits an ARGB value counts; signs and blanks are not hexadecimal digits.
    if (!ok || value > 0xFFFFFFFFULL || digits.isEmpty() || digits.front() == u'+' ||
        digits.front() == u'-' || digits.front().isSpace())
        return kDefaultThemeColor;
    // Short texts fill the low bits: "(0xff)" gives 0x000000ff, whose alpha is 0.
    return static_cast<quint32>(value);
}

QString colorText(quint32 argb) {
    return QStringLiteral("Color(0x%1)").arg(argb, 8, 16, QLatin1Char('0'));
}
