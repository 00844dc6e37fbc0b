#include "WindcaveState.h"

#include "AppRoot.h"

WindcaveState::WindcaveState(QObject *parent)
    : QObject(parent) {}

WindcaveState *WindcaveState::create(QQmlEngine *, QJSEngine *) {
    return AppRoot::qmlInstance(AppRoot::current()->windcaveState());
}

void WindcaveState::setStationId(std::optional<QString> stationId) {
    m_stationId = std::move(stationId);
    emit changed();
}

void WindcaveState::setWindcaveMeta(std::optional<WindcaveMeta> meta) {
    m_windcaveMeta = std::move(meta);
    emit changed();
}

void WindcaveState::startTransaction(const QString &, UiServices *) {
    m_lastTransactionFinished = false;
    emit changed();
}

void WindcaveState::setWindcaveTransaction(const Transaction &transaction) {
    m_transaction = transaction;
    emit changed();
}
