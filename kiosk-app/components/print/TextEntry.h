#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>

class Dialogs;
class QObject;

// Opens the text-entry dialog on a field: every text it reports while open, and the text it closes
// with, goes to `apply` at once. The link ends with the dialog or with `owner`.
namespace TextEntry {
inline const QString kDialog = QStringLiteral("TextEditingDialog");

// False when the dialog could not be opened.
bool edit(Dialogs &dialogs, QObject *owner, const QString &text, const QString &scope,
          std::function<void(const QString &)> apply);
} // namespace TextEntry
