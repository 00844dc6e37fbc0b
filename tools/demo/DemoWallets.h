#pragma once

#include "FakeHuepayGateway.h"
#include "FakePyngGateway.h"

#include <QJsonObject>
#include <QString>

// The demo restaurant's QR wallets: the HuePay gateway and the Pyng checkout on 127.0.0.1, taking
// the store profile's wallet credentials and answering every payment with one scripted outcome
// after a few pending answers.
class DemoWallets {
public:
    // "paid", "declined", "expired", "late" or "never"; false for another name.
    static bool outcomeFromName(const QString &name, WalletOutcome &outcome);

    DemoWallets(const QJsonObject &storeProfile, WalletOutcome outcome, int pendingAnswers);

    bool start(quint16 huepayPort, quint16 pyngPort);
    [[nodiscard]] QString huepayUrl() const { return m_huepay.baseUrl(); }
    [[nodiscard]] QString pyngUrl() const { return m_pyng.baseUrl(); }
    // Every new payment gets the scripted pending answers again.
    void rearm();

private:
    FakeHuepayGateway m_huepay;
    FakePyngGateway m_pyng;
    WalletOutcome m_outcome;
    int m_pendingAnswers;
};
