/*
 * Drives the history page in a real window through taps on named items, using the machine's own
 * date. Each test starts its own harness, fills the database if it needs orders, and only then
 * opens the page, so the first load finds them. Steps wait for items or texts to appear, and
 * screenshots are taken along the way. Each test ends with the check for warnings, so that it
 * covers all steps before it.
 */
#include "HistoryFixtures.h"
#include "ScreenHarness.h"
#include "db/AppDatabase.h"
#include "states/AppRoot.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace historyfixtures;
using testsupport::ScreenHarness;

namespace {

// Uses the machine's local zone, unlike at() from the fixtures, which is fixed to Sydney.
QDateTime todayAt(int hour, int minute) {
    return QDateTime(QDate::currentDate(), QTime(hour, minute));
}

// The amount depends on the number, so orders can be told apart: order 42 has 1250 + 110 * 42 =
// 5870 cents. Only dine-in orders get a table, such as "T1" for order 1.
OrdersCompanion order(int n, const QDateTime &at, OrderType type, PaymentStatus payment,
                      OrderStatus status = OrderStatus::PENDING) {
    OrdersCompanion c =
        OrdersCompanion::insert(id(n), n, type, at, 1250 + 110 * n, 1250 + 110 * n, payment,
                                (1250 + 110 * n) / 11, status, u"5f0e8a11-0000-4000-8000-0000000000aa"_s);
    if (type == OrderType::DINEIN)
        c.tableCode = u"T%1"_s.arg(n);
    return c;
}

// A busy morning: every type and payment state, one cancelled order, and a take-away with its
// customer, note, options and two payments.
void fill(AppDatabase &db) {
    // Position i becomes order i + 1 at 09:00 plus 5 * i minutes. The tests count on this mix:
    // five orders are dine-in (1, 4, 6, 8 and 10), and three of those are paid (1, 8 and 10).
    // Position 5, order 6, is the cancelled one.
    const QList<std::pair<OrderType, PaymentStatus>> kinds{
        {OrderType::DINEIN, PaymentStatus::PAID},     {OrderType::TAKEAWAY, PaymentStatus::UNPAID},
        {OrderType::DELIVERY, PaymentStatus::PAID},   {OrderType::DINEIN, PaymentStatus::REFUNDED},
        {OrderType::TAKEAWAY, PaymentStatus::PAID},   {OrderType::DINEIN, PaymentStatus::UNPAID},
        {OrderType::TAKEAWAY, PaymentStatus::PAID},   {OrderType::DINEIN, PaymentStatus::PAID},
        {OrderType::TAKEAWAY, PaymentStatus::UNPAID}, {OrderType::DINEIN, PaymentStatus::PAID},
    };
    for (int i = 0; i < kinds.size(); ++i)
        db.insertOrder(order(i + 1, todayAt(9, 5 * i), kinds[i].first, kinds[i].second,
                             i == 5 ? OrderStatus::CANCELLED : OrderStatus::PENDING),
                       {}, false);

    OrdersCompanion detailed = order(42, todayAt(11, 30), OrderType::TAKEAWAY, PaymentStatus::PAID);
    detailed.clientNote = u"No cutlery please"_s;
    detailed.takeAwayDetail =
        u"{\"customerLastName\":\"Li\",\"customerName\":\"Ann\",\"phone\":\"0400 123 456\","
        "\"pickUpTime\":%1,\"deliveryProvider\":null}"_s.arg(todayAt(11, 50).toMSecsSinceEpoch());
    OrderItemsCompanion coffee = line(101, 42, u"Flat White"_s, 2, 550);
    // Replaces the empty list set by line(). One option value has quantity 1 and the other 0, so
    // the data holds both a chosen and an unchosen value.
    coffee.options = u"[{\"optionValuesState\":[{\"value\":{\"name\":\"Oat\",\"price\":80},\"quantity\":1},"
                     "{\"value\":{\"name\":\"Skim\",\"price\":0},\"quantity\":0}],"
                     "\"option\":{\"name\":\"Milk\",\"optionValues\":[]},\"quantity\":1,"
                     "\"reachMaxLimit\":false}]"_s;
    coffee.note = u"extra hot"_s;
    db.insertOrder(detailed, {coffee, line(102, 42, u"Chicken Laksa"_s, 1, 1850)}, false);
    db.insertTransaction(transaction(201, 42, TransactionStatus::FAILED));
    db.insertTransaction(transaction(202, 42, TransactionStatus::SUCCEEDED, u"APPROVED"_s));
    // Completes the payment by its id, so the row must have been inserted first.
    db.completeTransaction(id(202), todayAt(11, 31), u"APPROVED"_s);

    // Yesterday's only order. It must stay out of today's total and be the single result once that
    // day is picked.
    db.insertOrder(order(77, QDateTime(QDate::currentDate().addDays(-1), QTime(18, 0)), OrderType::DELIVERY,
                         PaymentStatus::PAID),
                   {}, false);
}

} // namespace

// The history page on the real root and window: the day's grid, a selected order's card, the
// filters and the date picker; every step without a QML warning.
class TestHistoryScreen : public QObject {
    Q_OBJECT
private slots:
    void emptyDay();
    void browseSelectAndReprint();
    void filterByType();
    void pickAnotherDay();
};

