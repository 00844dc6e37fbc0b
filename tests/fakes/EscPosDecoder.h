#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Turns printer bytes into readable tokens, one per command or text run, so tests compare small
// golden files instead of hex. Anything it does not know comes out as "BYTE 0xNN", which is how a
// test sees a stray control byte.
namespace EscPosDecoder {

// ESC/POS: INIT, ALIGN left|center|right, UNDERLINE on|off, SIZE <w>x<h>, KANJI on|off,
// CODEPAGE <n>, POS <dots>, FEED <n>, CUT, LF and TEXT "<text>" (GBK while Kanji is on, else
// Latin-1; '"' and '\' escaped with '\').
[[nodiscard]] QStringList decode(const QByteArray &bytes);

// TSPL: one token per CR LF line, "TSPL <line>" decoded as GBK; a line without CR LF or with
// another control byte in it is flagged.
[[nodiscard]] QStringList decodeTspl(const QByteArray &bytes);

// Compares tokens with tests/printing/golden/<name>.txt under goldenDir; with the environment
// variable VORNEX_UPDATE_GOLDEN=1 it writes the file instead. Returns an empty text on a match,
// else a description of the first difference.
[[nodiscard]] QString compareGolden(const QString &goldenDir, const QString &name, const QStringList &tokens);

} // namespace EscPosDecoder
