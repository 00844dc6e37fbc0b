#pragma once

#include <QByteArray>
#include <QString>

// The staff PIN at rest: PBKDF2-HMAC-SHA256 over the PIN with a random salt, kept in one
// self-describing text "pbkdf2-sha256$<iterations>$<salt base64>$<digest base64>". A stored text
// in any other form is a PIN written in plain text by an older version.
class PinCode {
public:
    static constexpr int kDefaultIterations = 60000;

    // The protected form of `pin`; the empty PIN stays the empty text (no PIN set).
    static QString protect(const QString &pin, int iterations = kDefaultIterations);
    [[nodiscard]] static bool isProtected(const QString &stored);
    // Whether `entered` is the PIN `stored` holds (a plain stored PIN is compared as text).
    [[nodiscard]] static bool matches(const QString &stored, const QString &entered);

    // RFC 8018 PBKDF2 with HMAC-SHA256.
    static QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations,
                                   int length);
};
