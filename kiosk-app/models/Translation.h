#pragma once

#include "models/StoreEnums.h"
#include "utils/json/JsonReader.h"
#include "utils/json/OrderedJson.h"

#include <QList>
#include <QString>

#include <optional>

// The name and description of a catalogue item in one language.
struct Translation {
    std::optional<QString> description;
    std::optional<QString> name;
    QString languageId;
    LanguageCode languageCode = LanguageCode::EN_US;

    static Translation fromJson(const JsonReader &r);
    [[nodiscard]] OrderedJson toJson() const;

    // The translation language an interface language selects: "zh" gives ZH_CN, any other EN_US.
    static LanguageCode languageFor(const QString &localeCode);

    // The name to show for `localeCode`: the first translation in that language when it has a
    // name, else `ownName`.
    static QString nameByLocale(const QList<Translation> &translations, const QString &ownName,
                                const QString &localeCode);

    static QList<Translation> listFromJson(const JsonReader &r, const QString &key);
    static OrderedJson listToJson(const QList<Translation> &translations);
};
