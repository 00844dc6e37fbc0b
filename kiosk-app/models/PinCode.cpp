/*
 * Turns a PIN into a salted PBKDF2 text and later checks an entered PIN against it. The text has
 * four parts joined by '$': scheme, iteration count, salt and digest, the last two in Base64.
 * protect writes this form and parse is its strict counterpart, used by both isProtected and
 * matches. Because salt and iteration count travel with the digest, matches can repeat the
 * derivation without other settings.
 */
#include "models/PinCode.h"

#include <QCryptographicHash>
#include <QList>
#include <QRandomGenerator>

#include <cstring>

namespace {
const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kSaltBytes = 16;
constexpr int kDigestBytes = 32;
// Upper limit for the count accepted from stored text, which bounds how long one check can run.
constexpr int kMaxIterations = 10'000'000;

// Equal length and content, in time that does not depend on where they differ.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b) {
    if (a.size() != b.size())
        return false;
    // Differences are collected over all bytes instead of stopping at the first one; a single
    // differing bit leaves diff nonzero.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

struct Parsed {
    int iterations = 0;
    QByteArray salt;
    QByteArray digest;
};

// Returns nothing unless every part is valid. A changed scheme name or digest length makes texts
// stored earlier unreadable here.
std::optional<Parsed> parse(const QString &stored) {
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4 || parts[0] != kScheme)
        return std::nullopt;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxIterations)
        return std::nullopt;
    const auto salt =
        QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto digest =
        QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The digest must have exactly the length that matches derives, otherwise the two could never
    // be equal.
    if (!salt || !digest || salt.decoded.isEmpty() || digest.decoded.size() != kDigestBytes)
        return std::nullopt;
    return Parsed{iterations, salt.decoded, digest.decoded};
}
} // namespace

QByteArray PinCode::pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations,
                                 int length) {
    // HMAC-SHA256 by hand over two reused hash objects: the generic MAC class re-derives its key
    // pads on every reset, which makes tens of thousands of rounds several times slower.
    constexpr int kBlock = 64;
    QByteArray key =
        password.size() > kBlock ? QCryptographicHash::hash(password, QCryptographicHash::Sha256) : password;
    // HMAC needs a key of exactly one 64-byte block. A 6-byte PIN is padded with zeros; a 70-byte
    // one is first hashed to 32 bytes and then padded.
    key.resize(kBlock, '\0');
    QByteArray ipad(kBlock, '\0');
    QByteArray opad(kBlock, '\0');
    for (int i = 0; i < kBlock; ++i) {
        ipad[i] = char(key[i] ^ 0x36);
        opad[i] = char(key[i] ^ 0x5c);
    }
    QCryptographicHash inner(QCryptographicHash::Sha256);
    QCryptographicHash outer(QCryptographicHash::Sha256);
    // HMAC(key, a || b) into `mac` (32 bytes).
    unsigned char mac[32];
    // The input may point into mac itself, as in the loop below. This works because the inner hash
    // has consumed it before mac is overwritten.
    const auto hmac = [&](QByteArrayView a, QByteArrayView b) {
        inner.reset();
        inner.addData(ipad);
        inner.addData(a);
        inner.addData(b);
        outer.reset();
        outer.addData(opad);
        outer.addData(inner.resultView());
        std::memcpy(mac, outer.resultView().data(), sizeof mac);
    };

    QByteArray out;
    // Each pass yields 32 bytes, with the block number counted from 1 and appended to the salt in
    // big-endian order. A length of 32 takes one pass; 40 would take two and be cut afterwards.
    for (quint32 block = 1; out.size() < length; ++block) {
        const char counter[4] = {char(block >> 24), char(block >> 16), char(block >> 8), char(block)};
        hmac(salt, QByteArrayView(counter, 4));
        unsigned char t[32];
        std::memcpy(t, mac, sizeof t);
        // Starts at 1 because the salted call above was the first round, so an iteration count of
        // 1 skips this loop.
        for (int i = 1; i < iterations; ++i) {
            hmac(QByteArrayView(reinterpret_cast<const char *>(mac), sizeof mac), {});
            for (size_t j = 0; j < sizeof t; ++j)
                t[j] ^= mac[j];
        }
        out.append(reinterpret_cast<const char *>(t), sizeof t);
    }
    out.truncate(length);
    return out;
}

// The iteration count must lie between 1 and kMaxIterations, or parse will reject the resulting
// text. An empty PIN gives an empty string instead of a digest.
QString PinCode::protect(const QString &pin, int iterations) {
    if (pin.isEmpty())
        return {};
    QByteArray salt(kSaltBytes, '\0');
    // The generator fills whole 32-bit words, so the salt length must stay a multiple of 4; 16
    // bytes are four words.
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(salt.data()),
                                         reinterpret_cast<quint32 *>(salt.data() + salt.size()));
    const QByteArray digest = pbkdf2Sha256(pin.toUtf8(), salt, iterations, kDigestBytes);
    return kScheme + u'$' + QString::number(iterations) + u'$' + QString::fromLatin1(salt.toBase64()) + u'$' +
           QString::fromLatin1(digest.toBase64());
}

bool PinCode::isProtected(const QString &stored) {
    return parse(stored).has_value();
}

// Stored text that parse rejects is compared directly with the entered PIN.
bool PinCode::matches(const QString &stored, const QString &entered) {
    if (const std::optional<Parsed> p = parse(stored))
        return constantTimeEquals(pbkdf2Sha256(entered.toUtf8(), p->salt, p->iterations, kDigestBytes),
                                  p->digest);
    return constantTimeEquals(stored.toUtf8(), entered.toUtf8());
}
