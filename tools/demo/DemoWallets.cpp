/*
 * Runs two fake wallet gateways that share one scripted outcome and one pending count. The
 * constructor copies each gateway's credentials out of the store profile and arms both, and
 * start() then opens their ports. A new payment at either gateway re-arms both through rearm(), so
 * a script used up by one payment is fresh for the next.
 */
#include "DemoWallets.h"

bool DemoWallets::outcomeFromName(const QString &name, WalletOutcome &outcome) {
    static const QList<QPair<QString, WalletOutcome>> names = {
        {QStringLiteral("paid"), WalletOutcome::Paid},
        {QStringLiteral("declined"), WalletOutcome::Declined},
        {QStringLiteral("expired"), WalletOutcome::Expired},
        {QStringLiteral("late"), WalletOutcome::Late},
        {QStringLiteral("never"), WalletOutcome::Never}};
    for (const auto &[text, value] : names) {
        if (text == name) {
            // Written on a match only, so after a false return the caller's value is unchanged.
            outcome = value;
            return true;
        }
    }
    return false;
}

DemoWallets::DemoWallets(const QJsonObject &storeProfile, WalletOutcome outcome, int pendingAnswers)
    : m_outcome(outcome)
    , m_pendingAnswers(pendingAnswers) {
    // A missing section or key reads as an empty string and raises no error.
    const QJsonObject huepay = storeProfile.value(QLatin1String("huepayStoreConfig")).toObject();
    m_huepay.merchantId = huepay.value(QLatin1String("merchantId")).toString();
    m_huepay.accessCode = huepay.value(QLatin1String("accessCode")).toString();
    m_huepay.secretKey = huepay.value(QLatin1String("secretKey")).toString();
    const QJsonObject pyng = storeProfile.value(QLatin1String("pyngStoreConfig")).toObject();
    m_pyng.username = pyng.value(QLatin1String("username")).toString();
    m_pyng.password = pyng.value(QLatin1String("password")).toString();
    m_pyng.siteId = pyng.value(QLatin1String("siteId")).toString();
    // A long-running peer keeps no log of what it was asked.
    m_huepay.setRecording(false);
    m_pyng.setRecording(false);
    m_huepay.lateMs = 8000;
    m_pyng.lateMs = 8000;
    // The signals fire on later payments, so the script is first set here.
    rearm();
    QObject::connect(&m_huepay, &FakeWalletPeer::paymentCreated, [this] { rearm(); });
    QObject::connect(&m_pyng, &FakeWalletPeer::paymentCreated, [this] { rearm(); });
}

// Stops at the first failure: if the HuePay port is taken, Pyng is not started.
bool DemoWallets::start(quint16 huepayPort, quint16 pyngPort) {
    return m_huepay.start(huepayPort) && m_pyng.start(pyngPort);
}

void DemoWallets::rearm() {
    m_huepay.setOutcome(m_outcome, m_pendingAnswers);
    m_pyng.setOutcome(m_outcome, m_pendingAnswers);
}
