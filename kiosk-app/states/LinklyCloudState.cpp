#include "LinklyCloudState.h"

#include "AppRoot.h"

LinklyCloudState::LinklyCloudState(QObject *parent)
    : QObject(parent) {}

LinklyCloudState *LinklyCloudState::create(QQmlEngine *, QJSEngine *) {
    return AppRoot::qmlInstance(AppRoot::current()->linklyCloudState());
}
