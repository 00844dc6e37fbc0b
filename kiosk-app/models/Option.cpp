/*
 * Converts option groups and their choices between catalogue JSON and structs, and finds their
 * names in a language. An Option passes each element of "optionValues" to OptionValue, and both
 * leave translations to Translation. Most absent members stay nullopt, but absent lists become
 * empty.
 */
#include "models/Option.h"

#include "models/JsonForms.h"

OptionValue OptionValue::fromJson(const JsonReader &r) {
    OptionValue v;
    v.name = r.string(QStringLiteral("name"));
    v.abbreviation = r.optString(QStringLiteral("abbreviation"));
    v.description = r.optString(QStringLiteral("description"));
    v.min = r.optTruncated<int>(QStringLiteral("min"));
    v.max = r.optTruncated<int>(QStringLiteral("max"));
    // An absent price counts as 0 cents and toJson writes that 0, so afterwards a choice without a
    // price looks the same as a free one.
    v.price = r.optTruncated(QStringLiteral("price")).value_or(0);
    v.sortOrder = r.optTruncated<int>(QStringLiteral("sortOrder"));
    v.value = r.optString(QStringLiteral("value"));
    v.translations = Translation::listFromJson(r, QStringLiteral("translations"));
    // Kept optional, so that an absent stock can be told from a stock of 0.
    v.stock = r.optTruncated<int>(QStringLiteral("stock"));
    v.imgUrl = r.optString(QStringLiteral("imgUrl"));
    return v;
}

OrderedJson OptionValue::toJson() const {
    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("abbreviation"), abbreviation);
    o.insert(QStringLiteral("description"), description);
    o.insert(QStringLiteral("min"), min);
    o.insert(QStringLiteral("max"), max);
    o.insert(QStringLiteral("price"), price);
    o.insert(QStringLiteral("sortOrder"), sortOrder);
    o.insert(QStringLiteral("value"), value);
    o.insert(QStringLiteral("translations"), Translation::listToJson(translations));
    o.insert(QStringLiteral("stock"), stock);
    o.insert(QStringLiteral("imgUrl"), imgUrl);
    return o;
}

QString OptionValue::getNameByLocale(const QString &localeCode) const {
    return Translation::nameByLocale(translations, name, localeCode);
}

Option Option::fromJson(const JsonReader &r) {
    Option o;
    // Optional for a group, whereas the name of an OptionValue is a plain text.
    o.name = r.optString(QStringLiteral("name"));
    o.abbreviation = r.optString(QStringLiteral("abbreviation"));
    o.description = r.optString(QStringLiteral("description"));
    // No default is put in for min or max, so code that uses the group must decide what absence
    // means. With min 0 and max 1 the group is an optional single choice.
    o.min = r.optTruncated<int>(QStringLiteral("min"));
    o.max = r.optTruncated<int>(QStringLiteral("max"));
    o.sortOrder = r.optTruncated<int>(QStringLiteral("sortOrder"));
    o.code = r.optString(QStringLiteral("code"));
    // Each choice has its own sortOrder, but the list is not sorted by it here.
    o.optionValues = r.listOrEmpty(QStringLiteral("optionValues"), &OptionValue::fromJson);
    o.translations = Translation::listFromJson(r, QStringLiteral("translations"));
    return o;
}

OrderedJson Option::toJson() const {
    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("abbreviation"), abbreviation);
    o.insert(QStringLiteral("description"), description);
    o.insert(QStringLiteral("min"), min);
    o.insert(QStringLiteral("max"), max);
    o.insert(QStringLiteral("sortOrder"), sortOrder);
    o.insert(QStringLiteral("code"), code);
    // Written as an array even if the group has no choices.
    o.insert(QStringLiteral("optionValues"), jsonforms::listJson(optionValues, &OptionValue::toJson));
    o.insert(QStringLiteral("translations"), Translation::listToJson(translations));
    return o;
}

QString Option::getNameByLocale(const QString &localeCode) const {
    // A group without a name passes empty text in its place, since the name is handed over as a
    // plain text and not as an optional.
    return Translation::nameByLocale(translations, name.value_or(QString()), localeCode);
}
