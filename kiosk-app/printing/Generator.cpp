#include "printing/Generator.h"

#include "printing/LabelCmd.h"
#include "printing/PrinterText.h"
#include "utils/print/PrintError.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
constexpr char FS = 0x1C;

struct Run {
    QString text;
    bool wide;
};

QList<Run> lexemes(const QString &text) {
    QList<Run> runs;
    for (const QChar c : text) {
        const bool wide = PrinterText::isWide(c);
        if (runs.isEmpty() || runs.last().wide != wide)
            runs.append({QString(), wide});
        runs.last().text.append(c);
    }
    return runs;
}

QByteArray encodeRun(const Run &run) {
    return run.wide ? PrinterText::gbk(run.text) : PrinterText::latin1(run.text);
}

} // namespace

Generator::Generator(PaperSize paperSize, CapabilityProfile profile)
    : m_paper(PaperGeometry::of(paperSize))
    , m_profile(std::move(profile)) {}

double Generator::colStart(int colInd) const {
    return colInd == 0 ? 0.0 : double(m_paper.widthDots) * colInd / 12.0 - 1.0;
}

double Generator::charWidth(const PosStyles &styles) const {
    return double(m_paper.widthDots) / m_paper.charsPerLine * styles.width;
}

QByteArray Generator::setStyles(const PosStyles &styles, bool isKanji) {
    QByteArray out;
    if (styles.align != m_current.align) {
        const char digit = styles.align == PosAlign::left     ? '0'
                           : styles.align == PosAlign::center ? '1'
                                                              : '2';
        out.append(ESC).append('a').append(digit);
        m_current.align = styles.align;
    }
    if (styles.underline != m_current.underline) {
        out.append(ESC).append('-').append(char(styles.underline ? 1 : 0));
        m_current.underline = styles.underline;
    }
    if (styles.height != m_current.height || styles.width != m_current.width) {
        const int n = 16 * (std::clamp(styles.width, 1, 8) - 1) + (std::clamp(styles.height, 1, 8) - 1);
        out.append(GS).append('!').append(char(n));
        m_current.height = styles.height;
        m_current.width = styles.width;
    }
    out.append(FS).append(isKanji ? '&' : '.');
    if (styles.codeTable) {
        out.append(ESC).append('t').append(char(m_profile.getCodePageId(*styles.codeTable)));
        m_current.codeTable = styles.codeTable;
    }
    return out;
}

QByteArray Generator::positioned(const QByteArray &bytes, const PosStyles &styles, std::optional<int> colInd,
                                 bool isKanji, int colWidth) {
    QByteArray out;
    out.reserve(bytes.size() + 24); // position and style commands in front: one allocation
    if (colInd) {
        const double start = colStart(*colInd);
        double pos = start;
        if (colWidth != 12) {
            const double end = colStart(*colInd + colWidth) - kColumnGapDots;
            const double length = double(bytes.size()) * charWidth(styles);
            if (styles.align == PosAlign::right)
                pos = end - length;
            else if (styles.align == PosAlign::center)
                pos = start + (end - start) / 2 - length / 2;
            pos = std::max(pos, 0.0);
        }
        const int dots = int(std::round(pos));
        out.append(ESC).append('$').append(char(dots & 0xFF)).append(char((dots >> 8) & 0xFF));
    }
    out.append(setStyles(styles, isKanji));
    out.append(bytes);
    return out;
}

QByteArray Generator::mixedRuns(const QString &text, const PosStyles &styles, int colInd, int colWidth) {
    QByteArray out;
    bool first = true;
    for (const Run &run : lexemes(text)) {
        out.append(positioned(encodeRun(run), styles, first ? std::optional<int>(colInd) : std::nullopt,
                              run.wide, colWidth));
        first = false;
    }
    return out;
}

QByteArray Generator::text(const QString &text, const PosStyles &styles, bool containsChinese) {
    const QString clean = PrinterText::clean(text, true);
    QByteArray out = containsChinese ? mixedRuns(clean, styles, 0, 12)
                                     : positioned(PrinterText::latin1(clean), styles, 0, false);
    out.append('\n');
    return out;
}

