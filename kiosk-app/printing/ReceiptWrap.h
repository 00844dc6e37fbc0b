#pragma once

#include <QString>

// Fits a terminal's receipt text to `width` characters a line. A longer line breaks at its last
// space within the width, so words and amounts stay whole; only a run longer than the width with
// no space in it is cut. Each continuation starts with one space and still fits the width.
QString wrapReceipt(const QString &receipt, int width);
