/*
 * Reads a category with its products from JSON, writes it back, and answers whether it has
 * anything on offer for an order type and what it is called in a language. sortOrder is only
 * carried along; nothing here sorts by it.
 */
#include "models/Category.h"

#include "models/JsonForms.h"

Category Category::fromJson(const JsonReader &r) {
    Category c;
    c.name = r.string(QStringLiteral("name"));
    c.id = r.string(QStringLiteral("id"));
    c.sortOrder = r.truncated<int>(QStringLiteral("sortOrder"));
    c.imgUrl = r.optString(QStringLiteral("imgUrl"));
    c.translations = Translation::listFromJson(r, QStringLiteral("translations"));
    c.products = r.listOrEmpty(QStringLiteral("products"), &Product::fromJson);
    return c;
}

OrderedJson Category::toJson() const {
    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("imgUrl"), imgUrl);
    o.insert(QStringLiteral("sortOrder"), sortOrder);
    o.insert(QStringLiteral("products"), jsonforms::listJson(products, &Product::toJson));
    o.insert(QStringLiteral("translations"), Translation::listToJson(translations));
    return o;
}

// Stops at the first product that matches, comparing the exact, case-sensitive text. An empty
// category gives false, and so does any other order type. If the only product has just
// acceptTakeaway set to "AVAILABLE", the category is active for TAKEAWAY but not for DINEIN.
bool Category::checkActive(OrderType orderType) const {
    const QString available = QStringLiteral("AVAILABLE");
    for (const Product &p : products) {
        if (orderType == OrderType::DINEIN && p.config.acceptDineIn == available)
            return true;
        if (orderType == OrderType::TAKEAWAY && p.config.acceptTakeaway == available)
            return true;
    }
    return false;
}

QString Category::getNameByLocale(const QString &localeCode) const {
    return Translation::nameByLocale(translations, name, localeCode);
}
