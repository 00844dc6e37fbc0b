/*
 * Collects label printer commands as text lines in m_bytes, in call order. Each add method formats
 * one command and hands it to addLine(), which adds the line ending.
 */
#include "printing/LabelCmd.h"

#include "printing/PrinterText.h"

LabelCmd::LabelCmd(int widthMm, int heightMm, int gapMm) {
    addSize(widthMm, heightMm);
    addGap(gapMm);
}

void LabelCmd::addSize(int widthMm, int heightMm) {
    addLine("SIZE " + QByteArray::number(widthMm) + " mm," + QByteArray::number(heightMm) + " mm");
}

void LabelCmd::addGap(int gapMm) {
    addLine("GAP " + QByteArray::number(gapMm) + " mm,0 mm");
}

void LabelCmd::addDirection() {
    addLine("DIRECTION 0,0");
}

void LabelCmd::addCls() {
    addLine("CLS");
}

void LabelCmd::addText(int y, const QString &text) {
    // Escaped after encoding: a GBK trail byte is never 0x22, so only real quotes are touched.
    QByteArray field = PrinterText::gbk(PrinterText::clean(text));
    // Without the escape a quote in the text would end the field early: 12" pizza goes out as
    // 12\["] pizza.
    field.replace('"', QByteArrayLiteral("\\[\"]"));
    addLine("TEXT 5," + QByteArray::number(y) + ",\"TSS24.BF2\",0,1,1,\"" + field + '"');
}

void LabelCmd::addPrint() {
    addLine("PRINT 1");
}

void LabelCmd::addLine(const QByteArray &line) {
    if (line.isEmpty())
        return;
    m_bytes.append(line);
    m_bytes.append("\r\n");
}
