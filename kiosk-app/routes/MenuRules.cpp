/*
 * Pure functions that work out grid sizes, filter and order products and categories, decide what a
 * tap does and build a new cart line. They keep no state and take the time as an argument, so the
 * same input gives the same answer. List filters return new lists and leave their input unchanged.
 */
#include "MenuRules.h"

#include <algorithm>

namespace MenuRules {

int flatColumns(int screenWidth) {
    // Integer division drops the part column: 1080 gives 873 / 125 = 6. A screen of 200 gives 0,
    // which `max` lifts to 1.
    return std::max(1, (screenWidth - 175 - 32) / 125);
}

int stepColumns(int screenWidth) {
    // For example, 1080 gives 830 / 200 = 4.
    return std::max(1, (screenWidth - 250) / 200);
}

double cellRatio(MenuView view, PhotoMode photoMode, bool landscape) {
    // Photos matter only in the grid view, where they make cells taller than wide: at 0.7 a cell
    // 140 wide is 200 high. Other views are wide rows whose ratio depends on the orientation
    // alone.
    if (view == MenuView::GRID)
        return photoMode == PhotoMode::SHOW ? 0.7 : 1.35;
    return landscape ? 6.5 : 3.5;
}

QList<Product> orderableProducts(const QList<Product> &products, OrderType orderType) {
    QList<Product> kept;
    for (const Product &product : products) {
        if (product.isOrderable(orderType))
            kept << product;
    }
    return kept;
}

QList<Product> shownProducts(const QList<Product> &products, const QDateTime &now) {
    QList<Product> kept;
    for (const Product &product : products) {
        if (product.status == ProductStatus::ACTIVE && product.isAvailable(now))
            kept << product;
    }
    // The comparison must stay strict, since `>=` would break the ordering that `stable_sort`
    // requires. Orders 2, absent, 5 come out as 5, 2, absent.
    std::stable_sort(kept.begin(), kept.end(), [](const Product &a, const Product &b) {
        return a.sortOrder.value_or(0) > b.sortOrder.value_or(0);
    });
    return kept;
}

QList<Category> stepCategories(const QList<Category> &categories, OrderType orderType) {
    QList<Category> kept;
    for (const Category &category : categories) {
        // Only the category is asked about the order type; its products are not filtered here.
        if (!category.products.isEmpty() && category.checkActive(orderType))
            kept << category;
    }
    return kept;
}

QString tileName(const Product &product, const QString &language) {
    const QString name = product.getNameByLocale(language);
    return product.options.isEmpty() ? name : QStringLiteral("(+)") + name;
}

TapAction tapAction(const Product &product, const QDateTime &now) {
    // Stock is tested before availability, so a product that is sold out and also off sale gives
    // no toast.
    if (product.stock == 0)
        return TapAction::Nothing;
    if (!product.isAvailable(now))
        return TapAction::NotAvailable;
    // A BASIC product skips the editor even if it carries options.
    if (product.type == ProductType::BASIC || product.options.isEmpty())
        return TapAction::AddDirectly;
    return TapAction::OpenOptions;
}

CartItem freshLine(Product product, bool sortOptions) {
    // Sorting comes before the loop so that the line's product and its option states share one
    // order; `product` is a copy, so the caller's stays as it was.
    if (sortOptions)
        std::stable_sort(product.options.begin(), product.options.end(),
                         [](const Option &a, const Option &b) {
                             return a.sortOrder.value_or(0) > b.sortOrder.value_or(0);
                         });
    CartItem line;
    for (const Option &option : product.options) {
        OptionState state;
        state.option = option;
        QList<OptionValueState> values;
        for (const OptionValue &value : option.optionValues)
            values << OptionValueState{value, 0};
        state.optionValuesState = values;
        line.options << state;
    }
    // Moved only now, because the loop above still reads the product's options.
    line.product = std::move(product);
    line.quantity = 1;
    line.note = QString();
    return line;
}

} // namespace MenuRules
