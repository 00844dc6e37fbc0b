/*
 * Converts item translations to and from JSON and picks the name to show for an interface
 * language. nameByLocale first maps the locale to a language with languageFor, then searches the
 * list in order. The list helpers apply the single-record conversions to whole arrays.
 */
#include "models/Translation.h"

// A translation may lack its name or description, but not its language id and code, without which
// it could not be matched.
Translation Translation::fromJson(const JsonReader &r) {
    Translation t;
    t.description = r.optString(QStringLiteral("description"));
    t.name = r.optString(QStringLiteral("name"));
    t.languageId = r.string(QStringLiteral("languageId"));
    t.languageCode = r.enumeration<LanguageCode>(QStringLiteral("languageCode"));
    return t;
}

OrderedJson Translation::toJson() const {
    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("description"), description);
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("languageId"), languageId);
    o.insert(QStringLiteral("languageCode"), enumName(languageCode));
    return o;
}

// The comparison is exact, so only the text "zh" selects Chinese, and empty text selects EN_US.
LanguageCode Translation::languageFor(const QString &localeCode) {
    return localeCode == u"zh" ? LanguageCode::ZH_CN : LanguageCode::EN_US;
}

QString Translation::nameByLocale(const QList<Translation> &translations, const QString &ownName,
                                  const QString &localeCode) {
    const LanguageCode wanted = languageFor(localeCode);
    for (const Translation &t : translations) {
        // The search ends at the first match even when it has no name: a later ZH_CN entry with a
        // name is not tried. A name that is present but empty is returned as empty, since value_or
        // replaces only an unset one.
        if (t.languageCode == wanted)
            return t.name.value_or(ownName);
    }
    return ownName;
}

QList<Translation> Translation::listFromJson(const JsonReader &r, const QString &key) {
    return r.listOrEmpty(key, &Translation::fromJson);
}

OrderedJson Translation::listToJson(const QList<Translation> &translations) {
    // Starting from an array makes an empty list come out as [].
    OrderedJson a = OrderedJson::array();
    for (const Translation &t : translations)
        a.append(t.toJson());
    return a;
}
