#pragma once

#include "ProductGridModel.h"
#include "states/AppState.h"
#include "states/CartState.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The view state of the step pages: the category tiles of "/menu_step", the products of one
// category on "/category" and the fresh line of "/product".
class StepPagesState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppState *app READ app WRITE setApp NOTIFY changed)
    Q_PROPERTY(CartState *cart READ cart WRITE setCart NOTIFY changed)
    // Category tiles: id, name, imgUrl.
    Q_PROPERTY(QVariantList categories READ categories NOTIFY changed)
    // "/category": the route's argument picks the category.
    Q_PROPERTY(QVariant routeArgs READ routeArgs WRITE setRouteArgs NOTIFY changed)
    Q_PROPERTY(QString categoryName READ categoryName NOTIFY changed)
    Q_PROPERTY(ProductGridModel *products READ products CONSTANT)
    // "/product": the product's name and its fresh line (a CartItem in a QVariant).
    Q_PROPERTY(QString productName READ productName NOTIFY changed)
    Q_PROPERTY(QVariant productLine READ productLine NOTIFY changed)
public:
    explicit StepPagesState(QObject *parent = nullptr);

    [[nodiscard]] AppState *app() const { return m_app; }
    void setApp(AppState *app);
    [[nodiscard]] CartState *cart() const { return m_cart; }
    void setCart(CartState *cart);
    [[nodiscard]] QVariantList categories() const;
    [[nodiscard]] QVariant routeArgs() const { return m_routeArgs; }
    void setRouteArgs(const QVariant &args);
    [[nodiscard]] QString categoryName() const;
    [[nodiscard]] ProductGridModel *products() { return &m_grid; }
    [[nodiscard]] QString productName() const;
    [[nodiscard]] QVariant productLine() const { return m_productLine; }

    Q_INVOKABLE void selectCategory(const QString &categoryId);
    // "/category" tile tap: toast, direct add and back, or "/product".
    Q_INVOKABLE void tapProduct(int row);
    Q_INVOKABLE void viewCart();
    // "/menu_step" back: closes the page and empties the cart (a held order stays as it is).
    Q_INVOKABLE void back();

signals:
    void changed();

private:
    void refreshCategory();

    QPointer<AppState> m_app;
    QPointer<CartState> m_cart;
    QVariant m_routeArgs;
    QString m_categoryId;
    ProductGridModel m_grid;
    QVariant m_productLine;
    QString m_productName;
};
