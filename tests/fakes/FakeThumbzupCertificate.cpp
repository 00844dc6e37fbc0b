/*
 * Runs the openssl program to write a key and a certificate as PEM files, then loads both back
 * into Qt objects.
 */
#include "FakeThumbzupCertificate.h"

#include <QFile>
#include <QProcess>

FakeThumbzupCertificate FakeThumbzupCertificate::make(const QString &folder, QString *why) {
    FakeThumbzupCertificate made;
    const QString certFile = folder + QStringLiteral("/thumbzup-cert.pem");
    const QString keyFile = folder + QStringLiteral("/thumbzup-key.pem");
    QProcess openssl;
    // Merging brings openssl's error output, printed on stderr, into the readAll() that fills
    // `why`.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    // The address is also given as a subjectAltName because TLS clients match an IP host against
    // that entry. With -nodes the key is written unencrypted, so it loads without a passphrase.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), keyFile,
                   QStringLiteral("-out"), certFile});
    // Blocks for up to 20 seconds. A program that cannot be started also makes waitForFinished()
    // return false, and `why` may then hold only the prefix.
    if (!openssl.waitForFinished(20000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        if (why)
            *why = QStringLiteral("openssl failed: ") + QString::fromLocal8Bit(openssl.readAll());
        return made;
    }
    QFile cert(certFile);
    QFile key(keyFile);
    if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) {
        if (why)
            *why = QStringLiteral("openssl wrote no certificate");
        return made;
    }
    made.certificate = QSslCertificate(cert.readAll(), QSsl::Pem);
    // The algorithm has to agree with the "ec" passed to -newkey, or the key loads as null.
    made.key = QSslKey(key.readAll(), QSsl::Ec, QSsl::Pem);
    made.certificateFile = certFile;
    // certificateFile is already set here even if loading failed, so callers must judge by
    // isNull().
    if (made.isNull() && why)
        *why = QStringLiteral("the certificate openssl wrote does not load");
    return made;
}
