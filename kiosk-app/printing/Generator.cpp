/*
 * Turns lines, table rows and label rows into command bytes for the caller to send. text(), row()
 * and hr() put position and style commands in front of their text: appendPosition() works out the
 * dots, and appendStyles() compares the wanted styles with m_current, which carries over between
 * calls. The returned pieces must therefore reach the printer in the order they were built, or the
 * record no longer matches the printer. row() lays cells on a grid of twelfths and repeats
 * appendRowLine() until no cell has anything left. labelText() is static and shares none of this
 * state.
 */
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

// Where the run of wide or narrow characters starting at `from` ends.
qsizetype runEnd(QStringView text, qsizetype from) {
    // `from` must be a valid index, since this reads it before any bounds check. The result is one
    // past the run, so it equals text.size() for the last one.
    const bool wide = PrinterText::isWide(text[from]);
    qsizetype i = from + 1;
    while (i < text.size() && PrinterText::isWide(text[i]) == wide)
        ++i;
    return i;
}

} // namespace

// The commands in front of one run of text, gathered on the stack and appended at once: a
// position and every style fit.
class Generator::Commands {
public:
    void put(char a, char b) {
        m_bytes[m_size++] = a;
        m_bytes[m_size++] = b;
    }
    void put(char a, char b, char c) {
        put(a, b);
        m_bytes[m_size++] = c;
    }
    void appendTo(QByteArray &out) const { out.append(m_bytes, m_size); }

private:
    // The longest sequence is position 4, align 3, underline 3, size 3, Kanji mode 2 and code
    // table 3, 18 bytes in all. put() does not check the bound, so a new style command has to keep
    // the sum within the array.
    char m_bytes[24];
    int m_size = 0;
};

// The views point into the caller's columns or into m_rowBytes, so a cell must not outlive the
// row() call that made it.
struct Generator::Cell {
    const PosColumn *column;
    int colInd;
    int maxChars;
    bool wide;            // still printing in mixed runs
    QByteArrayView bytes; // narrow: what is left to print
    QStringView text;     // wide: what is left to print
};

Generator::Generator(PaperSize paperSize, CapabilityProfile profile)
    : m_paper(PaperGeometry::of(paperSize))
    , m_profile(std::move(profile)) {}

double Generator::colStart(int colInd) const {
    // On 558 dots, column 6 starts at 558 * 6 / 12 - 1 = 278, and the end of the line, index 12,
    // is at 557.
    return colInd == 0 ? 0.0 : double(m_paper.widthDots) * colInd / 12.0 - 1.0;
}

double Generator::charWidth(const PosStyles &styles) const {
    // Both paper sizes come to 11.625 dots at normal width (558 / 48 and 372 / 32), so double
    // width takes 23.25.
    return double(m_paper.widthDots) / m_paper.charsPerLine * styles.width;
}

void Generator::appendStyles(Commands &out, const PosStyles &styles, bool isKanji) {
    if (styles.align != m_current.align) {
        const char digit = styles.align == PosAlign::left     ? '0'
                           : styles.align == PosAlign::center ? '1'
                                                              : '2';
        out.put(ESC, 'a', digit);
        m_current.align = styles.align;
    }
    if (styles.underline != m_current.underline) {
        out.put(ESC, '-', char(styles.underline ? 1 : 0));
        m_current.underline = styles.underline;
    }
    if (styles.height != m_current.height || styles.width != m_current.width) {
        // Width goes in the high four bits and height in the low four, each stored as the
        // multiplier minus one: double both ways gives 16 * 1 + 1 = 17.
        const int n = 16 * (std::clamp(styles.width, 1, 8) - 1) + (std::clamp(styles.height, 1, 8) - 1);
        out.put(GS, '!', char(n));
        m_current.height = styles.height;
        m_current.width = styles.width;
    }
    // Sent for every run without a comparison, because StyleRecord does not hold the Kanji mode
    // and mixed text switches it from run to run.
    out.put(FS, isKanji ? '&' : '.');
    if (styles.codeTable) {
        // Documents name one table again and again: look it up when it changes.
        if (m_current.codeTable != styles.codeTable) {
            // The lookup can throw, so the name is recorded after it; a failed name is then looked
            // up again next time instead of reusing the old id.
            m_codePageId = m_profile.getCodePageId(*styles.codeTable);
            m_current.codeTable = styles.codeTable;
        }
        out.put(ESC, 't', char(m_codePageId));
    }
}

