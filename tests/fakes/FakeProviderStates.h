/*
 * Overrides the calls that start a payment, so code working through a base class leaves its
 * arguments in lists that a test reads afterwards.
 */
#pragma once

#include "states/AnzState.h"
#include "states/LinklyCloudState.h"
#include "states/SpiState.h"
#include "states/WindcaveState.h"

#include <QList>
#include <QPair>
#include <QString>

// The payment providers' state objects with their terminals replaced by records of each call.

class FakeSpiState : public SpiState {
public:
    QCoro::Task<> initiatePurchaseTx(QString posRefId, qint64 amount) override;
    QList<QPair<QString, qint64>> purchases;
};

class FakeAnzState : public AnzState {
public:
    QCoro::Task<> startTransaction(double amount) override;
    QList<double> charges;
};

class FakeWindcaveState : public WindcaveState {
public:
    // The base gets empty dependencies, and its startTransaction() still runs with them after the
    // id is recorded.
    FakeWindcaveState()
        : WindcaveState(WindcaveStateDeps{}) {}
    void startTransaction(const QString &transactionId, UiServices *ui) override;
    QStringList started;
};

class FakeLinklyCloudState : public LinklyCloudState {
public:
    [[nodiscard]] bool isPaired() const override { return paired; }
    QCoro::Task<> purchase(qint64 amount, UiServices *ui) override;
    // Set to false to present an unpaired terminal; purchase() records its amount whatever this
    // says.
    bool paired = true;
    QList<qint64> purchases;
};
