/*
 * Opening the dialog yields an id, and two connections on the shared `Dialogs` object are filtered
 * by it: one forwards the reported texts, the other ends both once that dialog closes.
 */
#include "LiveTextEditing.h"

#include "utils/ui/Dialogs.h"

#include <memory>

int LiveTextEditing::open(Dialogs &dialogs, QObject *context, const QString &text,
                          std::function<void(const QString &)> onChanged) {
    Dialogs::Options options;
    options.alignBottom = true;
    const int id =
        dialogs.open(QStringLiteral("TextEditingDialog"), {{QStringLiteral("text"), text}}, options);
    // With id 0 there is nothing to follow, so no connection is made and the caller gets 0 too.
    if (id == 0)
        return 0;
    auto follow = std::make_shared<QMetaObject::Connection>();
    *follow = QObject::connect(&dialogs, &Dialogs::reported, context,
                               [id, onChanged = std::move(onChanged)](int from, const QVariant &value) {
                                   if (from == id)
                                       onChanged(value.toString());
                               });
    // The handle is shared because the lambda is built before `connect` returns it; a plain copy
    // captured here would still be empty and disconnect nothing.
    auto closing = std::make_shared<QMetaObject::Connection>();
    *closing = QObject::connect(&dialogs, &Dialogs::closed, context,
                                [follow, closing, id](int closedId, const QVariant &) {
                                    if (closedId != id)
                                        return;
                                    QObject::disconnect(*follow);
                                    QObject::disconnect(*closing);
                                });
    return id;
}
