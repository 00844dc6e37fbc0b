/*
 * Feeds hand-built orders and transactions to the order card state and compares each text and list
 * row it offers with literal expectations, then checks the limits of the date picker state. Small
 * builders make the input, and a fixture holds a card whose two list models are watched for broken
 * model behaviour while a test runs. Most card tests follow one path: build an order, pass it to
 * setOrder, read the getters or the model roles. The labels come from the shared LocalizedTexts
 * object, so the language is state that outlives a test and has to be put back.
 */
#include "HistoryFixtures.h"
#include "components/history/DatePickerState.h"
#include "components/history/OrderCardState.h"
#include "l10n/LocalizedTexts.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace historyfixtures;

namespace {

// Gives the tests one fixed order to vary. Only the fields set here are known to be filled, so a
// test adds its own table, note, detail or items. The title "(#57)", the time "14:05 03/03" and
// the total "$12.0" expected further down all come from these values.
Order baseOrder(OrderType type) {
    Order o;
    o.uuid = id(1);
    o.type = type;
    o.orderNumber = 57;
    o.createdAt = at(QDate(2026, 3, 3), QTime(14, 5));
    o.amount = 1200;
    return o;
}

// The price is in cents and belongs to one unit: 120 is shown as "$1.2" even when the quantity is
// 2. A quantity of 0 stands for a value that was offered but not chosen.
OptionValueState value(const QString &name, qint64 price, int quantity) {
    OptionValueState v;
    v.optionValue.name = name;
    v.optionValue.price = price;
    v.quantity = quantity;
    return v;
}

OrderItem item(const QString &name, int quantity, QList<OptionState> options = {},
               std::optional<QString> note = std::nullopt) {
    OrderItem i;
    i.product.name = name;
    i.quantity = quantity;
    i.options = std::move(options);
    i.note = std::move(note);
    return i;
}

// The start time carries 89 milliseconds so that the expected "14:06:07.089" proves the padding to
// three digits. Passing {} for finished leaves the transaction open.
Transaction tx(int n, TransactionStatus status, qint64 amount, std::optional<QDateTime> finished) {
    Transaction t;
    t.uuid = id(n);
    t.status = status;
    t.method = PaymentMethod::CARD;
    t.amount = amount;
    t.createdAt = at(QDate(2026, 3, 3), QTime(14, 6, 7, 89));
    t.finishedAt = std::move(finished);
    return t;
}

// Builds the expected detail rows in the shape the card returns, a map with "kind" and "text" for
// each row. The lists are compared element by element, so the order of the pairs matters as much
// as their content.
QVariantList rows(std::initializer_list<std::pair<const char *, QString>> list) {
    QVariantList out;
    for (const auto &[kind, text] : list)
        out << QVariantMap{{u"kind"_s, QString::fromLatin1(kind)}, {u"text"_s, text}};
    return out;
}

// Member order matters here: card is constructed first because both testers take a model from it,
// and it is destroyed last, after the testers have let go. The constructor body then clears the
// card with the testers already attached, so even this first change is checked. A failure they
// find is reported as a failure of the running test.
struct Card {
    Card() { card.setOrder(std::nullopt, {}); }
    OrderCardState card{{}, nullptr, [] { return u"en"_s; }, sydney()};
    QAbstractItemModelTester items{card.items(), QAbstractItemModelTester::FailureReportingMode::QtTest};
    QAbstractItemModelTester txs{card.transactions(), QAbstractItemModelTester::FailureReportingMode::QtTest};
};

} // namespace

// Qt Test finds the tests through the private slots and runs them in this order. A slot ending in
// _data fills the table for the slot of the same name, which then runs once for each row.
class TestOrderCard : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void header_data();
    void header();
    void lines();
    void transactions();
    void totalsInTheShortForm_data();
    void totalsInTheShortForm();
    void textsFollowTheLanguage();
    void datePickerRange_data();
    void datePickerRange();
};

// Runs after every test function and data row, also when a comparison has failed and left the
// function early. Without it the Chinese set by textsFollowTheLanguage would stay in the shared
// object and leak into later tests.
void TestOrderCard::cleanup() {
    LocalizedTexts::instance()->setLanguage(u"en"_s);
}

