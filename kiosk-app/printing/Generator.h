#pragma once

#include "printing/CapabilityProfile.h"
#include "printing/LabelTextRow.h"
#include "printing/PosColumn.h"
#include "printing/PosStyles.h"

#include <QByteArray>
#include <QList>
#include <QString>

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

    QByteArray setStyles(const PosStyles &styles, bool isKanji);
    QByteArray positioned(const QByteArray &bytes, const PosStyles &styles, std::optional<int> colInd,
                          bool isKanji, int colWidth = 12);
    QByteArray mixedRuns(const QString &text, const PosStyles &styles, int colInd, int colWidth);
    QByteArray rowOnce(const QList<PosColumn> &columns, QList<PosColumn> &next, bool &wrapped);
    [[nodiscard]] double colStart(int colInd) const;
    [[nodiscard]] double charWidth(const PosStyles &styles) const;

    PaperGeometry m_paper;
    CapabilityProfile m_profile;
    StyleRecord m_current;
};
