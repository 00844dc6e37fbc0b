#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <stdexcept>

// The demo restaurant as the backend serves it, read from an editable JSON file. Products are
// written once under "products" and named by id elsewhere; "{images}" in any address becomes the
// peer's image folder. A broken reference fails the load with the path of the culprit.
class DemoRestaurant {
public:
    struct LoadError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // Throws LoadError when the file cannot be read or names a product it does not hold.
    static DemoRestaurant load(const QString &path, const QString &imagesUrl);

    [[nodiscard]] QString storeId() const { return m_store.value(QLatin1String("id")).toString(); }
    [[nodiscard]] QString storeName() const { return m_store.value(QLatin1String("name")).toString(); }
    [[nodiscard]] const QJsonObject &account() const { return m_account; }
    // The profile without tables and print zones (they have their own endpoints).
    [[nodiscard]] const QJsonObject &profile() const { return m_store; }
    [[nodiscard]] const QJsonArray &tables() const { return m_tables; }
    [[nodiscard]] const QJsonArray &printZones() const { return m_printZones; }
    [[nodiscard]] const QJsonArray &tags() const { return m_tags; }
    [[nodiscard]] const QJsonArray &categories() const { return m_categories; }
    [[nodiscard]] const QJsonArray &ads() const { return m_ads; }
    // Menus as listed (without their categories) and one menu's categories with products.
    [[nodiscard]] QJsonArray menuList() const;
    [[nodiscard]] QJsonArray menuCategories(const QString &menuUuid) const;
    [[nodiscard]] bool hasMenu(const QString &menuUuid) const { return m_menus.contains(menuUuid); }
    [[nodiscard]] QJsonObject product(const QString &id) const { return m_products.value(id); }
    [[nodiscard]] const QHash<QString, QJsonObject> &products() const { return m_products; }
    // Menus in the station's snapshot form: each with its categories and products.
    [[nodiscard]] QJsonArray fullMenus() const;

private:
    QJsonArray withProducts(const QJsonArray &groups, const QString &where) const;

    QJsonObject m_account;
    QJsonObject m_store;
    QJsonArray m_tables;
    QJsonArray m_printZones;
    QJsonArray m_tags;
    QJsonArray m_categories;
    QJsonArray m_ads;
    QList<QString> m_menuOrder;
    QHash<QString, QJsonObject> m_menus;
    QHash<QString, QJsonObject> m_products;
};
