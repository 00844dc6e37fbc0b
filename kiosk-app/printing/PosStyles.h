/*
 * Holds the paper measures and text styles that the Generator reads. Documents start from a
 * default PosStyles and chain the with methods, each of which returns a changed copy.
 */
#pragma once

#include <QString>

#include <optional>

enum class PaperSize { mm58 = 1, mm80 = 2 };

// Printable width in dots and characters per line of a paper size.
struct PaperGeometry {
    int widthDots;
    int charsPerLine;
    static PaperGeometry of(PaperSize size) {
        // Any value other than mm58 gets the 80 mm measures.
        return size == PaperSize::mm58 ? PaperGeometry{372, 32} : PaperGeometry{558, 48};
    }
};

enum class PosAlign { left, center, right };

// A whole multiplier of the character size (1 normal, 2 double).
using PosTextSize = int;

struct PosStyles {
    bool bold = false;
    bool reverse = false;
    bool underline = false;
    bool turn90 = false;
    PosAlign align = PosAlign::left;
    PosTextSize height = 1;
    PosTextSize width = 1;
    // Without a value the Generator sends no code table command, so the printer stays on the table
    // it has.
    std::optional<QString> codeTable;

    [[nodiscard]] PosStyles withAlign(PosAlign a) const {
        PosStyles s = *this;
        s.align = a;
        return s;
    }
    // Sets height and width together: withSize(2) doubles both, which halves the characters that
    // fit on a line.
    [[nodiscard]] PosStyles withSize(PosTextSize size) const {
        PosStyles s = *this;
        s.height = size;
        s.width = size;
        return s;
    }
    [[nodiscard]] PosStyles withUnderline(bool on) const {
        PosStyles s = *this;
        s.underline = on;
        return s;
    }
    [[nodiscard]] PosStyles withCodeTable(std::optional<QString> table) const {
        PosStyles s = *this;
        s.codeTable = std::move(table);
        return s;
    }
};
