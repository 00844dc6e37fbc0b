/*
 * Drives the step-by-step ordering pages from the app's categories, the cart's order type and the
 * route argument. These inputs may arrive in any order: each setter calls refreshCategory, which
 * fills the grid once app, cart and category id are present. Tapping a product then ends in a
 * toast, a direct add or the options page. Navigation and toasts are reached through the cart, so
 * those actions do nothing without one.
 */
#include "StepPagesState.h"

#include "MenuRules.h"
#include "l10n/LocalizedTexts.h"
#include "states/RouteArguments.h"
#include "utils/ui/Navigator.h"
#include "utils/ui/UiServices.h"

namespace {

QString language() {
    return LocalizedTexts::instance()->languageCode();
}

} // namespace

StepPagesState::StepPagesState(QObject *parent)
    : QObject(parent) {
    // Category names are read in the current language on each call, so changed() is enough for
    // them, while the grid has to announce its own rows.
    connect(LocalizedTexts::instance(), &LocalizedTexts::languageCodeChanged, this, [this] {
        m_grid.languageChanged();
        emit changed();
    });
}

void StepPagesState::setApp(AppState *app) {
    if (m_app == app)
        return;
    // Drops the old app's connections to this object, so its later changes no longer reach these
    // pages.
    if (m_app)
        disconnect(m_app, nullptr, this, nullptr);
    m_app = app;
    if (m_app)
        connect(m_app, &AppState::changed, this, &StepPagesState::changed);
    refreshCategory();
    emit changed();
}

void StepPagesState::setCart(CartState *cart) {
    if (m_cart == cart)
        return;
    m_cart = cart;
    refreshCategory();
    emit changed();
}

QVariantList StepPagesState::categories() const {
    QVariantList rows;
    if (!m_app || !m_cart)
        return rows;
    for (const Category &category : MenuRules::stepCategories(m_app->categories(), m_cart->orderType()))
        rows << QVariantMap{{QStringLiteral("id"), category.id},
                            {QStringLiteral("name"), category.getNameByLocale(language())},
                            {QStringLiteral("imgUrl"), category.imgUrl.value_or(QString())}};
    return rows;
}

// The argument's type tells which page is being opened: a category id fills the grid, a product
// yields a name and a fresh line. Other arguments are stored without further effect.
void StepPagesState::setRouteArgs(const QVariant &args) {
    m_routeArgs = args;
    if (args.canConvert<CategoryArguments>()) {
        m_categoryId = args.value<CategoryArguments>().categoryId;
        refreshCategory();
    } else if (args.canConvert<ProductArguments>()) {
        const Product product = args.value<ProductArguments>().product;
        m_productName = product.getNameByLocale(language());
        // The step page keeps the product's own option order.
        m_productLine = QVariant::fromValue(MenuRules::freshLine(product, false));
    }
    emit changed();
}

// With an input still missing it returns early and leaves the grid as it is.
void StepPagesState::refreshCategory() {
    if (!m_app || !m_cart || m_categoryId.isEmpty())
        return;
    for (const Category &category : m_app->categories()) {
        if (category.id == m_categoryId) {
            // Listed in the category's order: status and times are checked only at the tap.
            m_grid.setProducts(MenuRules::orderableProducts(category.products, m_cart->orderType()));
            return;
        }
    }
    // The store data changed and the category is gone: nothing to offer.
    m_grid.setProducts({});
}

// Searches the app's full category list, not the one filtered for the step menu, so a name is
// found even for a category that menu leaves out.
QString StepPagesState::categoryName() const {
    if (!m_app)
        return {};
    for (const Category &category : m_app->categories()) {
        if (category.id == m_categoryId)
            return category.getNameByLocale(language());
    }
    return {};
}

QString StepPagesState::productName() const {
    return m_productName;
}

void StepPagesState::selectCategory(const QString &categoryId) {
    if (!m_cart)
        return;
    CategoryArguments args;
    args.categoryId = categoryId;
    m_cart->element().navigator().pushNamed(QStringLiteral("/category"), QVariant::fromValue(args));
}

// The row comes from QML and is checked against the current grid, which may have been refilled
// since the tile was drawn.
void StepPagesState::tapProduct(int row) {
    if (!m_cart || row < 0 || row >= m_grid.products().size())
        return;
    const Product product = m_grid.products().at(row);
    UiServices &ui = m_cart->element();
    if (!product.isAvailable()) {
        ui.showToast(LocalizedTexts::instance()->byKey(QStringLiteral("itemNA")), ToastPosition::Center,
                     2000);
        return;
    }
    // Either condition is enough: a BASIC product is added directly even if it lists options, and
    // any product without options has nothing to choose.
    if (product.type == ProductType::BASIC || product.options.isEmpty()) {
        m_cart->addToCart({}, product);
        ui.showToast(LocalizedTexts::instance()->byKey(QStringLiteral("addToCartSuccess")),
                     ToastPosition::Bottom, 2000);
        ui.navigator().pop();
        return;
    }
    ProductArguments args;
    args.product = product;
    ui.navigator().pushNamed(QStringLiteral("/product"), QVariant::fromValue(args));
}

// An empty cart makes this a no-op, so the cart page is not opened from here without items.
void StepPagesState::viewCart() {
    if (m_cart && m_cart->cartTotalQuantity() >= 1)
        m_cart->element().navigator().pushNamed(QStringLiteral("/cart"));
}

void StepPagesState::back() {
    if (!m_cart)
        return;
    m_cart->element().navigator().pop();
    m_cart->emptyCart();
}