void TestOrderCard::header_data() {
    QTest::addColumn<Order>("order");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("timeLine");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QVariantList>("pickup");
    QTest::addColumn<QVariantList>("delivery");

    Order dineIn = baseOrder(OrderType::DINEIN);
    dineIn.tableCode = u"12"_s;
    // An empty note must look the same as no note; QCOMPARE treats an empty and a null QString as
    // equal.
    dineIn.clientNote = u""_s;
    QTest::newRow("dine-in at table 12") << dineIn << u"DINEIN (#57)"_s << u"14:05 03/03 (12)"_s << QString()
                                         << QVariantList() << QVariantList();

    Order takeAway = baseOrder(OrderType::TAKEAWAY);
    takeAway.clientNote = u"no onion"_s;
    // The detail has to be assigned before the lines below can reach into it, because baseOrder
    // leaves it unset.
    takeAway.takeAwayDetail = TakeAwayDetail{};
    takeAway.takeAwayDetail->customerName = u"Ann"_s;
    takeAway.takeAwayDetail->phone = u"0400 000 000"_s;
    takeAway.takeAwayDetail->deliveryProvider = u"Bike Co"_s;
    takeAway.takeAwayDetail->pickUpTime = at(QDate(2026, 3, 3), QTime(14, 30)).toMSecsSinceEpoch();
    // The fields are filled in a different order from the rows expected here, which pins the
    // display order: provider, time, person, phone.
    QTest::newRow("take-away with its detail")
        << takeAway << u"TAKEAWAY (#57)"_s << u"14:05 03/03"_s << u"no onion"_s
        << rows({{"provider", u"Bike Co"_s},
                 {"time", u"14:30 03/03"_s},
                 {"person", u"Ann"_s},
                 {"phone", u"0400 000 000"_s}})
        << QVariantList();

    // Unset provider, name and phone give no row at all, while the time row stays.
    Order bare = baseOrder(OrderType::TAKEAWAY);
    bare.takeAwayDetail = TakeAwayDetail{};
    // An absent pick-up time reads as the epoch, 10:00 in Sydney.
    QTest::newRow("take-away detail with nothing in it")
        << bare << u"TAKEAWAY (#57)"_s << u"14:05 03/03"_s << QString() << rows({{"time", u"10:00 01/01"_s}})
        << QVariantList();

    // Here the detail itself is absent, so no time row appears either, unlike the row above.
    QTest::newRow("take-away without a detail")
        << baseOrder(OrderType::TAKEAWAY) << u"TAKEAWAY (#57)"_s << u"14:05 03/03"_s << QString()
        << QVariantList() << QVariantList();

    Order delivery = baseOrder(OrderType::DELIVERY);
    delivery.deliveryDetail =
        DeliveryDetail{u"Bo"_s, u"0411"_s, at(QDate(2026, 3, 3), QTime(15, 0)).toMSecsSinceEpoch(),
                       DeliveryAddress{u"1 George St"_s, u"Sydney"_s, u"2000"_s, u"NSW"_s}};
    QTest::newRow("delivery") << delivery << u"DELIVERY (#57)"_s << u"14:05 03/03"_s << QString()
                              << QVariantList()
                              << rows({{"time", u"15:00 03/03"_s},
                                       {"person", u"Bo"_s},
                                       {"phone", u"0411"_s},
                                       {"place", u"1 George St, Sydney 2000 NSW"_s}});

    Order noAddress = delivery;
    // Postcode and state alone do not make an address: the place row is kept, but its text is
    // empty rather than "2000 NSW".
    noAddress.deliveryDetail->address = DeliveryAddress{QString(), QString(), u"2000"_s, u"NSW"_s};
    QTest::newRow("delivery without street or city")
        << noAddress << u"DELIVERY (#57)"_s << u"14:05 03/03"_s << QString() << QVariantList()
        << rows(
               {{"time", u"15:00 03/03"_s}, {"person", u"Bo"_s}, {"phone", u"0411"_s}, {"place", QString()}});
}

void TestOrderCard::header() {
    QFETCH(Order, order);
    QFETCH(QString, title);
    QFETCH(QString, timeLine);
    QFETCH(QString, note);
    QFETCH(QVariantList, pickup);
    QFETCH(QVariantList, delivery);
    Card c;
    c.card.setOrder(order, {});
    QVERIFY(c.card.hasOrder());
    QCOMPARE(c.card.title(), title);
    QCOMPARE(c.card.timeLine(), timeLine);
    QCOMPARE(c.card.note(), note);
    QCOMPARE(c.card.pickupRows(), pickup);
    QCOMPARE(c.card.deliveryRows(), delivery);
}

