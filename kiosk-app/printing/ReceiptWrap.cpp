#include "ReceiptWrap.h"

#include <QList>

#include <algorithm>

namespace {

// Appends the pieces of one line, each but the first on a line of its own after a space.
void wrapLine(QStringView line, int width, QString &out) {
    qsizetype indent = 0;
    while (indent + line.size() > width) {
        // At least one character per piece, whatever the width.
        const qsizetype room = std::max<qsizetype>(1, width - indent);
        qsizetype cut = -1;
        // A space right after the room also ends a whole piece.
        for (qsizetype i = std::min(room, line.size() - 1); i > 0; --i) {
            if (line.at(i) == u' ') {
                cut = i;
                break;
            }
        }
        QStringView piece = cut > 0 ? line.left(cut) : line.left(room);
        QStringView rest = cut > 0 ? line.mid(cut + 1) : line.mid(room);
        while (piece.endsWith(u' '))
            piece.chop(1);
        if (piece.isEmpty()) {
            // Only blanks before the space: cut at the width instead.
            piece = line.left(room);
            rest = line.mid(room);
        }
        while (rest.startsWith(u' '))
            rest = rest.mid(1);
        out.append(piece);
        line = rest;
        if (line.isEmpty())
            return;
        out.append(u'\n').append(u' ');
        indent = 1;
    }
    out.append(line);
}

} // namespace

QString wrapReceipt(const QString &receipt, int width) {
    width = std::max(1, width);
    QString out;
    out.reserve(receipt.size() + receipt.size() / 8); // room for a few continuations
    bool first = true;
    for (QStringView line : QStringView(receipt).split(u'\n')) {
        if (!first)
            out.append(u'\n');
        first = false;
        wrapLine(line, width, out);
    }
    return out;
}
