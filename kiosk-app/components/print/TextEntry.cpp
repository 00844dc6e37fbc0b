/*
 * Ties one opened text dialog to a callback by filtering the dialog signals for its id. A small
 * link object owns both connections.
 */
#include "TextEntry.h"

#include "utils/ui/Dialogs.h"

#include <QObject>

bool TextEntry::edit(Dialogs &dialogs, QObject *owner, const QString &text, const QString &scope,
                     std::function<void(const QString &)> apply) {
    const int id = dialogs.open(kDialog, {{QStringLiteral("text"), text}, {QStringLiteral("scope"), scope}});
    if (id == 0)
        return false;
    // Being a child of the owner, it takes the connections with it, so apply is not called on a
    // destroyed owner.
    auto *link = new QObject(owner);
    const auto take = [apply](const QVariant &value) {
        if (value.isValid() && !value.isNull())
            apply(value.toString());
    };
    QObject::connect(&dialogs, &Dialogs::reported, link, [id, take](int from, const QVariant &value) {
        if (from == id)
            take(value);
    });
    QObject::connect(&dialogs, &Dialogs::closed, link,
                     [&dialogs, id, take, link](int from, const QVariant &value) {
                         if (from != id)
                             return;
                         // Disconnected before the last text is applied; the deletion is deferred
                         // because this slot still runs on the link.
                         QObject::disconnect(&dialogs, nullptr, link, nullptr);
                         link->deleteLater();
                         take(value);
                     });
    return true;
}
