/*
 * Turns the app's menu categories and the cart's order type into the rail rows and product grid of
 * a page, and turns taps into cart, dialog and navigation calls. App and cart must both be set
 * before `start`, which does nothing without them. A selection stores the category's id, filters
 * its products through `MenuRules` into the grid and then emits `categoriesChanged`; the rail rows
 * are rebuilt from the app on each read. Both objects are held by `QPointer`, so they are not
 * owned here and read as null once destroyed, hence the null tests.
 */
#include "MenuPageState.h"

#include "CartLineHandle.h"
#include "MenuRules.h"
#include "l10n/LocalizedTexts.h"
#include "states/AppState.h"
#include "states/CartState.h"
#include "utils/Task.h"
#include "utils/ui/Dialogs.h"
#include "utils/ui/Navigator.h"
#include "utils/ui/UiServices.h"

MenuPageState::MenuPageState(QObject *parent)
    : QObject(parent) {
    connect(LocalizedTexts::instance(), &LocalizedTexts::languageCodeChanged, this, [this] {
        m_grid.languageChanged();
        emit categoriesChanged();
    });
}

void MenuPageState::setApp(AppState *app) {
    if (m_app == app)
        return;
    // Without this the replaced app would go on raising `categoriesChanged` here.
    if (m_app)
        disconnect(m_app, nullptr, this, nullptr);
    m_app = app;
    if (m_app)
        connect(m_app, &AppState::changed, this, &MenuPageState::categoriesChanged);
    emit changed();
}

void MenuPageState::setCart(CartState *cart) {
    if (m_cart == cart)
        return;
    m_cart = cart;
    emit changed();
}

QVariantList MenuPageState::categories() const {
    QVariantList rows;
    if (!m_app)
        return rows;
    for (const MenuCategory &category : m_app->menuCategories()) {
        const QString id = category.uuid.value_or(QString());
        // A category without a uuid is never marked selected; its empty id would otherwise equal
        // the empty id held before the first selection.
        rows << QVariantMap{{QStringLiteral("name"), category.name.value_or(QString())},
                            {QStringLiteral("id"), id},
                            {QStringLiteral("imgUrl"), category.imgUrl.value_or(QString())},
                            {QStringLiteral("selected"), !id.isEmpty() && id == m_selectedCategoryId}};
    }
    return rows;
}

QString MenuPageState::logoUrl() const {
    if (!m_app || !m_app->storeDetail())
        return {};
    return m_app->storeDetail()->logoImgUrl.value_or(QString());
}

// Filters in two steps and counts between them, so `noProducts` speaks of the order type and not
// of the time of day: with 5 orderable products of which 2 are active and on sale now,
// `m_orderable` is 5 and the grid holds 2. Without a cart the order type counts as dine-in. It
// emits nothing itself, so the caller must emit `categoriesChanged` afterwards for `noProducts` to
// be read again.
void MenuPageState::showProducts(const QList<Product> &products) {
    const QList<Product> orderable =
        MenuRules::orderableProducts(products, m_cart ? m_cart->orderType() : OrderType::DINEIN);
    m_orderable = orderable.size();
    m_grid.setProducts(MenuRules::shownProducts(orderable, m_clock()));
}

void MenuPageState::start() {
    if (!m_app || !m_cart)
        return;
    // Shows the first category that has products at once, so the grid need not wait for the load
    // below, which selects index 0 when it is done.
    for (const MenuCategory &category : m_app->menuCategories()) {
        if (category.products && !category.products->isEmpty()) {
            m_selectedCategoryId = category.uuid.value_or(QString());
            showProducts(*category.products);
            emit categoriesChanged();
            break;
        }
    }
    detach(loadMenuCategories(), "menu categories");
}