// Covers which options reach the card and how they are worded. Milk keeps only Oat, since Soy has
// quantity 0; Sugar has no chosen value and loses its whole group; Decaf is chosen but free, so
// its price text is empty instead of "($0.0)".
void TestOrderCard::lines() {
    Card c;
    Order o = baseOrder(OrderType::TAKEAWAY);
    OptionState milk;
    milk.option.name = u"Milk"_s;
    milk.optionValuesState = QList<OptionValueState>{value(u"Oat"_s, 50, 1), value(u"Soy"_s, 0, 0)};
    OptionState sugar;
    sugar.option.name = u"Sugar"_s;
    sugar.optionValuesState = QList<OptionValueState>{value(u"One"_s, 0, 0)}; // nothing chosen: no group
    OptionState shots;
    shots.option.name = u"Shots"_s;
    shots.optionValuesState = QList<OptionValueState>{value(u"Extra"_s, 120, 2), value(u"Decaf"_s, 0, 1)};
    o.items = {item(u"Flat White"_s, 2, {milk, sugar, shots}, u"hot"_s), item(u"Muffin"_s, 1, {}, u""_s)};
    c.card.setOrder(o, {});

    OrderCardItemsModel *m = c.card.items();
    QCOMPARE(m->rowCount(), 2);
    QCOMPARE(m->data(m->index(0), OrderCardItemsModel::QuantityTextRole).toString(), u"2 X "_s);
    QCOMPARE(m->data(m->index(0), OrderCardItemsModel::NameRole).toString(), u"Flat White"_s);
    const QVariantList expected{
        QVariantMap{{u"name"_s, u"Milk:"_s},
                    {u"values"_s,
                     QVariantList{QVariantMap{
                         {u"name"_s, u"Oat"_s}, {u"price"_s, u" ($0.5)"_s}, {u"quantity"_s, u"X 1"_s}}}}},
        QVariantMap{
            {u"name"_s, u"Shots:"_s},
            {u"values"_s,
             QVariantList{
                 QVariantMap{{u"name"_s, u"Extra"_s}, {u"price"_s, u" ($1.2)"_s}, {u"quantity"_s, u"X 2"_s}},
                 QVariantMap{{u"name"_s, u"Decaf"_s}, {u"price"_s, QString()}, {u"quantity"_s, u"X 1"_s}}}}},
    };
    QCOMPARE(m->data(m->index(0), OrderCardItemsModel::OptionsRole).toList(), expected);
    QCOMPARE(m->data(m->index(0), OrderCardItemsModel::NoteTextRole).toString(), u"Note: hot"_s);
    QCOMPARE(m->data(m->index(1), OrderCardItemsModel::OptionsRole).toList(), QVariantList());
    QCOMPARE(m->data(m->index(1), OrderCardItemsModel::NoteTextRole).toString(), QString());
    // The count adds up quantities, not rows: 2 flat whites and 1 muffin give 3 from a model with
    // two rows.
    QCOMPARE(c.card.itemCountText(), u"3 item(s)"_s);

    // The model pointer fetched earlier is still used after this call, so setOrder must refill the
    // same model object instead of replacing it.
    c.card.setOrder(std::nullopt, {});
    QCOMPARE(m->rowCount(), 0);
}

// The lines of a transaction are read by position, so their order is part of what is checked:
// amount is at index 3 and the finish line comes last. An open transaction swaps the completion
// time for "Tx not finished".
void TestOrderCard::transactions() {
    Card c;
    const QDateTime done = at(QDate(2026, 3, 3), QTime(14, 7, 1, 5));
    c.card.setOrder(baseOrder(OrderType::DINEIN), {tx(1, TransactionStatus::SUCCEEDED, 1250, done),
                                                   tx(2, TransactionStatus::INITIATED, 1200, {})});
    OrderCardTransactionsModel *m = c.card.transactions();
    QCOMPARE(m->rowCount(), 2);
    QCOMPARE(m->data(m->index(0), OrderCardTransactionsModel::LinesRole).toStringList(),
             (QStringList{u"Tx ID: "_s + id(1), u"Tx status: SUCCEEDED"_s, u"Payment method: CARD"_s,
                          u"Tx amount: $12.5"_s, u"Tx created at: 2026-03-03 14:06:07.089"_s,
                          u"Tx completed at: 2026-03-03 14:07:01.005"_s}));
    QCOMPARE(m->data(m->index(1), OrderCardTransactionsModel::LinesRole).toStringList().last(),
             u"Tx not finished"_s);
    QCOMPARE(m->data(m->index(1), OrderCardTransactionsModel::LinesRole).toStringList().at(3),
             u"Tx amount: $12.0"_s);
}

