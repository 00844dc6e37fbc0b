/*
 * Checks the rules behind the menu pages as plain functions: layout numbers, price texts, which
 * products and categories appear, and what a tap on a tile does. Inputs are built in place and the
 * time of day is passed in, so no result hangs on the clock. The last test feeds products through
 * ProductGridModel and expects the same names and prices that the rules give.
 */
#include "ScreenFixtures.h"
#include "routes/MenuRules.h"
#include "routes/MoneyText.h"
#include "routes/ProductGridModel.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace screens;
using namespace Qt::StringLiterals;

class TestMenuRules : public QObject {
    Q_OBJECT
private slots:
    void columns_data();
    void columns();
    void cellRatio_data();
    void cellRatio();
    void priceForms_data();
    void priceForms();
    void shownProductsFilterAndSortStably();
    void orderableAndStepCategories();
    void tapActions_data();
    void tapActions();
    void tileNames();
    void gridModel();
};

// The step layout gets at most as many columns as the flat one: 6 against 4 at 1080. The result
// never drops below 1, even at a width of 100.
void TestMenuRules::columns_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("flat");
    QTest::addColumn<int>("step");
    QTest::newRow("300") << 300 << 1 << 1;
    QTest::newRow("400") << 400 << 1 << 1;
    QTest::newRow("1080") << 1080 << 6 << 4;
    QTest::newRow("1920") << 1920 << 13 << 8;
    QTest::newRow("narrower than the rail") << 100 << 1 << 1;
}

void TestMenuRules::columns() {
    QFETCH(int, width);
    QFETCH(int, flat);
    QFETCH(int, step);
    QCOMPARE(MenuRules::flatColumns(width), flat);
    QCOMPARE(MenuRules::stepColumns(width), step);
}

// The enums travel as int columns and are cast back in cellRatio().
void TestMenuRules::cellRatio_data() {
    QTest::addColumn<int>("view");
    QTest::addColumn<int>("photo");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<double>("ratio");
    QTest::newRow("grid with photos") << int(MenuView::GRID) << int(PhotoMode::SHOW) << false << 0.7;
    QTest::newRow("grid without photos") << int(MenuView::GRID) << int(PhotoMode::HIDE) << true << 1.35;
    QTest::newRow("list portrait") << int(MenuView::LIST) << int(PhotoMode::SHOW) << false << 3.5;
    QTest::newRow("list landscape") << int(MenuView::LIST) << int(PhotoMode::HIDE) << true << 6.5;
}

void TestMenuRules::cellRatio() {
    QFETCH(int, view);
    QFETCH(int, photo);
    QFETCH(bool, landscape);
    QFETCH(double, ratio);
    // QCOMPARE compares doubles with a relative tolerance, so a ratio that is computed need not
    // match to the last bit.
    QCOMPARE(MenuRules::cellRatio(MenuView(view), PhotoMode(photo), landscape), ratio);
}

// Three forms of one amount in cents. The tile drops trailing zeros (550 gives $5.5, 500 gives
// $5), oneDecimal keeps at least one digit but never cuts cents (500 gives 5.0, 505 gives 5.05),
// and twoDecimals is fixed.
void TestMenuRules::priceForms_data() {
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("tile");
    QTest::addColumn<QString>("oneDecimal");
    QTest::addColumn<QString>("twoDecimals");
    QTest::newRow("500") << qint64(500) << u"$5"_s << u"5.0"_s << u"5.00"_s;
    QTest::newRow("505") << qint64(505) << u"$5.05"_s << u"5.05"_s << u"5.05"_s;
    QTest::newRow("550") << qint64(550) << u"$5.5"_s << u"5.5"_s << u"5.50"_s;
    QTest::newRow("1299") << qint64(1299) << u"$12.99"_s << u"12.99"_s << u"12.99"_s;
    QTest::newRow("0") << qint64(0) << u"$0"_s << u"0.0"_s << u"0.00"_s;
    // Below ten cents the zero after the point must survive: 7 is 0.07, not 0.7.
    QTest::newRow("7") << qint64(7) << u"$0.07"_s << u"0.07"_s << u"0.07"_s;
}

