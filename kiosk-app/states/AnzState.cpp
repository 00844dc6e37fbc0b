#include "AnzState.h"

#include "AppRoot.h"

AnzState::AnzState(QObject *parent)
    : QObject(parent) {}

AnzState *AnzState::create(QQmlEngine *, QJSEngine *) {
    return AppRoot::qmlInstance(AppRoot::current()->anzState());
}
