/*
 * Turns captured printer output into lists of short text tokens and checks such a list against a
 * stored text file. decode walks ESC/POS bytes with one index, gathering printable bytes into a
 * run that becomes a single TEXT token when a command begins or the input ends. decodeTspl splits
 * its input at CR LF instead. compareGolden takes a token list, joins it with newlines and writes
 * or compares it.
 */
#include "EscPosDecoder.h"

#include <QFile>
#include <QStringDecoder>

namespace {

QString quoted(const QString &text) {
    QString out = QStringLiteral("TEXT \"");
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\')
            out.append(u'\\');
        out.append(c);
    }
    out.append(u'"');
    return out;
}

QString hexByte(unsigned char b) {
    return QStringLiteral("BYTE 0x%1").arg(b, 2, 16, QChar(u'0'));
}

} // namespace

namespace EscPosDecoder {

QStringList decode(const QByteArray &bytes) {
    QStringList tokens;
    bool kanji = false;
    QByteArray text;
    auto flush = [&] {
        if (text.isEmpty())
            return;
        tokens.append(quoted(kanji ? QStringDecoder("GBK").decode(text) : QString::fromLatin1(text)));
        text.clear();
    };
    // Reading past the end gives -1, which matches no command byte, so a command cut off at the
    // end of the data falls through to the BYTE branch instead of reading outside the array.
    const auto at = [&](qsizetype i) -> int {
        return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : -1;
    };
    qsizetype i = 0;
    while (i < bytes.size()) {
        const int b = at(i);
        if (b >= 0x20) {
            text.append(char(b));
            ++i;
            continue;
        }
        // Runs before the command is read, so the text gathered so far is decoded under the old
        // kanji setting even when this command changes it.
        flush();
        const int c = at(i + 1);
        if (b == 0x0A) {
            tokens.append(QStringLiteral("LF"));
            i += 1;
        } else if (b == 0x1B && c == '@') {
            tokens.append(QStringLiteral("INIT"));
            i += 2;
        } else if (b == 0x1B && c == 'a' && at(i + 2) >= '0' && at(i + 2) <= '2') {
            static const char *names[] = {"left", "center", "right"};
            tokens.append(QStringLiteral("ALIGN ") + QLatin1String(names[at(i + 2) - '0']));
            i += 3;
        } else if (b == 0x1B && c == '-' && (at(i + 2) == 0 || at(i + 2) == 1)) {
            tokens.append(at(i + 2) ? QStringLiteral("UNDERLINE on") : QStringLiteral("UNDERLINE off"));
            i += 3;
        } else if (b == 0x1D && c == '!' && at(i + 2) >= 0) {
            const int n = at(i + 2);
            // The high nibble is the width and the low one the height, each stored less one: 0x10
            // gives SIZE 2x1.
            tokens.append(QStringLiteral("SIZE %1x%2").arg((n >> 4) + 1).arg((n & 0x0F) + 1));
            i += 3;
        } else if (b == 0x1C && c == '&') {
            kanji = true;
            tokens.append(QStringLiteral("KANJI on"));
            i += 2;
        } else if (b == 0x1C && c == '.') {
            kanji = false;
            tokens.append(QStringLiteral("KANJI off"));
            i += 2;
        } else if (b == 0x1B && c == 't' && at(i + 2) >= 0) {
            tokens.append(QStringLiteral("CODEPAGE %1").arg(at(i + 2)));
            i += 3;
        } else if (b == 0x1B && c == '$' && at(i + 3) >= 0) {
            // Low byte first: 0x2C 0x01 gives 44 + 256 * 1, so POS 300.
            tokens.append(QStringLiteral("POS %1").arg(at(i + 2) + 256 * at(i + 3)));
            i += 4;
        } else if (b == 0x1B && c == 'd' && at(i + 2) >= 0) {
            tokens.append(QStringLiteral("FEED %1").arg(at(i + 2)));
            i += 3;
        } else if (b == 0x1B && c == 'i') {
            tokens.append(QStringLiteral("CUT"));
            i += 2;
        } else {
            // Consumes one byte only, so the rest of an unknown command is read again as ordinary
            // input: 0x1B 'E' 0x01 becomes BYTE 0x1b, TEXT "E", BYTE 0x01.
            tokens.append(hexByte(static_cast<unsigned char>(b)));
            i += 1;
        }
    }
    flush();
    return tokens;
}

QStringList decodeTspl(const QByteArray &bytes) {
    QStringList tokens;
    qsizetype start = 0;
    while (start < bytes.size()) {
        // Data that ends in CR LF adds no empty token at the end. "CLS", CR LF, "PRINT 1" gives
        // TSPL CLS, then TSPL PRINT 1 marked as lacking its CR LF.
        const qsizetype end = bytes.indexOf("\r\n", start);
        const QByteArray line = bytes.mid(start, end < 0 ? -1 : end - start);
        bool clean = true;
        for (const char ch : line)
            clean = clean && static_cast<unsigned char>(ch) >= 0x20;
        QString token = QStringLiteral("TSPL ") + QStringDecoder("GBK").decode(line);
        if (!clean)
            token += QStringLiteral("  <control byte>");
        if (end < 0)
            token += QStringLiteral("  <no CR LF>");
        tokens.append(token);
        if (end < 0)
            break;
        start = end + 2;
    }
    return tokens;
}

QString compareGolden(const QString &goldenDir, const QString &name, const QStringList &tokens) {
    const QString path = goldenDir + u'/' + name + QStringLiteral(".txt");
    const QByteArray actual = tokens.join(u'\n').toUtf8() + '\n';
    // Update mode reports a match without comparing anything.
    if (qEnvironmentVariable("VORNEX_UPDATE_GOLDEN") == QStringLiteral("1")) {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QStringLiteral("cannot write ") + path;
        out.write(actual);
        return {};
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("missing golden file ") + path;
    const QStringList expected = QString::fromUtf8(in.readAll()).split(u'\n');
    const QStringList got = QString::fromUtf8(actual).split(u'\n');
    // Runs to the longer list, so a missing or extra line shows up as <end> against a real line.
    for (qsizetype i = 0; i < std::max(expected.size(), got.size()); ++i) {
        const QString e = i < expected.size() ? expected[i] : QStringLiteral("<end>");
        const QString g = i < got.size() ? got[i] : QStringLiteral("<end>");
        if (e != g)
            return QStringLiteral("%1 line %2: expected [%3] got [%4]").arg(name).arg(i + 1).arg(e, g);
    }
    return {};
}

} // namespace EscPosDecoder
