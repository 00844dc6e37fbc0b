/*
 * Runs a local payment terminal and writes the matching settings for the kiosk. The constructor
 * makes the folder, then the certificate, then the listening terminal, and stops at the first
 * failure with the reason in m_why. seedKiosk() stores the same keys() the terminal is built with,
 * so the two sides agree without being configured separately.
 */
#include "DemoThumbzup.h"

#include "utils/Preferences.h"
#include "utils/SecretStore.h"

#include <QDir>
#include <QFile>

// The one source for the terminal and the kiosk's settings, so a change here reaches both. The
// values are positional and must keep the order of the fields in Keys.
FakeThumbzupTerminal::Keys DemoThumbzup::keys() {
    return {QStringLiteral("6f1e2d3c-4b5a-4697-8877-665544332211"), QStringLiteral("DEMO-MERCHANT"),
            QStringLiteral("ZGVtby1zZWNyZXQta2V5LW9mLXRoZS1raW9zaw=="),
            QStringLiteral("DEMO0ACCESS0KEY00001")};
}

DemoThumbzup::DemoThumbzup(const Options &options) {
    if (!QDir().mkpath(options.certificateDir)) {
        m_why = QStringLiteral("cannot make ") + options.certificateDir;
        return;
    }
    m_certificate = FakeThumbzupCertificate::make(options.certificateDir, &m_why);
    if (m_certificate.isNull())
        return;
    m_terminal = std::make_unique<FakeThumbzupTerminal>(m_certificate, keys());
    // Outcome and delay are set before listen(), so they hold from the first connection.
    m_terminal->outcome = options.outcome;
    m_terminal->saleDelay = options.cardDelay;
    if (!m_terminal->listen(options.port)) {
        m_why = QStringLiteral("cannot listen on 127.0.0.1:%1 for the Thumbzup terminal").arg(options.port);
        // Dropping the terminal means that a non-null m_terminal is one that is listening.
        m_terminal.reset();
    }
}

bool DemoThumbzup::outcomeFromName(const QString &name, FakeThumbzupTerminal::Outcome &out) {
    using Outcome = FakeThumbzupTerminal::Outcome;
    // There is no signature step here, so "signature" counts as an approval and "cancel" becomes
    // Error. "hang-up", which DemoTerminal knows, is refused.
    if (name == QLatin1String("approve") || name == QLatin1String("signature"))
        out = Outcome::Approve;
    else if (name == QLatin1String("decline"))
        out = Outcome::Decline;
    else if (name == QLatin1String("cancel"))
        out = Outcome::Error;
    else
        return false;
    return true;
}

bool DemoThumbzup::seedKiosk(const QString &appSupport) {
    if (!QDir().mkpath(appSupport))
        return false;
    Preferences prefs(appSupport + QStringLiteral("/preferences.json"));
    prefs.load();
    // DemoSeed::seedKiosk() can write "spiType" to the same file, so whichever runs last decides
    // the provider.
    prefs.setString(QStringLiteral("spiType"), QStringLiteral("THUMBZUP"));
    prefs.setString(QStringLiteral("serialNumber"), serial());
    prefs.setString(QStringLiteral("merchantId"), keys().merchantID);
    prefs.setString(QStringLiteral("username"), merchantUsername());
    if (!prefs.flush())
        return false;
    FileSecretStore secrets(appSupport + QStringLiteral("/secrets.json"));
    secrets.load();
    // The three keys go to the secret store, while the merchant id and the other settings stay in
    // the preferences.
    secrets.set(QStringLiteral("thumbzupAppKey"), keys().applicationKey);
    secrets.set(QStringLiteral("thumbzupAccessKey"), keys().accessKey);
    secrets.set(QStringLiteral("thumbzupSecretKey"), keys().secretKey);
    return QFile::exists(appSupport + QStringLiteral("/secrets.json"));
}
