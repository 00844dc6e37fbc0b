#pragma once

#include "models/Category.h"
#include "models/Menu.h"
#include "models/Product.h"
#include "models/SettingEnums.h"
#include "states/CartItem.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The layout and listing rules the menu pages share.
namespace MenuRules {

// Product columns of the flat page beside its 175-wide rail: at least 1.
int flatColumns(int screenWidth);
// Columns of the step pages' grids: at least 1.
int stepColumns(int screenWidth);
// Width to height of a product cell.
double cellRatio(MenuView view, PhotoMode photoMode, bool landscape);

// The products of a category the cart's order type can take, in the category's order.
QList<Product> orderableProducts(const QList<Product> &products, OrderType orderType);
// What the product grid shows: ACTIVE products on sale at `now`, highest sortOrder first; an absent
// sortOrder counts as 0 and equal ones keep their order.
QList<Product> shownProducts(const QList<Product> &products, const QDateTime &now);
// The step menu's categories: those with products that accept the order type, in list order.
QList<Category> stepCategories(const QList<Category> &categories, OrderType orderType);

// "(+)" before the name of a product with options.
QString tileName(const Product &product, const QString &language);

enum class TapAction { Nothing, NotAvailable, AddDirectly, OpenOptions };
// What a tap on a product tile does.
TapAction tapAction(const Product &product, const QDateTime &now);

// A fresh line for the options editor: the product's options sorted by sortOrder, highest first
// (stable, absent = 0) unless `sortOptions` is false, every value at quantity 0, quantity 1 and note "".
CartItem freshLine(Product product, bool sortOptions = true);

} // namespace MenuRules
