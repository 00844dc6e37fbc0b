#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// Turns text into printer bytes so that no text can carry a printer command: control characters
// become spaces, and characters the target encoding lacks become '?'.
namespace PrinterText {

// Control characters become spaces. With keepLineFeeds a '\n' survives (a '\r' right before it
// is dropped), so a text of several lines still prints as several lines.
[[nodiscard]] QString clean(const QString &text, bool keepLineFeeds = false);

// The typographic substitutions printers need (curly apostrophe, acute accent, guillemet,
// no-break space, bullet), then Latin-1; a character above U+00FF becomes '?'.
[[nodiscard]] QByteArray latin1(const QString &text);

// The same substitutions, then GBK, two bytes per character high byte first; a character GBK
// lacks becomes '?'. ASCII stays ASCII.
[[nodiscard]] QByteArray gbk(const QString &text);

// The forms a document builder uses, appending to its output without a string in between:
// latin1(clean(text, keepLineFeeds)) and gbk(text).
void appendCleanLatin1(QByteArray &out, QStringView text, bool keepLineFeeds = false);
void appendGbk(QByteArray &out, QStringView text);

// A UTF-16 code unit above 255 prints in Kanji (GBK) mode.
[[nodiscard]] inline bool isWide(QChar c) {
    return c.unicode() > 0xFF;
}

} // namespace PrinterText
