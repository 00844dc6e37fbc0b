#pragma once

#include "ProductGridModel.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

#include "states/AppState.h"
#include "states/CartState.h"

// The flat menu page's view state: the selected rail entry, its products and the tap rules.
class MenuPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppState *app READ app WRITE setApp NOTIFY changed)
    Q_PROPERTY(CartState *cart READ cart WRITE setCart NOTIFY changed)
    // Rail entries: name, id, imgUrl, selected.
    Q_PROPERTY(QVariantList categories READ categories NOTIFY categoriesChanged)
    Q_PROPERTY(QString selectedCategoryId READ selectedCategoryId NOTIFY categoriesChanged)
    // The selected category's orderable products, as the grid shows them.
    Q_PROPERTY(ProductGridModel *products READ products CONSTANT)
    // The store logo's address, empty without one.
    Q_PROPERTY(QString logoUrl READ logoUrl NOTIFY categoriesChanged)
    // The selected category has no orderable product at all.
    Q_PROPERTY(bool noProducts READ noProducts NOTIFY categoriesChanged)
public:
    using Clock = std::function<QDateTime()>;

    explicit MenuPageState(QObject *parent = nullptr);

    [[nodiscard]] AppState *app() const { return m_app; }
    void setApp(AppState *app);
    [[nodiscard]] CartState *cart() const { return m_cart; }
    void setCart(CartState *cart);
    [[nodiscard]] QVariantList categories() const;
    [[nodiscard]] QString selectedCategoryId() const { return m_selectedCategoryId; }
    [[nodiscard]] ProductGridModel *products() { return &m_grid; }
    [[nodiscard]] QString logoUrl() const;
    [[nodiscard]] bool noProducts() const { return m_orderable == 0; }
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // Entry: preselects, then loads the categories when needed and selects the first.
    Q_INVOKABLE void start();
    Q_INVOKABLE void selectCategory(int index);
    // A tap on grid row `row`: nothing, a toast, a direct add (then `flyToCart`) or the options dialog.
    Q_INVOKABLE void tapProduct(int row);
    // Closes the page, declines the held order in the background and empties the cart.
    Q_INVOKABLE void back();
    Q_INVOKABLE void viewCart();
    // The store logo held for 7 s: the PIN dialog, or the settings when no PIN is set.
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void callService();

signals:
    void changed();
    void categoriesChanged();
    // Starts the flight of the tile at `row` and the view-cart bounce.
    void flyToCart(int row);

private:
    QCoro::Task<> loadMenuCategories();
    QCoro::Task<> _showProductDialog(Product product, int row);
    void showProducts(const QList<Product> &products);

    QPointer<AppState> m_app;
    QPointer<CartState> m_cart;
    ProductGridModel m_grid;
    QString m_selectedCategoryId;
    qsizetype m_orderable = 0;
    Clock m_clock = [] {
        return QDateTime::currentDateTime();
    };
};
