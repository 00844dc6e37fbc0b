#pragma once

#include <QObject>
#include <QString>

#include <functional>

class Dialogs;

// Opens the on-screen keyboard dialog at the bottom of the screen over `text` and hands every
// whole text it reports to `onChanged` while it is open, so the host's field follows each key.
// Nothing is called after `context` is gone or the dialog has closed.
class LiveTextEditing {
public:
    static int open(Dialogs &dialogs, QObject *context, const QString &text,
                    std::function<void(const QString &)> onChanged);
};
