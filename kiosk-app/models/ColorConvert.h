#pragma once

#include <QString>

// The default theme colour, ARGB.
inline constexpr quint32 kDefaultThemeColor = 0xFF3E71B2;

// The ARGB value in a colour text such as "Color(0xff3e71b2)": the hexadecimal digits after the
// first "(0x" up to the next ")" (or the end). Any other text gives kDefaultThemeColor.
quint32 colorConvert(const QString &text);

// The colour text the settings record stores: "Color(0x" + eight lower-case hex digits + ")".
QString colorText(quint32 argb);