void TestMenuRules::priceForms() {
    QFETCH(qint64, cents);
    QFETCH(QString, tile);
    QFETCH(QString, oneDecimal);
    QFETCH(QString, twoDecimals);
    QCOMPARE(MoneyText::shortPrice(cents), tile);
    QCOMPARE(MoneyText::oneDecimal(cents), oneDecimal);
    QCOMPARE(MoneyText::twoDecimals(cents), twoDecimals);
}

void TestMenuRules::shownProductsFilterAndSortStably() {
    // This date is a Monday, the day 1 in the availableTimes below, and noon lies inside 11:00 to
    // 13:00 but outside 15:00 to 16:00.
    const QDateTime monday(QDate(2026, 12, 21), QTime(12, 0));
    QList<Product> products;
    // Rank 0 and no rank alternate and must count as equal, so the forty keep the order they were
    // added in. A short list could come out right by luck even from an unstable sort.
    for (int i = 0; i < 40; ++i)
        products << product(u"Equal %1"_s.arg(i), 100, {}, i % 2 ? std::optional<int>(0) : std::nullopt);
    // Placed in the middle of the equal ones, so only its rank of 9 can bring it to the front.
    products.insert(5, product(u"Top"_s, 100, {}, 9));
    // The three products to be dropped carry rank 20: if the filter let one through, it would come
    // before Top.
    Product inactive = product(u"Inactive"_s, 100, {}, 20);
    inactive.status = ProductStatus::INACTIVE;
    Product draft = product(u"Draft"_s, 100, {}, 20);
    draft.status = ProductStatus::DRAFT;
    Product closed = product(u"Closed"_s, 100, {}, 20);
    closed.availableTimes = {AvailableTime{{1}, u"15:00"_s, u"16:00"_s}};
    // Rank -1 sorts behind the products without a rank, which shows that a missing rank counts as
    // 0 and not as the lowest.
    Product open = product(u"Open"_s, 100, {}, -1);
    open.availableTimes = {AvailableTime{{1}, u"11:00"_s, u"13:00"_s}};
    products << inactive << draft << closed << open;

    QStringList names;
    for (const Product &p : MenuRules::shownProducts(products, monday))
        names << p.name;
    QStringList expected{u"Top"_s};
    for (int i = 0; i < 40; ++i)
        expected << u"Equal %1"_s.arg(i);
    expected << u"Open"_s;
    QCOMPARE(names, expected);
}

void TestMenuRules::orderableAndStepCategories() {
    Product dineInOnly = product(u"DineIn"_s, 100);
    dineInOnly.config.acceptTakeaway = u"UNAVAILABLE"_s;
    Product soldOut = product(u"SoldOut"_s, 100);
    soldOut.stock = 0;
    Product inactive = product(u"Inactive"_s, 100);
    inactive.status = ProductStatus::INACTIVE;
    // Dine-in only and stock 0 are left out for takeaway. The inactive product stays: status is
    // not looked at here but in shownProducts().
    const QList<Product> orderable =
        MenuRules::orderableProducts({dineInOnly, soldOut, inactive}, OrderType::TAKEAWAY);
    QCOMPARE(orderable.size(), 1);
    QCOMPARE(orderable.first().name, u"Inactive"_s);

    // A category is kept if at least one of its products can be ordered this way. The empty one is
    // therefore never kept, and "Dine only" appears for DINEIN alone; the kept ones stay in the
    // given order.
    Category takeawayless{u"Dine only"_s, u"c1"_s, std::nullopt, 0, {dineInOnly}, {}};
    Category empty{u"Empty"_s, u"c2"_s, std::nullopt, 0, {}, {}};
    Category both{u"Both"_s, u"c3"_s, std::nullopt, 0, {inactive}, {}};
    QStringList names;
    for (const Category &c : MenuRules::stepCategories({takeawayless, empty, both}, OrderType::TAKEAWAY))
        names << c.name;
    QCOMPARE(names, QStringList{u"Both"_s});
    names.clear();
    for (const Category &c : MenuRules::stepCategories({takeawayless, empty, both}, OrderType::DINEIN))
        names << c.name;
    QCOMPARE(names, (QStringList{u"Dine only"_s, u"Both"_s}));
}

