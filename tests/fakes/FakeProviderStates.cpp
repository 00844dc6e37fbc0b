/*
 * Notes each payment's amount or id; the coroutines finish without suspending, while the Windcave
 * override records first and then runs the base class's transaction.
 */
#include "FakeProviderStates.h"

QCoro::Task<> FakeSpiState::initiatePurchaseTx(QString posRefId, qint64 amount) {
    purchases.append({posRefId, amount});
    co_return;
}

QCoro::Task<> FakeAnzState::startTransaction(double amount) {
    charges.append(amount);
    co_return;
}

void FakeWindcaveState::startTransaction(const QString &transactionId, UiServices *ui) {
    started.append(transactionId);
    WindcaveState::startTransaction(transactionId, ui);
}

QCoro::Task<> FakeLinklyCloudState::purchase(qint64 amount, UiServices *) {
    purchases.append(amount);
    co_return;
}
