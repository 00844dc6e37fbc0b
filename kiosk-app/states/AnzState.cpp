#include "AnzState.h"

#include "AppRoot.h"
#include "payspi/client/Payspi.h"

#include <exception>

AnzState::AnzState(QObject *parent)
    : QObject(parent) {}

AnzState *AnzState::create(QQmlEngine *, QJSEngine *) {
    return AppRoot::qmlInstance(AppRoot::current()->anzState());
}

void AnzState::setConnectionStatus(ANZConnectionStatus status) {
    m_connectionStatus = status;
    emit changed();
}

void AnzState::setTransaction(ANZTransactionStatus status, QString message) {
    m_transactionStatus = status;
    m_transactionMessage = std::move(message);
    emit changed();
}

QCoro::Task<> AnzState::initTerminal(UiServices *) {
    payspi::Payspi::init(QStringLiteral("192.168.1.99"), QStringLiteral("12345678"), QStringLiteral("ANZ"));
    co_return;
}

QCoro::Task<> AnzState::checkAndAutoPairWithUI(UiServices *) {
    co_return;
}

QCoro::Task<> AnzState::startTransaction(double amount) {
    if (m_connectionStatus != ANZConnectionStatus::loggedIn) {
        setTransaction(ANZTransactionStatus::failed, QStringLiteral("Terminal not ready for transaction"));
        co_return;
    }
    setTransaction(ANZTransactionStatus::processing);
    try {
        co_await payspi::Payspi::timApiCharge(int(amount));
    } catch (const std::exception &e) {
        setTransaction(ANZTransactionStatus::failed,
                       QStringLiteral("Failed to start transaction: ") + QString::fromUtf8(e.what()));
    }
}
