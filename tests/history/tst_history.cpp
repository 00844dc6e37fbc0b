/*
 * Tests the history page's state without a window, against a real database file and a clock fixed
 * by the test. Each test stores orders, opens a state through Rig, drives it as the page would,
 * and compares the shown orders, model roles, selection and filters. Orders are usually stored
 * before the state is opened, because opening reads the day; later changes to the database need a
 * refresh or a new day to be seen. Lists are expected newest first, so row 0 is the latest order.
 */
#include "HistoryFixtures.h"
#include "RecordingUiServices.h"
#include "TestSupport.h"
#include "l10n/LocalizedTexts.h"
#include "routes/history/HistoryState.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace historyfixtures;

namespace {

// Sydney leaves daylight saving on 5 April 2026 (a 25-hour day) and enters it on 4 October (23 hours).
const QDate kLongDay(2026, 4, 5);
const QDate kShortDay(2026, 10, 4);
// Far from both clock changes, so tests that use it have ordinary 24-hour days.
const QDate kToday(2026, 11, 20);

// Holds what a HistoryState depends on. Tests declare the rig before the state, so the state is
// destroyed first, while the database and the UI recorder it points to still exist.
struct Rig {
    Rig() {
        db = std::make_unique<AppDatabase>(testsupport::makeTempDir() + u"/ruzuvuri.sqlite"_s);
        // The clock stands at 09:30, but the page covers the whole day: tests also store orders
        // for the afternoon and expect to see them.
        now = at(kToday, QTime(9, 30));
    }
    HistoryPeers peers() {
        HistoryPeers p;
        p.database = db.get();
        p.ui = &ui;
        // Captures this rig and reads now at each call, so the rig must stay in place as long as a
        // state uses the clock.
        p.clock = [this] {
            return now;
        };
        p.zone = sydney();
        p.language = [] {
            return u"en"_s;
        };
        return p;
    }
    // Also attaches Qt's model tester, which checks the order model's signals and indexes during
    // every later change and reports a violation as a test failure.
    std::unique_ptr<HistoryState> open() {
        auto state = std::make_unique<HistoryState>(peers());
        tester = std::make_unique<QAbstractItemModelTester>(
            state->orders(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        return state;
    }
    std::unique_ptr<AppDatabase> db;
    QDateTime now;
    RecordingUiServices ui{{HistoryState::kDatePicker}};
    std::unique_ptr<QAbstractItemModelTester> tester;
};

// Keeps the order of the list, so a comparison checks sorting as well as content.
QList<int> numbersShown(const HistoryState &state) {
    QList<int> numbers;
    for (const OrderSummary &o : state.shownOrders())
        numbers << o.orderNumber;
    return numbers;
}

// Reads through data() with a role, the way a view does, instead of looking at the orders behind
// the model.
QStringList column(HistoryState &state, HistoryOrdersModel::Role role) {
    QStringList out;
    HistoryOrdersModel *model = state.orders();
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->data(model->index(row), role).toString();
    return out;
}

} // namespace

class TestHistory : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void dayIsLocalMidnightToNextMidnight_data();
    void dayIsLocalMidnightToNextMidnight();
    void filters_data();
    void filters();
    void emptyDay();
    void tilesShowTheirOrder();
    void tileTextsFollowTheLanguage();
    void busyDay();
    void filterKeepsDayAndDropsSelection();
    void changingDayResetsFiltersAndSelection();
    void refreshKeepsSelectionAndReadsItAgain();
    void datePicker_data();
    void datePicker();
    void datePickerDialogAnswer_data();
    void datePickerDialogAnswer();
};

// The texts are one shared instance, so a language set by one test would reach the next. This runs
// after each test function and data row, even a failed one.
void TestHistory::cleanup() {
    LocalizedTexts::instance()->setLanguage(u"en"_s);
}

void TestHistory::dayIsLocalMidnightToNextMidnight_data() {
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QList<int>>("expected"); // newest stored first

    QTest::newRow("day before the long day") << kLongDay.addDays(-1) << QList<int>{1};
    // A day counted as midnight plus 24 hours would end at 23:00 here and lose order 4, stored at
    // 23:59:59.
    QTest::newRow("25-hour day keeps its last hour") << kLongDay << QList<int>{4, 3, 2};
    QTest::newRow("day after the long day") << kLongDay.addDays(1) << QList<int>{5};
    // Here midnight plus 24 hours would reach 01:00 on the next day and wrongly take in order 8,
    // stored at its midnight.
    QTest::newRow("23-hour day") << kShortDay << QList<int>{7, 6};
    QTest::newRow("day after the short day") << kShortDay.addDays(1) << QList<int>{8};
    QTest::newRow("day without orders") << QDate(2026, 6, 1) << QList<int>{};
}

// All eight orders are stored for every row, so each day is read with neighbours just outside its
// bounds. The start is inclusive and the end exclusive: order 5, at midnight after the long day,
// belongs only to the following day.
void TestHistory::dayIsLocalMidnightToNextMidnight() {
    QFETCH(QDate, day);
    QFETCH(QList<int>, expected);
    Rig rig;
    store(*rig.db, Stored(1, at(kLongDay.addDays(-1), QTime(23, 59, 59))));
    store(*rig.db, Stored(2, at(kLongDay, QTime(0, 0))));
    // 02:30 happens twice that night; either one is inside the day.
    store(*rig.db, Stored(3, at(kLongDay, QTime(2, 30))));
    store(*rig.db, Stored(4, at(kLongDay, QTime(23, 59, 59))));
    store(*rig.db, Stored(5, at(kLongDay.addDays(1), QTime(0, 0))));
    store(*rig.db, Stored(6, at(kShortDay, QTime(0, 0))));
    store(*rig.db, Stored(7, at(kShortDay, QTime(23, 59, 59))));
    store(*rig.db, Stored(8, at(kShortDay.addDays(1), QTime(0, 0))));

    auto state = rig.open();
    // Noon is passed on purpose: any time within a day must select that whole day.
    state->changeDate(at(day, QTime(12, 0)));
    QCOMPARE(numbersShown(*state), expected);
    QCOMPARE(state->total(), expected.size());
    QCOMPARE(state->orders()->rowCount(), expected.size());
    QCOMPARE(state->dayText(), day.toString(u"dd-MM-yyyy"_s));
}

void TestHistory::filters_data() {
    QTest::addColumn<int>("typeEntry");   // all, DINEIN, TAKEAWAY, DELIVERY
    QTest::addColumn<int>("statusEntry"); // all, PAID, UNPAID, REFUNDED
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("everything") << 0 << 0 << QList<int>{7, 6, 5, 4, 3, 2, 1};
    QTest::newRow("paid take-away") << 2 << 1 << QList<int>{5, 1};
    QTest::newRow("dine-in") << 1 << 0 << QList<int>{3, 2};
    QTest::newRow("unpaid") << 0 << 2 << QList<int>{6, 2};
    QTest::newRow("refunded delivery") << 3 << 3 << QList<int>{4};
    // Order 7 is the only take-away that is not fully paid, and its status is PARTIALLYPAID, so
    // the combination matches nothing.
    QTest::newRow("unpaid take-away: partially paid is not unpaid") << 2 << 2 << QList<int>{};
}

void TestHistory::filters() {
    QFETCH(int, typeEntry);
    QFETCH(int, statusEntry);
    QFETCH(QList<int>, expected);
    Rig rig;
    const QDate day = kToday;
    store(*rig.db, Stored(1, at(day, QTime(8, 0)), OrderType::TAKEAWAY, PaymentStatus::PAID));
    store(*rig.db, Stored(2, at(day, QTime(9, 0)), OrderType::DINEIN, PaymentStatus::UNPAID));
    store(*rig.db, Stored(3, at(day, QTime(9, 5)), OrderType::DINEIN, PaymentStatus::PAID));
    store(*rig.db, Stored(4, at(day, QTime(9, 10)), OrderType::DELIVERY, PaymentStatus::REFUNDED));
    store(*rig.db, Stored(5, at(day, QTime(9, 15)), OrderType::TAKEAWAY, PaymentStatus::PAID));
    store(*rig.db, Stored(6, at(day, QTime(9, 20)), OrderType::DELIVERY, PaymentStatus::UNPAID));
    store(*rig.db, Stored(7, at(day, QTime(9, 25)), OrderType::TAKEAWAY, PaymentStatus::PARTIALLYPAID));

    auto state = rig.open();
    // The filters are chosen one after the other and must both hold at the end: entries 2 and 1
    // leave orders 5 and 1, since order 7 fails on payment and order 3 on type.
    state->chooseOrderTypeEntry(typeEntry);
    state->choosePaymentStatusEntry(statusEntry);
    QCOMPARE(numbersShown(*state), expected);
    QCOMPARE(state->orderTypeEntry(), typeEntry);
    QCOMPARE(state->paymentStatusEntry(), statusEntry);
    QCOMPARE(state->total(), expected.size());
}

// The only order is from yesterday, so the list is empty although the database is not. The card
// must cope with having no order and give an empty title.
void TestHistory::emptyDay() {
    Rig rig;
    store(*rig.db, Stored(1, at(kToday.addDays(-1), QTime(12, 0))));
    auto state = rig.open();
    QCOMPARE(state->total(), 0);
    QCOMPARE(state->orders()->rowCount(), 0);
    QVERIFY(!state->hasSelection());
    QVERIFY(!state->card()->hasOrder());
    QCOMPARE(state->card()->title(), QString());
}

void TestHistory::tilesShowTheirOrder() {
    Rig rig;
    // Amounts are in cents. 1234 becomes "$12.34", 1200 keeps its zeros as "$12.00", and 5 is
    // padded to "$0.05".
    store(*rig.db, Stored(57, at(kToday, QTime(14, 5)), OrderType::DINEIN, PaymentStatus::PAID,
                          OrderStatus::PENDING, 1234, u"12"_s));
    store(*rig.db, Stored(58, at(kToday, QTime(14, 6)), OrderType::DELIVERY, PaymentStatus::UNPAID,
                          OrderStatus::PENDING, 1200));
    store(*rig.db, Stored(59, at(kToday, QTime(14, 7)), OrderType::TAKEAWAY, PaymentStatus::PAID,
                          OrderStatus::CANCELLED, 5));
    auto state = rig.open();
    QCOMPARE(column(*state, HistoryOrdersModel::NumberTextRole),
             (QStringList{u"# K59"_s, u"# K58"_s, u"# K57"_s}));
    QCOMPARE(column(*state, HistoryOrdersModel::TimeTextRole),
             (QStringList{u"14:07"_s, u"14:06"_s, u"14:05"_s}));
    QCOMPARE(column(*state, HistoryOrdersModel::AmountTextRole),
             (QStringList{u"$0.05"_s, u"$12.00"_s, u"$12.34"_s}));
    // A dine-in order shows its table; the others their type's text, in English the name itself.
    QCOMPARE(column(*state, HistoryOrdersModel::PlaceTextRole),
             (QStringList{u"TAKEAWAY"_s, u"DELIVERY"_s, u"12"_s}));
    // A cancelled order shows "CANCELLED" (the table has no text for it) instead of its payment.
    QCOMPARE(column(*state, HistoryOrdersModel::StatusTextRole),
             (QStringList{u"CANCELLED"_s, u"Unpaid"_s, u"Paid"_s}));
}

void TestHistory::tileTextsFollowTheLanguage() {
    Rig rig;
    store(*rig.db, Stored(1, at(kToday, QTime(10, 0)), OrderType::DELIVERY, PaymentStatus::PAID));
    auto state = rig.open();
    // The spy is connected after opening, so it counts only what the language change causes. The
    // existing row must announce new texts through dataChanged, with no refresh from the test.
    QSignalSpy changed(state->orders(), &QAbstractItemModel::dataChanged);
    LocalizedTexts::instance()->setLanguage(u"zh"_s);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(column(*state, HistoryOrdersModel::PlaceTextRole), QStringList{u"快送"_s});
    QCOMPARE(column(*state, HistoryOrdersModel::StatusTextRole), QStringList{u"已支付"_s});
}

void TestHistory::busyDay() {
    Rig rig;
    // One transaction around the 500 inserts spares a separate commit for each order.
    rig.db->transaction([&] {
        for (int n = 1; n <= 500; ++n)
            store(*rig.db, Stored(n, at(kToday, QTime(7, 0)).addSecs(n * 90),
                                  n % 3 == 0 ? OrderType::DINEIN : OrderType::TAKEAWAY,
                                  n % 2 == 0 ? PaymentStatus::PAID : PaymentStatus::UNPAID));
    });
    // Midnight of the next day lies outside the range, so the total stays at 500. Order 500 is at
    // 07:00 plus 45000 seconds, which is 19:30 and still today.
    store(*rig.db, Stored(501, at(kToday.addDays(1), QTime(0, 0))));
    auto state = rig.open();
    QCOMPARE(state->total(), 500);
    QCOMPARE(state->orders()->rowCount(), 500);
    QCOMPARE(state->shownOrders().first().orderNumber, 500);
    QCOMPARE(state->shownOrders().last().orderNumber, 1);
    // Every third order is dine-in, which makes 166 of 500. The paid ones are the even numbers, so
    // both filters leave the multiples of six: 83 orders, of which 498 is the latest.
    state->chooseOrderTypeEntry(1);
    QCOMPARE(state->total(), 166);
    state->choosePaymentStatusEntry(1);
    QCOMPARE(state->total(), 83);
    QCOMPARE(state->shownOrders().first().orderNumber, 498);
}

void TestHistory::filterKeepsDayAndDropsSelection() {
    Rig rig;
    const QDate day = kToday.addDays(-3);
    store(*rig.db, Stored(1, at(day, QTime(10, 0)), OrderType::TAKEAWAY, PaymentStatus::PAID));
    store(*rig.db, Stored(2, at(day, QTime(11, 0)), OrderType::DINEIN, PaymentStatus::PAID));
    auto state = rig.open();
    state->changeDate(at(day, QTime(0, 0)));
    // Row 0 is order 2, the later of the two. It is dine-in, so the take-away filter below removes
    // it from the list.
    state->selectOrder(0);
    QVERIFY(state->hasSelection());
    QCOMPARE(state->selectedOrder()->orderNumber, 2);

    state->chooseOrderTypeEntry(2);
    QVERIFY(!state->hasSelection());
    QVERIFY(!state->card()->hasOrder());
    QCOMPARE(state->dayText(), day.toString(u"dd-MM-yyyy"_s));
    QCOMPARE(numbersShown(*state), QList<int>{1});

    // Order 1 is selected this time and would still match. The payment filter was already at
    // "all", yet choosing that entry again clears the selection and leaves the type filter alone.
    state->selectOrder(0);
    state->choosePaymentStatusEntry(0); // all payment statuses again
    QVERIFY(!state->hasSelection());
    QCOMPARE(state->orderTypeFilter(), OrderType::TAKEAWAY);
}

void TestHistory::changingDayResetsFiltersAndSelection() {
    Rig rig;
    store(*rig.db, Stored(1, at(kToday, QTime(10, 0)), OrderType::TAKEAWAY, PaymentStatus::PAID));
    store(*rig.db, Stored(2, at(kToday.addDays(-1), QTime(10, 0)), OrderType::DINEIN, PaymentStatus::UNPAID));
    auto state = rig.open();
    // Order 1 matches both filters, so there is a row to select. Order 2 matches neither, so it
    // can appear after the change of day only if both filters were reset.
    state->chooseOrderTypeEntry(2);
    state->choosePaymentStatusEntry(1);
    state->selectOrder(0);
    QVERIFY(state->hasSelection());

    state->changeDate(at(kToday.addDays(-1), QTime(0, 0)));
    QVERIFY(!state->hasSelection());
    // The two filters express "all" differently: the type has its own value ALLTYPE, the payment
    // status is an empty optional.
    QCOMPARE(state->orderTypeFilter(), OrderType::ALLTYPE);
    QCOMPARE(state->paymentStatusFilter(), std::nullopt);
    QCOMPARE(numbersShown(*state), QList<int>{2});
}

// A refresh reads the list and the selected order again but keeps the transactions loaded at
// selection. The test changes the database behind the state's back to tell the two apart.
void TestHistory::refreshKeepsSelectionAndReadsItAgain() {
    Rig rig;
    store(*rig.db, Stored(1, at(kToday, QTime(10, 0)), OrderType::TAKEAWAY, PaymentStatus::UNPAID),
          {line(11, 1, u"Flat White"_s, 2, 550)});
    rig.db->insertTransaction(transaction(21, 1, TransactionStatus::INITIATED));
    store(*rig.db, Stored(2, at(kToday, QTime(10, 5))));
    auto state = rig.open();

    // Order 2 is five minutes newer and takes row 0, so order 1 is at row 1.
    state->selectOrder(1);
    QCOMPARE(state->selectedOrder()->uuid, id(1));
    QCOMPARE(state->selectedOrder()->items.size(), 1);
    QCOMPARE(state->selectedTransactions().size(), 1);
    QCOMPARE(state->card()->title(), u"TAKEAWAY (#1)"_s);
    HistoryOrdersModel *model = state->orders();
    QCOMPARE(model->data(model->index(1), HistoryOrdersModel::SelectedRole).toBool(), true);
    QCOMPARE(model->data(model->index(0), HistoryOrdersModel::SelectedRole).toBool(), false);

    // Paid meanwhile: the card shows it after a refresh; its transactions are not read again.
    auto paid = OrdersCompanion();
    // Only the payment status is given a value in this update.
    paid.paymentStatus = PaymentStatus::PAID;
    rig.db->updateOrder(paid, id(1));
    // The order now has two transactions in the database, while the state is still expected to
    // hold the one it read on selection.
    rig.db->insertTransaction(transaction(22, 1, TransactionStatus::SUCCEEDED));
    state->refresh();
    QVERIFY(state->hasSelection());
    QCOMPARE(state->selectedOrder()->paymentStatus, PaymentStatus::PAID);
    QCOMPARE(state->selectedTransactions().size(), 1);
    QCOMPARE(model->data(model->index(1), HistoryOrdersModel::StatusTextRole).toString(), u"Paid"_s);
    QCOMPARE(model->data(model->index(1), HistoryOrdersModel::SelectedRole).toBool(), true);
}

void TestHistory::datePicker_data() {
    QTest::addColumn<bool>("changeFirst"); // a day was picked before, so the day is a midnight
    QTest::addColumn<QDate>("picked");
    QTest::addColumn<bool>("reloads");
    QTest::addColumn<QString>("dayText");

    // Picking today on a fresh page counts as a change and reloads, unlike picking again a day
    // that was picked before.
    QTest::newRow("today on a fresh page") << false << kToday << true << u"20-11-2026"_s;
    QTest::newRow("an earlier day") << false << QDate(2025, 1, 31) << true << u"31-01-2025"_s;
    // Both ends of the range can be picked: 1 January 2020 and today. One day beyond either end is
    // ignored and the shown day stays.
    QTest::newRow("the first day offered") << false << QDate(2020, 1, 1) << true << u"01-01-2020"_s;
    QTest::newRow("before the first day") << false << QDate(2019, 12, 31) << false << u"20-11-2026"_s;
    QTest::newRow("tomorrow") << false << kToday.addDays(1) << false << u"20-11-2026"_s;
    QTest::newRow("the same day again") << true << kToday.addDays(-2) << false << u"18-11-2026"_s;
    // The picker offers every day up to today, also after an earlier day was chosen.
    QTest::newRow("a later day after an earlier one") << true << kToday << true << u"20-11-2026"_s;
}

void TestHistory::datePicker() {
    QFETCH(bool, changeFirst);
    QFETCH(QDate, picked);
    QFETCH(bool, reloads);
    QFETCH(QString, dayText);
    Rig rig;
    auto state = rig.open();
    if (changeFirst)
        state->pickDate(kToday.addDays(-2));
    // The filter serves as a marker for reloading, since a change of day resets it to ALLTYPE and
    // an ignored pick leaves DINEIN. It must be set after the first pick, which would reset it
    // too.
    state->chooseOrderTypeEntry(1);

    state->pickDate(picked);
    QCOMPARE(state->orderTypeFilter(), reloads ? OrderType::ALLTYPE : OrderType::DINEIN);
    QCOMPARE(state->dayText(), dayText);
    if (reloads)
        QCOMPARE(state->selectedDay(), at(picked, QTime(0, 0)));
}

// The dialog answers with a yyyy-MM-dd text. An invalid QVariant stands for a dismissed dialog,
// and a text that is no date has the same effect: the day is kept.
void TestHistory::datePickerDialogAnswer_data() {
    QTest::addColumn<QVariant>("answer");
    QTest::addColumn<QString>("dayText");
    QTest::newRow("a day") << QVariant(u"2026-11-03"_s) << u"03-11-2026"_s;
    QTest::newRow("dismissed") << QVariant() << u"20-11-2026"_s;
    QTest::newRow("not a date") << QVariant(u"yesterday"_s) << u"20-11-2026"_s;
}

void TestHistory::datePickerDialogAnswer() {
    QFETCH(QVariant, answer);
    QFETCH(QString, dayText);
    Rig rig;
    auto state = rig.open();
    state->showDatePicker();
    const RecordingUiServices::OpenedDialog dialog = rig.ui.lastDialog(HistoryState::kDatePicker);
    // Dates travel to the dialog as texts too. The last day offered comes from the rig's clock,
    // not from the machine's date.
    QCOMPARE(dialog.arguments.value(u"initial"_s).toString(), u"2026-11-20"_s);
    QCOMPARE(dialog.arguments.value(u"first"_s).toString(), u"2020-01-01"_s);
    QCOMPARE(dialog.arguments.value(u"last"_s).toString(), u"2026-11-20"_s);
    QVERIFY(rig.ui.closeDialog(HistoryState::kDatePicker, answer));
    QTest::qWait(20); // the picker's answer arrives through the event queue
    QCOMPARE(state->dayText(), dayText);
}

// No window is needed, but the application object is: the wait for the picker's answer runs its
// event loop.
QTEST_GUILESS_MAIN(TestHistory)
#include "tst_history.moc"
