#include "SpiState.h"

#include "AppRoot.h"

SpiState::SpiState(QObject *parent)
    : QObject(parent) {}

SpiState *SpiState::create(QQmlEngine *, QJSEngine *) {
    return AppRoot::qmlInstance(AppRoot::current()->spiState());
}