// The database is left unfilled. The page is pushed on top of /home, so that going back has a
// route to return to.
void TestHistoryScreen::emptyDay() {
    ScreenHarness h;
    QVERIFY(h.start());
    QVERIFY(h.waitForItem(u"/home"_s));
    QVERIFY(h.root().navigator()->pushNamed(u"/history"_s));
    QVERIFY(h.waitForItem(u"history.empty"_s));
    QVERIFY(h.textOf(u"history.total"_s).endsWith(u": 0"_s));
    h.shot(u"history-empty"_s);
    QVERIFY(h.tap(u"history.back"_s));
    QVERIFY(h.waitGone(u"/history"_s));
    QCOMPARE(h.root().navigator()->currentRoute(), u"/home"_s);
    SCREEN_VERIFY_CLEAN(h);
}

void TestHistoryScreen::browseSelectAndReprint() {
    ScreenHarness h;
    QVERIFY(h.start());
    fill(h.root().database());
    QVERIFY(h.showRoute(u"/history"_s));
    QVERIFY(h.waitForItem(u"history.order:"_s + id(42)));
    // Ten orders from the list plus order 42, without yesterday's order 77. Comparing only the end
    // of the text leaves the label out of the test.
    QVERIFY(h.textOf(u"history.total"_s).endsWith(u": 11"_s));
    h.shot(u"/history"_s);

    QVERIFY(h.tap(u"history.order:"_s + id(42)));
    QVERIFY(h.waitForItem(u"orderCard.reprint"_s));
    QVERIFY(h.textOf(u"orderCard.title"_s).endsWith(u"(#42)"_s));
    // This is the stored amount of 5870 cents, not the sum of the lines, which is 2 * 550 + 1850 =
    // 2950 before options. The card writes it without a trailing zero.
    QVERIFY(h.textOf(u"orderCard.total"_s).endsWith(u"$58.7"_s));
    h.shot(u"history-selected"_s);
    // No printer is set up: the reprint runs through and ends without a word.
    QVERIFY(h.tap(u"orderCard.reprint"_s));
    QVERIFY(h.waitUntil([&] { return h.item(u"orderCard.reprint"_s)->isEnabled(); }));
    SCREEN_VERIFY_CLEAN(h);
}

void TestHistoryScreen::filterByType() {
    ScreenHarness h;
    QVERIFY(h.start());
    fill(h.root().database());
    QVERIFY(h.showRoute(u"/history"_s));
    QVERIFY(h.tap(u"history.orderType"_s));
    QVERIFY(h.waitForItem(u"history.orderType:DINEIN"_s));
    h.shot(u"history-orderType"_s);
    QVERIFY(h.tap(u"history.orderType:DINEIN"_s));
    // The menu must be gone before the next tap, or it could still lie over the page.
    QVERIFY(h.waitGone(u"history.orderType:DINEIN"_s));
    QVERIFY(h.waitUntil([&] { return h.textOf(u"history.total"_s).endsWith(u": 5"_s); }));
    QVERIFY(h.tap(u"history.paymentStatus"_s));
    QVERIFY(h.tap(u"history.paymentStatus:PAID"_s));
    // The payment filter narrows the dine-in orders already shown from five to three. Every paid
    // order of the day would give a higher total.
    QVERIFY(h.waitUntil([&] { return h.textOf(u"history.total"_s).endsWith(u": 3"_s); }));
    h.shot(u"history-filtered"_s);
    SCREEN_VERIFY_CLEAN(h);
}

void TestHistoryScreen::pickAnotherDay() {
    ScreenHarness h;
    QVERIFY(h.start());
    fill(h.root().database());
    QVERIFY(h.showRoute(u"/history"_s));
    QVERIFY(h.tap(u"history.date"_s));
    QVERIFY(h.waitForItem(u"dialog:DatePickerDialog"_s));
    h.shot(u"DatePickerDialog"_s);
    const QDate yesterday = QDate::currentDate().addDays(-1);
    // Tomorrow cannot be chosen.
    const QDate tomorrow = QDate::currentDate().addDays(1);
    // Read before the tap, so the comparison shows that tapping tomorrow left the selection as it
    // was.
    const QString todayTitle = h.textOf(u"datePicker.selected"_s);
    // On the last day of a month tomorrow is not in the month shown, so this step is left out.
    if (tomorrow.month() == QDate::currentDate().month()) {
        QVERIFY(h.tap(u"datePicker.day:"_s + tomorrow.toString(u"yyyy-MM-dd"_s)));
        QCOMPARE(h.textOf(u"datePicker.selected"_s), todayTitle);
    }
    // On the first of a month yesterday is on the previous page, which has to be opened before its
    // day can be tapped.
    if (yesterday.month() != QDate::currentDate().month())
        QVERIFY(h.tap(u"datePicker.previous"_s));
    QVERIFY(h.tap(u"datePicker.day:"_s + yesterday.toString(u"yyyy-MM-dd"_s)));
    QVERIFY(h.tap(u"datePicker.confirm"_s));
    QVERIFY(h.waitGone(u"dialog:DatePickerDialog"_s));
    QVERIFY(h.waitUntil([&] { return h.textOf(u"history.total"_s).endsWith(u": 1"_s); }));
    QVERIFY(h.waitForItem(u"history.order:"_s + id(77)));
    SCREEN_VERIFY_CLEAN(h);
}

// The screen tests open a window, so they need the GUI application that this macro creates.
QTEST_MAIN(TestHistoryScreen)
#include "tst_historyscreen.moc"
