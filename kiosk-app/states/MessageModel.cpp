#include "MessageModel.h"

#include "AppRoot.h"

MessageModel::MessageModel(QObject *parent)
    : QObject(parent) {}

MessageModel *MessageModel::create(QQmlEngine *, QJSEngine *) {
    return AppRoot::qmlInstance(AppRoot::current()->messageModel());
}
