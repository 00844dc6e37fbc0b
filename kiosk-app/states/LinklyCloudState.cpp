#include "LinklyCloudState.h"

#include "AppRoot.h"

#include <QUuid>

LinklyCloudState::LinklyCloudState(QObject *parent)
    : QObject(parent) {}

LinklyCloudState *LinklyCloudState::create(QQmlEngine *, QJSEngine *) {
    return AppRoot::qmlInstance(AppRoot::current()->linklyCloudState());
}

void LinklyCloudState::setStatus(QString status) {
    m_status = std::move(status);
    emit changed();
}

QCoro::Task<> LinklyCloudState::initializeAsync() {
    if (m_initialised)
        co_return;
    m_initialised = true;
    emit changed();
}

QCoro::Task<> LinklyCloudState::preparePurchaseTxn() {
    co_await initializeAsync();
    setLinklyCloudMeta(QUuid::createUuid().toString(QUuid::WithoutBraces), std::nullopt,
                       QUuid::createUuid().toString(QUuid::Id128).left(16).toUpper(), QStringLiteral("P"));
}

void LinklyCloudState::setLinklyCloudMeta(std::optional<QString> sessionId,
                                          std::optional<QString> transactionId, std::optional<QString> txnRef,
                                          std::optional<QString> txnType) {
    if (txnRef)
        m_txnRef = *txnRef;
    if (sessionId)
        m_sessionId = *sessionId;
    if (transactionId)
        m_transactionId = *transactionId;
    if (txnType)
        m_txnType = *txnType;
    emit changed();
}

QCoro::Task<> LinklyCloudState::purchase(qint64, UiServices *) {
    // Without a valid token there is nothing to send; the token client comes with the provider.
    co_await initializeAsync();
}
