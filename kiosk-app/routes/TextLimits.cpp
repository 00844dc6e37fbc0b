/*
 * Counts and cuts text at grapheme boundaries, so an emoji built from several code units counts
 * once and isn't split.
 */
#include "TextLimits.h"

#include <QTextBoundaryFinder>

namespace TextLimits {

// The finder returns -1 past the end, so empty text counts 0.
qsizetype graphemeCount(const QString &text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// Shorter text comes back whole; a limit of 0 gives an empty string.
QString firstGraphemes(const QString &text, qsizetype limit) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    qsizetype end = 0;
    while (count < limit) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = next;
        ++count;
    }
    return text.left(end);
}

QString counter(const QString &text, int limit) {
    return QString::number(graphemeCount(text)) + u'/' + QString::number(limit);
}

} // namespace TextLimits
