#pragma once

#include "printing/CapabilityProfile.h"
#include "printing/LabelTextRow.h"
#include "printing/PosColumn.h"
#include "printing/PosStyles.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <optional>

// Builds ESC/POS bytes for one printer in one document run. It remembers the styles it last
// sent so a style command goes out only when a style changes; it never initialises the printer
// unless asked (reset). Every operation returns new bytes and writes nothing itself.
class Generator {
public:
    Generator(PaperSize paperSize, CapabilityProfile profile);

    // One line. With containsChinese the text prints as runs of Latin-1 and GBK; a '\n' inside
    // the text starts a new printed line.
    QByteArray text(const QString &text, const PosStyles &styles = {}, bool containsChinese = false);
    // One line of cells whose widths add up to 12, wrapped onto further lines where a cell is too
    // long. Throws PrintError for any other total.
    QByteArray row(const QList<PosColumn> &columns);
    // A rule of dashes across the paper.
    QByteArray hr();
    [[nodiscard]] QByteArray feed(int lines) const;
    [[nodiscard]] QByteArray emptyLines(int lines) const;
    QByteArray cut();
    QByteArray reset();
    // TSPL for rows of label text, 8 rows to a 40 × 30 mm label.
    [[nodiscard]] static QByteArray labelText(const QList<LabelTextRow> &rows);

    static constexpr int kColumnGapDots = 5;

private:
    struct StyleRecord {
        PosAlign align = PosAlign::left;
        bool underline = false;
        int height = 1;
        int width = 1;
        std::optional<QString> codeTable;
    };

    // A cell of a row while it prints: its bytes (narrow) or text (wide) not yet printed.
    struct Cell;
    class Commands;

    void appendStyles(Commands &out, const PosStyles &styles, bool isKanji);
    // The position (none without colInd) and styles in front of `length` bytes of text.
    void appendPosition(QByteArray &out, qsizetype length, const PosStyles &styles, std::optional<int> colInd,
                        bool isKanji, int colWidth);
    void appendMixedRuns(QByteArray &out, QStringView text, const PosStyles &styles, int colInd, int colWidth,
                         bool keepLineFeeds);
    void appendRowLine(QByteArray &out, QVarLengthArray<Cell, 4> &cells);
    [[nodiscard]] double colStart(int colInd) const;
    [[nodiscard]] double charWidth(const PosStyles &styles) const;

    PaperGeometry m_paper;
    CapabilityProfile m_profile;
    StyleRecord m_current;
    int m_codePageId = 0;  // of m_current.codeTable
    QByteArray m_run;      // one run of text, encoded before its position is known
    QByteArray m_rowBytes; // the narrow cells of the row being printed
};