QByteArray Generator::rowOnce(const QList<PosColumn> &columns, QList<PosColumn> &next, bool &wrapped) {
    QByteArray out;
    next.clear();
    wrapped = false;
    int colInd = 0;
    for (const PosColumn &col : columns) {
        const int w = col.width();
        const int maxChars = int(
            std::floor((colStart(colInd + w) - kColumnGapDots - colStart(colInd)) / charWidth(col.styles())));
        if (!col.containsChinese()) {
            const QByteArray bytes = col.textEncoded().isEmpty()
                                         ? PrinterText::latin1(PrinterText::clean(col.text()))
                                         : col.textEncoded();
            // At least one byte per line, so wrapping always ends.
            const qsizetype take = std::max(1, maxChars);
            if (bytes.size() > take) {
                out.append(positioned(bytes.left(take), col.styles(), colInd, false, w));
                next.append(PosColumn(QString(), w, col.styles(), false, bytes.mid(take)));
                wrapped = true;
            } else {
                out.append(positioned(bytes, col.styles(), colInd, false, w));
                next.append(PosColumn(QString(), w, col.styles()));
            }
        } else {
            const QString text = PrinterText::clean(col.text());
            qsizetype cut = 0;
            int total = 0;
            for (; cut < text.size(); ++cut) {
                const int add = PrinterText::isWide(text.at(cut)) ? 2 : 1;
                if (total + add >= maxChars)
                    break;
                total += add;
            }
            if (cut == 0 && !text.isEmpty())
                cut = 1; // too narrow for even one character: print one anyway so the text moves on
            if (cut > 0 && cut < text.size() && text.at(cut - 1).isHighSurrogate() &&
                text.at(cut).isLowSurrogate())
                cut += cut == 1 ? 1 : -1; // keep a surrogate pair on one line
            const QString printed = text.left(cut);
            out.append(mixedRuns(printed, col.styles(), colInd, w));
            if (cut < text.size()) {
                next.append(PosColumn(text.mid(cut), w, col.styles(), true));
                wrapped = true;
            } else {
                next.append(PosColumn(QString(), w, col.styles()));
            }
        }
        colInd += w;
    }
    out.append('\n');
    return out;
}

QByteArray Generator::row(const QList<PosColumn> &columns) {
    int total = 0;
    for (const PosColumn &col : columns)
        total += col.width();
    if (total != 12)
        throw PrintError(QStringLiteral("Total columns width must be equal to 12"));
    QByteArray out;
    QList<PosColumn> current = columns;
    QList<PosColumn> next;
    bool wrapped = true;
    while (wrapped) {
        out.append(rowOnce(current, next, wrapped));
        current.swap(next);
    }
    return out;
}

QByteArray Generator::hr() {
    return text(QString(m_paper.charsPerLine, u'-'));
}

QByteArray Generator::feed(int lines) const {
    if (lines < 0 || lines > 255)
        return {};
    return QByteArray().append(ESC).append('d').append(char(lines));
}

QByteArray Generator::emptyLines(int lines) const {
    return lines < 1 ? QByteArray() : QByteArray(lines, '\n');
}

QByteArray Generator::cut() {
    return emptyLines(5).append(ESC).append('i');
}

QByteArray Generator::reset() {
    m_current = StyleRecord{};
    return QByteArray().append(ESC).append('@');
}

QByteArray Generator::labelText(const QList<LabelTextRow> &rows) {
    LabelCmd cmd(40, 30, 2);
    cmd.addCls();
    int i = 0;
    for (const LabelTextRow &row : rows) {
        cmd.addText(10 + 27 * i, row.text);
        ++i;
        if (i == 8) {
            cmd.addPrint();
            cmd.addCls();
            i = 0;
        }
    }
    if (i != 0)
        cmd.addPrint();
    return cmd.bytes();
}
