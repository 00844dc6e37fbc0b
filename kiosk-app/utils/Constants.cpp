/*
 * Loads the installation settings from a JSON object of texts, checks them and keeps them for the
 * whole process. The path overload of setEnvironment reads and parses the file, then hands the map
 * to the second overload, which validates a copy and only then replaces the active values. The
 * accessors throw ConfigError until a load has succeeded, so loading must come first.
 */
#include "Constants.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

namespace {
// These texts must match the keys in the config file letter for letter.
const QString kApiUri = QStringLiteral("APIRUI");
const QString kWhereAmI = QStringLiteral("WHERE_AM_I");
const QString kApiKey = QStringLiteral("APIKEY");
// A config is a handful of addresses and keys; anything larger is not one.
constexpr qint64 kMaxConfigBytes = 1024 * 1024;
QString g_source;

// Plain http is only for a backend on this machine (the demo and the tests).
bool isLoopbackHost(const QString &host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

[[noreturn]] void fail(const QString &source, const QString &what) {
    throw ConfigError(QStringLiteral("installation config %1: %2").arg(source, what).toStdString());
}
} // namespace

QHash<QString, QString> &Constants::active() {
    // Created at first use, so it does not depend on the initialisation order of other static
    // objects.
    static QHash<QString, QString> values;
    return values;
}

bool &Constants::loaded() {
    static bool isLoaded = false;
    return isLoaded;
}

QString Constants::configPath(const QString &appSupportDir) {
    const QString fromEnv = qEnvironmentVariable("VORNEX_CONFIG");
    // A variable that is set but empty counts as unset and falls through to the default file.
    if (!fromEnv.isEmpty())
        return fromEnv;
    return appSupportDir + QStringLiteral("/vornex.json");
}

void Constants::setEnvironment(const QString &path) {
    QFile file(path);
    if (!file.exists())
        fail(path, QStringLiteral("file not found"));
    if (!file.open(QIODevice::ReadOnly))
        fail(path, file.errorString());
    // One byte past the cap tells an over-long file from one that fills it exactly.
    const QByteArray text = file.read(kMaxConfigBytes + 1);
    // A file of exactly 1048576 bytes passes; with one byte more, the read returns 1048577 and the
    // load fails.
    if (text.size() > kMaxConfigBytes)
        fail(path, QStringLiteral("larger than the 1 MiB cap"));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        fail(path,
             QStringLiteral("not valid JSON (%1 at offset %2)").arg(error.errorString()).arg(error.offset));
    if (!doc.isObject())
        fail(path, QStringLiteral("not a JSON object"));
    QHash<QString, QString> values;
    const QJsonObject o = doc.object();
    for (auto it = o.begin(); it != o.end(); ++it) {
        // One value that is not a text rejects the whole file, even under a key unknown here.
        // Unknown keys with texts are kept and can be read through value.
        if (!it.value().isString())
            fail(path, QStringLiteral("key \"%1\" must be a text").arg(it.key()));
        values.insert(it.key(), it.value().toString());
    }
    setEnvironment(values, path);
}

void Constants::setEnvironment(const QHash<QString, QString> &values, const QString &source) {
    QHash<QString, QString> checked = values;
    for (const QString &key : {kApiUri, kWhereAmI, kApiKey}) {
        if (checked.value(key).trimmed().isEmpty())
            fail(source, QStringLiteral("required key \"%1\" is missing").arg(key));
    }
    QString api = checked.value(kApiUri).trimmed();
    while (api.endsWith(QLatin1Char('/')))
        api.chop(1);
    const QUrl url(api, QUrl::StrictMode);
    // The access token travels in every request: only https leaves the machine.
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("https") &&
         (url.scheme() != QLatin1String("http") || !isLoopbackHost(url.host()))))
        fail(source, QStringLiteral("key \"%1\" must be an https address (http only for a loopback host)")
                         .arg(kApiUri));
    // Only the address is stored in its trimmed form; the other values stay as they were given.
    checked.insert(kApiUri, api);
    static const QRegularExpression keyForm(QStringLiteral("^[A-Za-z0-9]{32}$"));
    if (!keyForm.match(checked.value(kApiKey)).hasMatch())
        fail(source, QStringLiteral("key \"%1\" must be 32 letters and digits").arg(kApiKey));
    // Reached only when every check has passed, so a failed reload leaves the earlier settings in
    // force.
    active() = checked;
    g_source = source;
    loaded() = true;
}

bool Constants::isSet() {
    return loaded();
}

QString Constants::required(const QString &key) {
    if (!loaded())
        throw ConfigError("installation config not loaded");
    const QString v = active().value(key);
    if (v.isEmpty())
        fail(g_source, QStringLiteral("required key \"%1\" is missing").arg(key));
    return v;
}

std::optional<QString> Constants::value(const QString &key) {
    if (!loaded())
        throw ConfigError("installation config not loaded");
    const auto it = active().constFind(key);
    // An empty text is treated like a missing key, so callers have a single case to handle.
    if (it == active().constEnd() || it->isEmpty())
        return std::nullopt;
    return *it;
}

QString Constants::apiUri() {
    return required(kApiUri);
}
QString Constants::whereAmI() {
    return required(kWhereAmI);
}
QString Constants::apiKey() {
    return required(kApiKey);
}
