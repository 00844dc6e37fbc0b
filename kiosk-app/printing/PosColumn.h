#pragma once

#include "printing/PosStyles.h"

#include <QByteArray>
#include <QString>

// One cell of a row: text (or bytes already encoded), its width in twelfths of the line, and
// whether it may hold characters outside Latin-1 (printed in mixed Latin-1/GBK runs).
class PosColumn {
public:
    // Throws PrintError for a width outside 1..12 or when both text and bytes are given.
    PosColumn(QString text, int width, PosStyles styles = {}, bool containsChinese = false,
              QByteArray textEncoded = {});

    [[nodiscard]] const QString &text() const { return m_text; }
    [[nodiscard]] const QByteArray &textEncoded() const { return m_textEncoded; }
    [[nodiscard]] bool containsChinese() const { return m_containsChinese; }
    [[nodiscard]] int width() const { return m_width; }
    [[nodiscard]] const PosStyles &styles() const { return m_styles; }

private:
    QString m_text;
    QByteArray m_textEncoded;
    bool m_containsChinese;
    int m_width;
    PosStyles m_styles;
};
