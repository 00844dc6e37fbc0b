#pragma once

#include "models/Translation.h"
#include "utils/json/JsonReader.h"
#include "utils/json/OrderedJson.h"

#include <QList>
#include <QString>

#include <optional>

// One priced choice of an option group. Money in cents.
struct OptionValue {
    QString name;
    std::optional<QString> abbreviation;
    std::optional<QString> description;
    std::optional<int> min;
    std::optional<int> max;
    qint64 price = 0;
    std::optional<int> sortOrder;
    std::optional<QString> value; // the key the backend knows the choice by
    QList<Translation> translations;
    std::optional<int> stock;
    std::optional<QString> imgUrl;

    // Catalogue form.
    static OptionValue fromJson(const JsonReader &r);
    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] QString getNameByLocale(const QString &localeCode) const;
};

// One option group of a product: `min` below 1 makes it optional, `max` 1 a single choice and
// `max` below 1 unlimited.
struct Option {
    std::optional<QString> name;
    std::optional<QString> abbreviation;
    std::optional<QString> description;
    std::optional<int> min;
    std::optional<int> max;
    std::optional<int> sortOrder;
    std::optional<QString> code; // the key the backend knows the group by
    QList<OptionValue> optionValues;
    QList<Translation> translations;

    // Catalogue form.
    static Option fromJson(const JsonReader &r);
    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] QString getNameByLocale(const QString &localeCode) const;
};
