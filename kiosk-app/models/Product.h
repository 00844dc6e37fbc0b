#pragma once

#include "models/CatalogueEnums.h"
#include "models/Option.h"
#include "models/OrderEnums.h"
#include "models/PrintZone.h"
#include "models/Translation.h"
#include "utils/json/JsonReader.h"
#include "utils/json/OrderedJson.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Ordering switches of a product. An accept switch counts only when it is exactly "AVAILABLE".
struct ProductConfig {
    std::optional<QString> acceptDelivery;
    std::optional<QString> acceptDineIn;
    std::optional<QString> acceptTakeaway;
    std::optional<bool> dynamicPrice; // true: priced at the counter, never orderable here
    std::optional<MeasureType> measureType;

    static ProductConfig fromJson(const JsonReader &r);
    [[nodiscard]] OrderedJson toJson() const;
};

// A weekly sale window: on the given weekdays (1 = Monday .. 7 = Sunday) from `start` to `end`,
// both times of day placed on the current date.
struct AvailableTime {
    QList<int> daysOfWeek;
    QString start;
    QString end;

    static AvailableTime fromJson(const JsonReader &r);
    [[nodiscard]] OrderedJson toJson() const;

    // Whether `now` lies strictly inside today's window. A time that does not read as a time of
    // day never matches (and is logged), so one bad window cannot break a menu.
    [[nodiscard]] bool contains(const QDateTime &now) const;
};

// A sellable item. Money in integer cents.
struct Product {
    QString id;
    QString name;
    std::optional<QString> imgUrl;
    std::optional<QString> description;
    std::optional<QString> abbreviation;
    std::optional<QString> barcode;
    std::optional<int> stock; // absent: unlimited; 0: sold out
    qint64 price = 0;         // one unit without options
    std::optional<qint64> originalPrice;
    std::optional<int> sortOrder;
    std::optional<PrintZone> printZone;
    ProductConfig config;
    QList<Option> options;
    QList<Translation> translations;
    ProductType type = ProductType::BASIC;
    QList<AvailableTime> availableTimes; // empty: always on sale
    // Identifies this product's add-to-cart animation start; made by every reader, never written.
    quint64 animationKey = 0;
    std::optional<ProductStatus> status;
    std::optional<GstOption> gstOption;
    std::optional<QString> categoryId;
    std::optional<QString> menuCategoryId;
    std::optional<QStringList> productMenuTags;
    std::optional<QStringList> menuIds;

    // Catalogue form (backend menus, stored lines and menus).
    static Product fromJson(const JsonReader &r);
    [[nodiscard]] OrderedJson toJson() const;
    // The product inside a line of a backend order.
    static Product fromApiJson(const JsonReader &r);
    // The product inside a line of the offline-sync document.
    [[nodiscard]] OrderedJson toSyncJson() const;

    [[nodiscard]] QString getNameByLocale(const QString &localeCode) const;
    [[nodiscard]] bool isOrderable(OrderType orderType) const;
    // Whether the product is on sale at `now` (local time).
    [[nodiscard]] bool isAvailable(const QDateTime &now = QDateTime::currentDateTime()) const;

    static quint64 nextAnimationKey();
};
