#include "WindcaveState.h"

#include "AppRoot.h"

WindcaveState::WindcaveState(QObject *parent)
    : QObject(parent) {}

WindcaveState *WindcaveState::create(QQmlEngine *, QJSEngine *) {
    return AppRoot::qmlInstance(AppRoot::current()->windcaveState());
}
