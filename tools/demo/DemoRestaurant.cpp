/*
 * Loads a restaurant from JSON and expands it once, so that later reads need no lookups by product
 * id. load() first fills in the image addresses, then indexes the products, then replaces the
 * product ids in tags, categories and menus by the full product objects. That order matters,
 * because withProducts() searches the index built just before. Any failure leaves load() as a
 * LoadError, so a caller never gets a half-filled restaurant. Afterwards the accessors only read
 * or copy.
 */
#include "DemoRestaurant.h"

#include <QFile>
#include <QJsonDocument>

namespace {

// Replaces "{images}" in every text of the value.
QJsonValue withImages(const QJsonValue &value, const QString &imagesUrl) {
    // Rebuilds the value recursively, since the JSON classes hand out copies. Object keys stay as
    // they are, and numbers, booleans and null pass through unchanged.
    if (value.isString()) {
        QString text = value.toString();
        return text.replace(QStringLiteral("{images}"), imagesUrl);
    }
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &v : value.toArray())
            out.append(withImages(v, imagesUrl));
        return out;
    }
    if (value.isObject()) {
        QJsonObject out;
        const QJsonObject o = value.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            out.insert(it.key(), withImages(it.value(), imagesUrl));
        return out;
    }
    return value;
}

QJsonArray arrayOf(const QJsonObject &o, const char *key) {
    const QJsonValue v = o.value(QLatin1String(key));
    // A missing key reads as undefined, which is not an array either. Each list asked for here
    // must therefore be in the file, if only as [].
    if (!v.isArray())
        throw DemoRestaurant::LoadError(std::string("restaurant file: \"") + key + "\" must be a list");
    return v.toArray();
}

} // namespace

DemoRestaurant DemoRestaurant::load(const QString &path, const QString &imagesUrl) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw LoadError("cannot read the restaurant file " + path.toStdString());
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw LoadError("restaurant file " + path.toStdString() + ": " + error.errorString().toStdString() +
                        " at offset " + std::to_string(error.offset));
    // Done on the whole tree before anything is read from it, so the products copied into groups
    // later already carry final addresses.
    const QJsonObject root = withImages(doc.object(), imagesUrl).toObject();

    DemoRestaurant r;
    r.m_account = root.value(QLatin1String("account")).toObject();
    r.m_store = root.value(QLatin1String("store")).toObject();
    // toString() gives an empty text for anything but a JSON string, so an id written as a number
    // is refused here too.
    if (r.storeId().isEmpty() || r.storeName().isEmpty())
        throw LoadError("restaurant file: the store needs an \"id\" and a \"name\"");
    r.m_tables = arrayOf(root, "tables");
    r.m_printZones = arrayOf(root, "printZones");
    r.m_ads = arrayOf(root, "ads");
    for (const QJsonValue &v : arrayOf(root, "products")) {
        QJsonObject p = v.toObject();
        const QString id = p.value(QLatin1String("id")).toString();
        if (id.isEmpty())
            throw LoadError("restaurant file: a product has no \"id\"");
        // A product "p1" without the key gets imagesUrl + "/product/p1.svg". The test is for the
        // key, so an "imgUrl" that is present but empty is kept.
        if (!p.contains(QLatin1String("imgUrl")))
            p.insert(QStringLiteral("imgUrl"),
                     imagesUrl + QStringLiteral("/product/") + id + QStringLiteral(".svg"));
        // With two products of the same id, the later one in the file replaces the earlier.
        r.m_products.insert(id, p);
    }
    r.m_tags = r.withProducts(arrayOf(root, "tags"), QStringLiteral("tags"));
    r.m_categories = r.withProducts(arrayOf(root, "categories"), QStringLiteral("categories"));
    for (const QJsonValue &v : arrayOf(root, "menus")) {
        QJsonObject menu = v.toObject();
        const QString uuid = menu.value(QLatin1String("uuid")).toString();
        // Menus nest their groups one level deeper, so the expansion runs on each menu's own list.
        // A menu without "menuCategories" gets an empty list rather than an error.
        menu.insert(QStringLiteral("menuCategories"),
                    r.withProducts(menu.value(QLatin1String("menuCategories")).toArray(),
                                   QStringLiteral("menu ") + uuid));
        // QHash has no stable order, so this list keeps the order of the file for menuList() and
        // fullMenus().
        r.m_menuOrder.append(uuid);
        r.m_menus.insert(uuid, menu);
    }
    return r;
}

QJsonArray DemoRestaurant::withProducts(const QJsonArray &groups, const QString &where) const {
    QJsonArray out;
    for (const QJsonValue &g : groups) {
        QJsonObject group = g.toObject();
        QJsonArray products;
        for (const QJsonValue &id : group.value(QLatin1String("products")).toArray()) {
            const auto it = m_products.constFind(id.toString());
            // An entry that is not a string becomes an empty id, which load() never puts in the
            // index, so it fails here like an unknown one.
            if (it == m_products.constEnd())
                throw LoadError(QStringLiteral("restaurant file: %1 names the unknown product %2")
                                    .arg(where, id.toString())
                                    .toStdString());
            products.append(*it);
        }
        // The list of ids is overwritten under the same key: ["p1", "p2"] becomes the two full
        // objects, in the same order.
        group.insert(QStringLiteral("products"), products);
        out.append(group);
    }
    return out;
}

QJsonArray DemoRestaurant::menuList() const {
    QJsonArray out;
    for (const QString &uuid : m_menuOrder) {
        QJsonObject menu = m_menus.value(uuid);
        // Removes the key from a local copy; the stored menu keeps its categories for the other
        // readers.
        menu.remove(QStringLiteral("menuCategories"));
        out.append(menu);
    }
    return out;
}

QJsonArray DemoRestaurant::menuCategories(const QString &menuUuid) const {
    // An unknown menu gives an empty list, just as a menu without categories does; hasMenu() tells
    // the two cases apart.
    return m_menus.value(menuUuid).value(QLatin1String("menuCategories")).toArray();
}

QJsonArray DemoRestaurant::fullMenus() const {
    QJsonArray out;
    for (const QString &uuid : m_menuOrder)
        out.append(m_menus.value(uuid));
    return out;
}