QCoro::Task<> MenuPageState::loadMenuCategories() {
    QPointer self(this);
    // Without a store profile there is no menu to fetch yet; the page shows what it has.
    if (m_app && !m_app->menuCategoriesLoaded() && m_app->storeDetail()) {
        // The page may be destroyed during the wait, so `self` is tested before any member is
        // touched again.
        QPointer<AppState> app = m_app;
        co_await app->searchCurrentMenuCategory();
        if (!self)
            co_return;
    }
    // `m_app` is read anew because it can have been replaced or destroyed during the wait; with no
    // categories the selection stays as it was.
    if (m_app && !m_app->menuCategories().isEmpty())
        selectCategory(0);
}

// An index outside the list leaves selection and grid alone, while a valid category without
// products empties the grid.
void MenuPageState::selectCategory(int index) {
    if (!m_app || index < 0 || index >= m_app->menuCategories().size())
        return;
    const MenuCategory &category = m_app->menuCategories().at(index);
    m_selectedCategoryId = category.uuid.value_or(QString());
    showProducts(category.products.value_or(QList<Product>()));
    emit categoriesChanged();
}

void MenuPageState::tapProduct(int row) {
    // `row` counts in the filtered and sorted grid, not in the category's own product list.
    if (!m_cart || row < 0 || row >= m_grid.products().size())
        return;
    const Product product = m_grid.products().at(row);
    // The clock is read again at the tap, so a product that was on sale when the grid was filled
    // can be answered as not available now.
    switch (MenuRules::tapAction(product, m_clock())) {
    case MenuRules::TapAction::Nothing:
        return;
    case MenuRules::TapAction::NotAvailable:
        m_cart->element().showToast(LocalizedTexts::instance()->byKey(QStringLiteral("itemNA")),
                                    ToastPosition::Center, 2000);
        return;
    case MenuRules::TapAction::AddDirectly:
        m_cart->addToCart({}, product);
        emit flyToCart(row);
        return;
    case MenuRules::TapAction::OpenOptions:
        // No `flyToCart` here, as nothing is in the cart yet; the dialog gets a fresh line and the
        // row of the tapped tile.
        m_cart->element().dialogs().open(
            QStringLiteral("ProductDialog"),
            {{QStringLiteral("line"), QVariant::fromValue(MenuRules::freshLine(product))},
             {QStringLiteral("row"), row}});
        return;
    }
}

void MenuPageState::back() {
    if (!m_cart)
        return;
    m_cart->element().navigator().pop();
    // The cancellation keeps the order it started with while the cart is emptied at once.
    detach(m_cart->cancelOrder(), "cancel order");
    m_cart->emptyCart();
}

void MenuPageState::viewCart() {
    // An empty cart makes the tap do nothing.
    if (m_cart && m_cart->cartTotalQuantity() >= 1)
        m_cart->element().navigator().pushNamed(QStringLiteral("/cart"));
}

void MenuPageState::openSettings() {
    if (!m_cart || !m_app)
        return;
    if (m_app->hasPin())
        m_cart->element().dialogs().open(QStringLiteral("PincodeDialog"),
                                         {{QStringLiteral("setMode"), false}});
    else
        m_cart->element().navigator().pushNamed(QStringLiteral("/setting"));
}

void MenuPageState::callService() {
    if (m_app)
        detach(m_app->callService(), "call service");
}

QCoro::Task<> MenuPageState::_showProductDialog(Product product, int row) {
    QPointer self(this);
    QPointer<CartState> cart = m_cart;
    const QString name = QStringLiteral("ProductDialog");
    // Lives until the dialog has closed, also when the page went away meanwhile.
    auto handle = std::make_unique<CartLineHandle>(MenuRules::freshLine(product));
    QVariantMap arguments;
    arguments.insert(QStringLiteral("line"), QVariant::fromValue<QObject *>(handle.get()));
    auto shown = cart->element().dialogs().show(name, arguments);
    const QVariant added = co_await std::move(shown);
    // The editor closes the dialog with true once the line is in the cart: then the tile flies.
    if (self && added.toBool())
        emit flyToCart(row);
}
