/*
 * Gives the process one shared pointer to a preference store it does not own, plus cached version
 * data and text shortcuts that go through that pointer.
 */
#include "SpUtil.h"

#include "Version.h"

#include <stdexcept>

PackageInfo PackageInfo::current() {
    return PackageInfo{QStringLiteral(VORNEX_VERSION), QStringLiteral(VORNEX_BUILD_NUMBER)};
}

// Returns the pointer by reference so that getInstance() can assign it; it is null until then.
Preferences *&SpUtil::instance() {
    static Preferences *prefs = nullptr;
    return prefs;
}

// Registers the store rather than fetching it; passing null makes preferences() throw again.
bool SpUtil::getInstance(Preferences *preferences) {
    instance() = preferences;
    return preferences != nullptr;
}

Preferences *SpUtil::preferences() {
    if (!instance())
        throw std::logic_error("preference store used before start-up loaded it");
    return instance();
}

const PackageInfo &SpUtil::packageInfo() {
    static const PackageInfo info = PackageInfo::current();
    return info;
}

void SpUtil::logout(Preferences &preferences, SecretStore &secrets) {
    secrets.remove(QStringLiteral("accessToken"));
    // Each key that is present is removed with its own file write; absent ones cost none.
    for (const char *key :
         {"accessToken", "fullName", "mobile", "locale", "storeDetail", "bookingNumber", "tagNotes"})
        preferences.remove(QString::fromLatin1(key));
}

void SharedPreferencesUtil::setStringItem(const QString &key, const QString &value) {
    SpUtil::preferences()->setString(key, value);
}

std::optional<QString> SharedPreferencesUtil::getStringItem(const QString &key) {
    return SpUtil::preferences()->getString(key);
}

void SharedPreferencesUtil::removeByLabel(const QString &key) {
    SpUtil::preferences()->remove(key);
}

void SharedPreferencesUtil::clear() {
    SpUtil::preferences()->clear();
}
