#pragma once

#include "models/CatalogueEnums.h"
#include "models/Product.h"
#include "models/Translation.h"
#include "utils/json/JsonReader.h"
#include "utils/json/OrderedJson.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A category of a menu with its products; every field may be absent.
struct MenuCategory {
    std::optional<QString> description;
    std::optional<QStringList> menuIds;
    std::optional<QString> imgUrl;
    std::optional<QString> name;
    std::optional<QList<Product>> products;
    std::optional<QString> store;
    std::optional<QList<Translation>> translations;
    std::optional<QString> uuid;
    std::optional<int> sortOrder;

    static MenuCategory fromJson(const JsonReader &r);
    [[nodiscard]] OrderedJson toJson() const;
};

// A menu of the store: the backend's menu list, the station's snapshot and the displayed menu.
struct Menu {
    QString description;
    std::optional<QString> imgUrl;
    QString name;
    std::optional<int> sortOrder;
    QString store; // the store's id
    std::optional<MenuType> type;
    QString uuid;
    QList<MenuCategory> menuCategories;
    std::optional<QList<Translation>> translations;

    static Menu fromJson(const JsonReader &r);
    [[nodiscard]] OrderedJson toJson() const;
};
