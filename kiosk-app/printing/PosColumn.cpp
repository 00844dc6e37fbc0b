/*
 * Checks a cell's width and content when it is built, so row() can rely on both.
 */
#include "printing/PosColumn.h"

#include "utils/print/PrintError.h"

PosColumn::PosColumn(QString text, int width, PosStyles styles, bool containsChinese, QByteArray textEncoded)
    : m_text(std::move(text))
    , m_textEncoded(std::move(textEncoded))
    , m_containsChinese(containsChinese)
    , m_width(width)
    , m_styles(std::move(styles)) {
    if (width < 1 || width > 12)
        throw PrintError(QStringLiteral("Column width must be between 1..12"));
    // Tests the members because the parameters were moved from. Both may be empty, which makes a
    // spacer cell.
    if (!m_text.isEmpty() && !m_textEncoded.isEmpty())
        throw PrintError(QStringLiteral("Only one parameter - text or textEncoded - should be passed"));
}
