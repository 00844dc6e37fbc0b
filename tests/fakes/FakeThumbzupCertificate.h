#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

// A self-signed certificate for the host 127.0.0.1, made with the openssl program into a folder,
// so a local Thumbzup terminal can speak TLS. Only a client that is told to trust it does.
struct FakeThumbzupCertificate {
    QSslCertificate certificate;
    QSslKey key;
    QString certificateFile; // PEM

    [[nodiscard]] bool isNull() const { return certificate.isNull() || key.isNull(); }

    // Empty (isNull) when openssl fails; `why` then says what it printed.
    static FakeThumbzupCertificate make(const QString &folder, QString *why = nullptr);
};