// Amounts are cents, and one trailing zero is dropped while at least one decimal stays: 1250 gives
// 12.5, 1200 gives 12.0, 1234 keeps both digits, and 5 is padded to 0.05.
void TestOrderCard::totalsInTheShortForm_data() {
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<QString>("total");
    QTest::newRow("1250") << qint64(1250) << u"Total: $12.5"_s;
    QTest::newRow("1200") << qint64(1200) << u"Total: $12.0"_s;
    QTest::newRow("1234") << qint64(1234) << u"Total: $12.34"_s;
    QTest::newRow("5") << qint64(5) << u"Total: $0.05"_s;
}

void TestOrderCard::totalsInTheShortForm() {
    QFETCH(qint64, amount);
    QFETCH(QString, total);
    Card c;
    Order o = baseOrder(OrderType::DINEIN);
    o.amount = amount;
    c.card.setOrder(o, {});
    QCOMPARE(c.card.totalText(), total);
}

void TestOrderCard::textsFollowTheLanguage() {
    Card c;
    // DELIVERY is used because the Chinese table has a text for it; DINEIN would read the same in
    // both languages and prove nothing.
    Order o = baseOrder(OrderType::DELIVERY);
    o.items = {item(u"Tea"_s, 1, {}, u"hot"_s)};
    c.card.setOrder(o, {tx(1, TransactionStatus::INITIATED, 100, {})});
    // The switch comes after setOrder, and the order is not set again, so title, total and both
    // models have to pick up the new language themselves. Text typed by a person, such as "hot",
    // stays as it is. The card's own language callback still returns "en" here, so these labels do
    // not depend on it.
    LocalizedTexts::instance()->setLanguage(u"zh"_s);
    QCOMPARE(c.card.title(), u"快送 (#57)"_s);
    QCOMPARE(c.card.totalText(), u"合计: $12.0"_s);
    OrderCardItemsModel *m = c.card.items();
    QCOMPARE(m->data(m->index(0), OrderCardItemsModel::NoteTextRole).toString(), u"备注: hot"_s);
    OrderCardTransactionsModel *t = c.card.transactions();
    QCOMPARE(t->data(t->index(0), OrderCardTransactionsModel::LinesRole).toStringList().last(),
             u"交易未完成"_s);
}

// The offered range is 2020-01-01 to 2026-11-20. A tap outside it leaves the initial date
// selected, as with 2026-11-21 and 2019-12-31. The back and forward flags are false only in the
// first and last month of the range, and 29 February 2024 checks a leap day.
void TestOrderCard::datePickerRange_data() {
    QTest::addColumn<QDate>("initial");
    QTest::addColumn<QDate>("tap");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("canGoBack");
    QTest::addColumn<bool>("canGoForward");

    QTest::newRow("today") << QDate(2026, 11, 20) << QDate(2026, 11, 3) << u"2026-11-03"_s << true << false;
    QTest::newRow("after today refused")
        << QDate(2026, 11, 20) << QDate(2026, 11, 21) << u"2026-11-20"_s << true << false;
    QTest::newRow("first month") << QDate(2020, 1, 15) << QDate(2019, 12, 31) << u"2020-01-15"_s << false
                                 << true;
    QTest::newRow("a month between") << QDate(2024, 2, 10) << QDate(2024, 2, 29) << u"2024-02-29"_s << true
                                     << true;
}

void TestOrderCard::datePickerRange() {
    QFETCH(QDate, initial);
    QFETCH(QDate, tap);
    QFETCH(QString, selected);
    QFETCH(bool, canGoBack);
    QFETCH(bool, canGoForward);
    DatePickerState picker;
    // The limits are passed as fixed dates in yyyy-MM-dd form, so the expected results do not move
    // with the clock.
    picker.setArguments({{u"initial"_s, initial.toString(u"yyyy-MM-dd"_s)},
                         {u"first"_s, u"2020-01-01"_s},
                         {u"last"_s, u"2026-11-20"_s}});
    QCOMPARE(picker.year(), initial.year());
    QCOMPARE(picker.month(), initial.month());
    picker.select(tap.year(), tap.month(), tap.day());
    QCOMPARE(picker.selected(), selected);
    QCOMPARE(picker.canGoBack(), canGoBack);
    QCOMPARE(picker.canGoForward(), canGoForward);
    // Paging stops at the offered months.
    for (int i = 0; i < 100; ++i)
        picker.nextMonth();
    // January 2020 to November 2026 is 82 steps, so 100 calls run past the end from any starting
    // row, and the same number back runs past the start.
    QCOMPARE(picker.month(), 11);
    QCOMPARE(picker.year(), 2026);
    for (int i = 0; i < 100; ++i)
        picker.previousMonth();
    QCOMPARE(picker.month(), 1);
    QCOMPARE(picker.year(), 2020);
}

QTEST_GUILESS_MAIN(TestOrderCard)
#include "tst_ordercard.moc"
