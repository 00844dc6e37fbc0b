#pragma once

#include "FakeThumbzupCertificate.h"
#include "FakeThumbzupTerminal.h"

#include <QString>

#include <chrono>
#include <memory>

// The demo's Thumbzup terminal: the shared fake on 127.0.0.1 with a certificate made for this
// run, the demo merchant's keys, and each sale decided after the card delay. The kiosk trusts
// the certificate only through the CA file its demo config names.
class DemoThumbzup {
public:
    struct Options {
        quint16 port = 8080;
        FakeThumbzupTerminal::Outcome outcome = FakeThumbzupTerminal::Outcome::Approve;
        std::chrono::milliseconds cardDelay{2500};
        QString certificateDir; // where the certificate and its key are written
    };

    // The demo merchant's keys, which the seeded kiosk holds in its secret store.
    static FakeThumbzupTerminal::Keys keys();
    static QString merchantUsername() { return QStringLiteral("kiosk"); }
    // The kiosk reaches "<serial>.<domain>": together the loopback address.
    static QString serial() { return QStringLiteral("127"); }
    static QString domain() { return QStringLiteral("0.0.1"); }

    // "approve", "decline", "signature" (approves: the terminal takes no signature) or "cancel"
    // (the terminal's error); false for any other name.
    static bool outcomeFromName(const QString &name, FakeThumbzupTerminal::Outcome &out);
    // Makes a kiosk folder's card provider this terminal: type, serial, merchant and the keys.
    static bool seedKiosk(const QString &appSupport);

    // Empty `why` on success; port() is then the listening port.
    explicit DemoThumbzup(const Options &options);
    [[nodiscard]] QString why() const { return m_why; }
    [[nodiscard]] quint16 port() const { return m_terminal ? m_terminal->port() : 0; }
    [[nodiscard]] QString certificateFile() const { return m_certificate.certificateFile; }

private:
    FakeThumbzupCertificate m_certificate;
    std::unique_ptr<FakeThumbzupTerminal> m_terminal;
    QString m_why;
};