void TestMenuRules::tapActions_data() {
    QTest::addColumn<Product>("product");
    QTest::addColumn<int>("action");
    const Option size = option(u"Size"_s, 0, 1, {value(u"L"_s, 100, 1)});
    // It has no options, so without the stock rule the tap would add it directly.
    Product soldOut = product(u"S"_s, 100);
    soldOut.stock = 0;
    // It has options too, so the expected NotAvailable shows that the times are checked before the
    // options dialog is considered.
    Product closed = product(u"C"_s, 100, {size});
    closed.availableTimes = {AvailableTime{{1}, u"15:00"_s, u"16:00"_s}};
    // For BASIC the type wins over the options: the tap adds the product without asking.
    Product basicWithOptions = product(u"B"_s, 100, {size});
    basicWithOptions.type = ProductType::BASIC;
    QTest::newRow("present stock 0") << soldOut << int(MenuRules::TapAction::Nothing);
    QTest::newRow("outside its times") << closed << int(MenuRules::TapAction::NotAvailable);
    QTest::newRow("no options") << product(u"P"_s, 100) << int(MenuRules::TapAction::AddDirectly);
    QTest::newRow("BASIC with options") << basicWithOptions << int(MenuRules::TapAction::AddDirectly);
    QTest::newRow("options") << product(u"O"_s, 100, {size}) << int(MenuRules::TapAction::OpenOptions);
}

void TestMenuRules::tapActions() {
    QFETCH(Product, product);
    QFETCH(int, action);
    // Monday noon again, which is what puts the product sold from 15:00 to 16:00 outside its
    // times.
    const QDateTime monday(QDate(2026, 12, 21), QTime(12, 0));
    QCOMPARE(int(MenuRules::tapAction(product, monday)), action);
}

// The (+) marks a product with options, here even though Size has no values. The name comes from
// the translation whose language matches; for en there is none, so the product's own name is used.
void TestMenuRules::tileNames() {
    Product p = product(u"Noodle"_s, 100, {option(u"Size"_s, 0, 1, {})});
    p.translations = {Translation{std::nullopt, u"面"_s, u"zh"_s, LanguageCode::ZH_CN}};
    QCOMPARE(MenuRules::tileName(p, u"en"_s), u"(+)Noodle"_s);
    QCOMPARE(MenuRules::tileName(p, u"zh"_s), u"(+)面"_s);
    QCOMPARE(MenuRules::tileName(product(u"Rice"_s, 100), u"en"_s), u"Rice"_s);
}

void TestMenuRules::gridModel() {
    ProductGridModel model;
    // Has to exist before setProducts() to follow the model's signals from the first change.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setProducts({product(u"Rice"_s, 1200), product(u"Noodle"_s, 1250, {option(u"S"_s, 0, 1, {})})});
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.data(model.index(0), ProductGridModel::PriceTextRole).toString(), u"$12"_s);
    QCOMPARE(model.data(model.index(1), ProductGridModel::NameRole).toString(), u"(+)Noodle"_s);
    // 1250 cents in the short tile form, with the trailing zero dropped.
    QCOMPARE(model.data(model.index(1), ProductGridModel::PriceTextRole).toString(), u"$12.5"_s);
    QVERIFY(model.data(model.index(1), ProductGridModel::HasOptionsRole).toBool());
    model.setProducts({});
    QCOMPARE(model.rowCount(), 0);
}

// A core application is enough, since no window is opened.
QTEST_GUILESS_MAIN(TestMenuRules)
#include "tst_menurules.moc"
