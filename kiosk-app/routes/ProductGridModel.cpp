/*
 * Exposes a list of products to QML as a flat, read-only list model. Rows are replaced wholesale
 * by setProducts, and data() computes names on demand in the current language, so a language
 * switch needs a signal but no new rows.
 */
#include "ProductGridModel.h"

#include "MenuRules.h"
#include "MoneyText.h"
#include "l10n/LocalizedTexts.h"

ProductGridModel::ProductGridModel(QObject *parent)
    : QAbstractListModel(parent) {}

// A flat list has no children, so a valid parent reports zero rows.
int ProductGridModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_products.size());
}

QVariant ProductGridModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Product &product = m_products.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return MenuRules::tileName(product, LocalizedTexts::instance()->languageCode());
    case PriceTextRole:
        return MoneyText::shortPrice(product.price);
    case ImageUrlRole:
        return product.imgUrl.value_or(QString());
    case DescriptionRole:
        return product.description.value_or(QString());
    case AnimationKeyRole:
        return QVariant::fromValue(product.animationKey);
    case HasOptionsRole:
        return !product.options.isEmpty();
    case ProductIdRole:
        return product.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> ProductGridModel::roleNames() const {
    return {{NameRole, "name"},
            {PriceTextRole, "priceText"},
            {ImageUrlRole, "imageUrl"},
            {DescriptionRole, "description"},
            {AnimationKeyRole, "animationKey"},
            {HasOptionsRole, "hasOptions"},
            {ProductIdRole, "productId"}};
}

// The swap must sit between the reset calls, so views drop their old indexes before reading new
// rows.
void ProductGridModel::setProducts(QList<Product> products) {
    beginResetModel();
    m_products = std::move(products);
    endResetModel();
}

// An empty model is skipped because its last row would be -1. The role list must include each role
// whose text depends on the language.
void ProductGridModel::languageChanged() {
    if (!m_products.isEmpty())
        emit dataChanged(index(0), index(int(m_products.size()) - 1), {NameRole, Qt::DisplayRole});
}
