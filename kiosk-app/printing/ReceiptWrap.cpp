#include "ReceiptWrap.h"

#include <QStringList>

#include <algorithm>

namespace {

void wrapLine(QStringView line, int width, QStringList &out) {
    QString prefix;
    while (prefix.size() + line.size() > width) {
        // At least one character per piece, whatever the width.
        const qsizetype room = std::max<qsizetype>(1, width - prefix.size());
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
        out.append(prefix + piece.toString());
        line = rest;
        prefix = QStringLiteral(" ");
        if (line.isEmpty())
            return;
    }
    out.append(prefix + line.toString());
}

} // namespace

QString wrapReceipt(const QString &receipt, int width) {
    width = std::max(1, width);
    QStringList out;
    for (QStringView line : QStringView(receipt).split(u'\n'))
        wrapLine(line, width, out);
    return out.join(u'\n');
}