void Generator::appendPosition(QByteArray &out, qsizetype length, const PosStyles &styles,
                               std::optional<int> colInd, bool isKanji, int colWidth) {
    Commands commands;
    if (colInd) {
        const double start = colStart(*colInd);
        double pos = start;
        // Across the full width the position stays at the column start and alignment is left to
        // the ESC a command. Narrower cells are aligned here by moving the start: five
        // double-width bytes, right-aligned in columns 6 to 12 of 558 dots, begin at 552 - 116.25
        // = 435.75.
        if (colWidth != 12) {
            const double end = colStart(*colInd + colWidth) - kColumnGapDots;
            const double textLength = double(length) * charWidth(styles);
            if (styles.align == PosAlign::right)
                pos = end - textLength;
            else if (styles.align == PosAlign::center)
                pos = start + (end - start) / 2 - textLength / 2;
            // Text longer than its cell could give a negative start, which the two unsigned
            // position bytes cannot express.
            pos = std::max(pos, 0.0);
        }
        const int dots = int(std::round(pos));
        commands.put(ESC, '$');
        // Low byte first: 436 dots is 0x01B4 and goes out as B4 01.
        commands.put(char(dots & 0xFF), char((dots >> 8) & 0xFF));
    }
    appendStyles(commands, styles, isKanji);
    commands.appendTo(out);
}

void Generator::appendMixedRuns(QByteArray &out, QStringView text, const PosStyles &styles, int colInd,
                                int colWidth, bool keepLineFeeds) {
    for (qsizetype from = 0; from < text.size();) {
        const qsizetype to = runEnd(text, from);
        const bool wide = PrinterText::isWide(text[from]);
        // Only the first run is placed; the others follow it on the line.
        m_run.resize(0);
        if (wide)
            PrinterText::appendGbk(m_run, text.sliced(from, to - from));
        else
            PrinterText::appendCleanLatin1(m_run, text.sliced(from, to - from), keepLineFeeds);
        // The run is encoded before this call because its byte count gives the printed width; a
        // two-byte GBK character counts as two columns.
        appendPosition(out, m_run.size(), styles, from == 0 ? std::optional<int>(colInd) : std::nullopt, wide,
                       colWidth);
        out.append(m_run);
        from = to;
    }
}

QByteArray Generator::text(const QString &text, const PosStyles &styles, bool containsChinese) {
    QByteArray out;
    out.reserve(text.size() + 32); // styles in front, one allocation for most lines
    if (containsChinese) {
        appendMixedRuns(out, text, styles, 0, 12, true);
    } else {
        // A whole-width line is never placed by its length, so the text goes straight in.
        appendPosition(out, 0, styles, 0, false, 12);
        PrinterText::appendCleanLatin1(out, text, true);
    }
    out.append('\n');
    return out;
}

void Generator::appendRowLine(QByteArray &out, QVarLengthArray<Cell, 4> &cells) {
    for (Cell &cell : cells) {
        const PosStyles &styles = cell.column->styles();
        const int w = cell.column->width();
        if (!cell.wide) {
            // At least one byte per line, so wrapping always ends.
            const qsizetype take = std::min(cell.bytes.size(), qsizetype(std::max(1, cell.maxChars)));
            appendPosition(out, take, styles, cell.colInd, false, w);
            out.append(cell.bytes.first(take));
            cell.bytes = cell.bytes.sliced(take);
            continue;
        }
        const QStringView text = cell.text;
        qsizetype cut = 0;
        int total = 0;
        for (; cut < text.size(); ++cut) {
            const int add = PrinterText::isWide(text[cut]) ? 2 : 1;
            // Wide text stops one column short of maxChars: with 11, five wide characters or ten
            // narrow ones fit, and the next starts a new line.
            if (total + add >= cell.maxChars)
                break;
            total += add;
        }
        if (cut == 0 && !text.isEmpty())
            cut = 1; // too narrow for even one character: print one anyway so the text moves on
        // Normally the pair moves to the next line, but a cut of 1 grows to 2, because shrinking
        // to 0 would print nothing and row() would loop forever.
        if (cut > 0 && cut < text.size() && text[cut - 1].isHighSurrogate() && text[cut].isLowSurrogate())
            cut += cut == 1 ? 1 : -1; // keep a surrogate pair on one line
        appendMixedRuns(out, text.first(cut), styles, cell.colInd, w, false);
        cell.text = text.sliced(cut);
        // A finished wide cell still places its (empty) text on the lines after.
        cell.wide = !cell.text.isEmpty();
    }
    out.append('\n');
}

