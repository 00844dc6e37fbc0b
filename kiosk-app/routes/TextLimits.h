#pragma once

#include <QString>

// Limits on what a customer types, counted in user-perceived characters.
namespace TextLimits {
qsizetype graphemeCount(const QString &text);
// The first `limit` characters of `text`.
QString firstGraphemes(const QString &text, qsizetype limit);
// "N/limit".
QString counter(const QString &text, int limit);
} // namespace TextLimits
