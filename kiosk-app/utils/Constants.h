#pragma once

#include <QHash>
#include <QString>

#include <optional>
#include <stdexcept>

// A missing or malformed installation config; the message names the file and the key.
class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The installation's environment constants: backend address, environment name, plugin key and the
// other per-installation addresses. They come from the installation config file, never from source.
class Constants {
public:
    // Reads the config: the file named by VORNEX_CONFIG, else vornex.json in the app-support folder.
    static QString configPath(const QString &appSupportDir);
    // Loads and validates the file and makes it the active map. Throws ConfigError.
    static void setEnvironment(const QString &path);
    // For tests: makes the given map active after the same validation.
    static void setEnvironment(const QHash<QString, QString> &values,
                               const QString &source = QStringLiteral("test"));
    [[nodiscard]] static bool isSet();

    [[nodiscard]] static QString apiUri();
    [[nodiscard]] static QString whereAmI();
    [[nodiscard]] static QString apiKey();
    // An optional installation setting (wallet addresses, document store, probe address, ...).
    [[nodiscard]] static std::optional<QString> value(const QString &key);
    // A setting the caller cannot work without; throws ConfigError naming the key.
    [[nodiscard]] static QString required(const QString &key);

private:
    static QHash<QString, QString> &active();
    static bool &loaded();
};
