/*
 * Converts menus and their categories between JSON and structs. A Menu hands each element of
 * "menuCategories" to MenuCategory, which in turn leaves products and translations to their own
 * types. The sortOrder values are carried along, and nothing here sorts by them.
 */
#include "models/Menu.h"

#include "models/JsonForms.h"

// Uses the optional readers throughout, so an absent field stays nullopt instead of becoming empty
// text or an empty list.
MenuCategory MenuCategory::fromJson(const JsonReader &r) {
    MenuCategory c;
    c.description = r.optString(QStringLiteral("description"));
    c.name = r.optString(QStringLiteral("name"));
    c.store = r.optString(QStringLiteral("store"));
    c.uuid = r.optString(QStringLiteral("uuid"));
    c.imgUrl = r.optString(QStringLiteral("imgUrl"));
    c.products = r.optList(QStringLiteral("products"), &Product::fromJson);
    c.translations = r.optList(QStringLiteral("translations"), &Translation::fromJson);
    c.menuIds = r.optStringList(QStringLiteral("menuIds"));
    c.sortOrder = r.optTruncated<int>(QStringLiteral("sortOrder"));
    return c;
}

OrderedJson MenuCategory::toJson() const {
    using namespace jsonforms;
    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("description"), description);
    o.insert(QStringLiteral("menuIds"), menuIds);
    o.insert(QStringLiteral("imgUrl"), imgUrl);
    o.insert(QStringLiteral("name"), name);
    // Keeps two cases apart: a present but empty product list is written as an empty array, an
    // absent one as a default OrderedJson.
    o.insert(QStringLiteral("products"), optListJson(products, &Product::toJson));
    o.insert(QStringLiteral("store"), store);
    o.insert(QStringLiteral("translations"), optListJson(translations, &Translation::toJson));
    o.insert(QStringLiteral("uuid"), uuid);
    o.insert(QStringLiteral("sortOrder"), sortOrder);
    return o;
}

// Stricter than MenuCategory: description, name, uuid and store have no absent state here,
// although three of these keys or more are optional in a category.
Menu Menu::fromJson(const JsonReader &r) {
    Menu m;
    m.description = r.string(QStringLiteral("description"));
    m.name = r.string(QStringLiteral("name"));
    // Travels as the name of the enum member, such as DINE_IN, and stays nullopt when absent.
    m.type = r.optEnumeration<MenuType>(QStringLiteral("type"));
    m.uuid = r.string(QStringLiteral("uuid"));
    m.sortOrder = r.optTruncated<int>(QStringLiteral("sortOrder"));
    m.store = r.string(QStringLiteral("store"));
    // An absent list becomes an empty one, so toJson writes an array in either case, unlike the
    // optional translations.
    m.menuCategories = r.listOrEmpty(QStringLiteral("menuCategories"), &MenuCategory::fromJson);
    m.imgUrl = r.optString(QStringLiteral("imgUrl"));
    m.translations = r.optList(QStringLiteral("translations"), &Translation::fromJson);
    return m;
}

OrderedJson Menu::toJson() const {
    using namespace jsonforms;
    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("description"), description);
    o.insert(QStringLiteral("imgUrl"), imgUrl);
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("sortOrder"), sortOrder);
    o.insert(QStringLiteral("store"), store);
    o.insert(QStringLiteral("type"), enumJson(type));
    o.insert(QStringLiteral("uuid"), uuid);
    o.insert(QStringLiteral("menuCategories"), listJson(menuCategories, &MenuCategory::toJson));
    o.insert(QStringLiteral("translations"), optListJson(translations, &Translation::toJson));
    return o;
}
