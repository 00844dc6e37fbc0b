#include "CartState.h"

#include "AppRoot.h"

CartState::CartState(QObject *parent)
    : QObject(parent) {}

CartState *CartState::create(QQmlEngine *, QJSEngine *) {
    return AppRoot::qmlInstance(AppRoot::current()->cartState());
}
