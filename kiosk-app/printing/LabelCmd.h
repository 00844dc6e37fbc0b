#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A TSPL command stream for label printers, one CR LF terminated GBK line per command.
class LabelCmd {
public:
    LabelCmd() = default;
    // Starts with SIZE and GAP for a label of width × height mm and the gap between labels.
    LabelCmd(int widthMm, int heightMm, int gapMm);

    void addSize(int widthMm, int heightMm);
    void addGap(int gapMm);
    void addDirection();
    void addCls();
    // A line of text at x 5 dots and the given y. The text cannot leave its quoted field:
    // control characters become spaces and double quotes are written with the TSPL escape.
    void addText(int y, const QString &text);
    void addPrint();

    [[nodiscard]] const QByteArray &bytes() const { return m_bytes; }

private:
    void addLine(const QByteArray &line);

    QByteArray m_bytes;
};
