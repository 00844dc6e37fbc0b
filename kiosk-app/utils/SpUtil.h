#pragma once

#include "Preferences.h"
#include "SecretStore.h"

#include <QString>

// The application's version as shown on the login and settings pages and sent to the station.
struct PackageInfo {
    QString version;
    QString buildNumber;
    static PackageInfo current();
};

// The process-wide preference store and version, set once at start by the application root.
class SpUtil {
public:
    static bool getInstance(Preferences *preferences);
    [[nodiscard]] static Preferences *preferences();
    [[nodiscard]] static const PackageInfo &packageInfo();
    // Removes the sign-in keys (the access token lives in the secret store); the store id,
    // settings and printing switch stay.
    static void logout(Preferences &preferences, SecretStore &secrets);

private:
    static Preferences *&instance();
};

// Text helpers over the preference store.
class SharedPreferencesUtil {
public:
    static void setStringItem(const QString &key, const QString &value);
    [[nodiscard]] static std::optional<QString> getStringItem(const QString &key);
    static void removeByLabel(const QString &key);
    static void clear();
};
