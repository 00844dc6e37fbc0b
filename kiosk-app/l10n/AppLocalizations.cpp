/*
 * Reduces a locale to one of two languages, keeps pointers to that language's texts and to the
 * English ones, and looks keys up in that order.
 */
#include "l10n/AppLocalizations.h"

namespace {

QString resolvedCode(const QLocale &locale) {
    return locale.language() == QLocale::Chinese ? QStringLiteral("zh") : QStringLiteral("en");
}

} // namespace

AppLocalizations::AppLocalizations(const QString &languageCode)
    : AppLocalizations(QLocale(languageCode)) {}

// m_languageCode is set first because m_texts is looked up with it. Both lookups rely on the table
// holding en and zh.
AppLocalizations::AppLocalizations(const QLocale &locale)
    : m_languageCode(resolvedCode(locale))
    , m_texts(&localizedValues().constFind(m_languageCode).value())
    , m_english(&localizedValues().constFind(QStringLiteral("en")).value()) {}

// Narrower than the constructor: French gives false here, yet constructs as English.
bool AppLocalizations::isSupported(const QLocale &locale) {
    return locale.language() == QLocale::English || locale.language() == QLocale::Chinese;
}

QString AppLocalizations::getByKey(const QString &key) const {
    if (const auto it = m_texts->constFind(key); it != m_texts->constEnd())
        return it.value();
    if (const auto it = m_english->constFind(key); it != m_english->constEnd())
        return it.value();
    return key;
}