QByteArray Generator::row(const QList<PosColumn> &columns) {
    int total = 0;
    for (const PosColumn &col : columns)
        total += col.width();
    // Checked before any bytes are built, so a rejected row leaves m_current as it was.
    if (total != 12)
        throw PrintError(QStringLiteral("Total columns width must be equal to 12"));
    // The narrow cells' bytes first, all in one buffer, so the views into it stay valid.
    m_rowBytes.resize(0);
    QVarLengthArray<qsizetype, 4> ends;
    for (const PosColumn &col : columns) {
        if (!col.containsChinese() && col.textEncoded().isEmpty())
            PrinterText::appendCleanLatin1(m_rowBytes, col.text());
        // Recorded for every column, also those that add no bytes, so that ends[i] lines up with
        // columns[i]; their range is simply empty.
        ends.append(m_rowBytes.size());
    }
    QVarLengthArray<Cell, 4> cells;
    int colInd = 0;
    qsizetype begin = 0;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const PosColumn &col = columns[i];
        const int w = col.width();
        // For a 6-wide cell at column 0 on 558 dots: (278 - 5 - 0) / 11.625 gives 23 characters,
        // or 11 at double width.
        const int maxChars = int(
            std::floor((colStart(colInd + w) - kColumnGapDots - colStart(colInd)) / charWidth(col.styles())));
        Cell cell{&col, colInd, maxChars, col.containsChinese(), {}, {}};
        if (cell.wide)
            cell.text = col.text();
        else if (!col.textEncoded().isEmpty())
            cell.bytes = col.textEncoded();
        else
            cell.bytes = QByteArrayView(m_rowBytes).sliced(begin, ends[i] - begin);
        begin = ends[i];
        cells.append(cell);
        colInd += w;
    }
    QByteArray out;
    out.reserve(m_rowBytes.size() + 32 * columns.size());
    // Starts true so that a row of empty cells still yields one line.
    bool more = true;
    while (more) {
        appendRowLine(out, cells);
        more = std::any_of(cells.begin(), cells.end(),
                           [](const Cell &c) { return c.wide ? !c.text.isEmpty() : !c.bytes.isEmpty(); });
    }
    return out;
}

QByteArray Generator::hr() {
    QByteArray out;
    out.reserve(m_paper.charsPerLine + 16);
    // Default styles bring the size back to normal after double-size text; charsPerLine dashes
    // fill the line only at that size.
    appendPosition(out, 0, PosStyles{}, 0, false, 12);
    out.append(m_paper.charsPerLine, '-').append('\n');
    return out;
}

QByteArray Generator::feed(int lines) const {
    // The count travels in one byte, so a value outside 0..255 produces no command at all.
    if (lines < 0 || lines > 255)
        return {};
    return QByteArray().append(ESC).append('d').append(char(lines));
}

QByteArray Generator::emptyLines(int lines) const {
    return lines < 1 ? QByteArray() : QByteArray(lines, '\n');
}

QByteArray Generator::cut() {
    // The line feeds push the last printed text forward before the cut command.
    return emptyLines(5).append(ESC).append('i');
}

QByteArray Generator::reset() {
    // ESC @ puts the printer back to its defaults, so the record has to return to its own. The
    // cleared codeTable also makes the next named table be looked up again.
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
        // Rows sit at y 10, 37 and so on to 199; the eighth prints the label and clears for the
        // next. With 16 rows, i ends at 0 and no third, blank label is printed.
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
