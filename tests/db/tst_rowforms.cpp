/*
 * Checks the conversions between the order, line and event objects and their database forms:
 * to...Companion() for writing and fromDB() for reading. Most cases convert a hand-built object or
 * row directly, without a database, and look at defaults, fields left out and columns that cannot
 * be read. One test takes the full path through AppDatabase to show what survives storage. The
 * small builders at the top provide inputs whose odd values make a lost or swapped field visible.
 */
#include "DbFixtures.h"
#include "TestSupport.h"
#include "db/AppDatabase.h"
#include "db/DatabaseError.h"
#include "db/RowForms.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUuid>

using namespace Qt::StringLiterals;
using namespace fixtures;

namespace {

// Some values are here to be dropped: the 900 ms do not survive storage, amountPaid is not passed
// to the row, and firstName has no take-away detail to be stored in.
Order backendOrder() {
    Order o;
    o.uuid = id(1);
    o.storeId = kStore;
    o.type = OrderType::DINEIN;
    o.createdAt = QDateTime(QDate(2024, 6, 14), QTime(12, 0, 0, 900));
    o.amount = 1650;
    o.subtotal = 1650;
    o.orderNumber = 7;
    o.paymentStatus = PaymentStatus::PAID;
    o.gstAmount = 150;
    o.amountPaid = 1650;
    o.firstName = u"Ann"_s;
    return o;
}

// The line's price of 650 differs from the product's 500, so a test can tell which one was stored.
// The two unit ids match the quantity of 2.
OrderItem backendLine() {
    OrderItem i;
    i.quantity = 2;
    i.unitPrice = 650;
    i.product = product(1, 500);
    i.sameItem = QStringList{id(101), id(102)};
    return i;
}

// Sets just the id, the store and the time, leaving everything else at its default, so reading it
// shows how absent columns are treated.
OrderDB orderRow() {
    OrderDB r;
    r.uuid = id(1);
    r.storeId = kStore;
    r.createdAt = QDateTime::fromSecsSinceEpoch(1700000000);
    return r;
}

} // namespace

class TestRowForms : public QObject {
    Q_OBJECT
private slots:
    void orderToRow_data();
    void orderToRow();
    void lineToRow_data();
    void lineToRow();
    void lineRowToLine_data();
    void lineRowToLine();
    void orderRowWithoutDetailHasNoNames();
    void unreadableDetailColumnFails();
    void detailsSurviveTheDatabase();
    void eventToRowNeedsUuidAndDevice();
};

void TestRowForms::orderToRow_data() {
    QTest::addColumn<std::optional<QString>>("note");
    QTest::addColumn<QString>("rowNote");
    // A missing, empty or all-blank note becomes a single space in the row. A note with real text
    // is kept exactly, including its outer spaces.
    QTest::newRow("no note") << std::optional<QString>() << u" "_s;
    QTest::newRow("empty note") << std::optional<QString>(u""_s) << u" "_s;
    QTest::newRow("blank note") << std::optional<QString>(u"  \t "_s) << u" "_s;
    QTest::newRow("note") << std::optional<QString>(u" extra hot "_s) << u" extra hot "_s;
}

void TestRowForms::orderToRow() {
    QFETCH(std::optional<QString>, note);
    QFETCH(QString, rowNote);
    Order o = backendOrder();
    o.clientNote = note;
    const OrdersCompanion c = toOrdersCompanion(o);
    QCOMPARE(c.clientNote, Value<QString>(rowNote));
    QCOMPARE(c.status, Value<OrderStatus>(OrderStatus::PENDING));
    QCOMPARE(c.refundableAmount, Value<qint64>(0));
    QCOMPARE(c.orderNumber, Value<qint64>(7));
    // These columns must be left out of the write altogether, which is not the same as writing
    // NULL. That includes amountPaid, although the order carries 1650.
    for (bool present : {c.amountPaid.present(), c.takeAwayDetail.present(), c.deliveryDetail.present(),
                         c.numOfPeople.present(), c.tableCode.present(), c.syncFailed.present(),
                         c.tableId.present(), c.surcharge.present(), c.source.present()})
        QVERIFY(!present);

    // The same order with its optional fields filled in: they now appear in the companion, and the
    // given status replaces the PENDING default. The take-away detail becomes JSON text in a
    // single column.
    o.status = OrderStatus::COMPLETED;
    o.tableCode = u"T12"_s;
    o.numOfPeople = 3;
    TakeAwayDetail t;
    t.customerName = u"Bo"_s;
    o.takeAwayDetail = t;
    const OrdersCompanion full = toOrdersCompanion(o);
    QCOMPARE(full.status, Value<OrderStatus>(OrderStatus::COMPLETED));
    QCOMPARE(full.tableCode, Value<QString>(u"T12"_s));
    QCOMPARE(full.numOfPeople, Value<qint64>(3));
    QCOMPARE(QJsonDocument::fromJson(full.takeAwayDetail.value()->toUtf8()).object().value(u"customerName"_s),
             u"Bo"_s);
}

void TestRowForms::lineToRow_data() {
    QTest::addColumn<bool>("productZone");
    QTest::addColumn<bool>("lineZone");
    QTest::addColumn<QString>("storedZone"); // name of the stored zone, "" for NULL
    // When both have a print zone, the product's is stored; the line's is the fallback.
    QTest::newRow("product's zone wins") << true << true << u"Kitchen"_s;
    QTest::newRow("line's zone") << false << true << u"Bar"_s;
    QTest::newRow("no zone") << false << false << QString();
}

void TestRowForms::lineToRow() {
    QFETCH(bool, productZone);
    QFETCH(bool, lineZone);
    QFETCH(QString, storedZone);
    OrderItem i = backendLine();
    if (productZone)
        i.product.printZone = PrintZone{id(71), u"Kitchen"_s};
    if (lineZone)
        i.printZone = PrintZone{id(72), u"Bar"_s};
    const OrderItemsCompanion c = toOrderItemCompanion(i, id(1));
    // A line without an id is given a fresh random UUID, so converting it twice would yield two
    // different rows.
    QVERIFY(!QUuid::fromString(*c.uuid.value()).isNull());
    QCOMPARE(QUuid::fromString(*c.uuid.value()).version(), QUuid::Random);
    QCOMPARE(c.orderId, Value<QString>(id(1)));
    QCOMPARE(c.productId, Value<QString>(i.product.id));
    QCOMPARE(c.unitPrice, Value<qint64>(500)); // the product's price, not the line's
    QCOMPARE(c.note, Value<QString>(u""_s));
    QCOMPARE(c.options, Value<QString>(u"[]"_s));
    // Unit ids share one text column, joined by '|', so an id must not contain that character.
    QCOMPARE(c.sameItem, Value<QString>(id(101) + u'|' + id(102)));
    QCOMPARE(c.discount, Value<qint64>(0));
    QCOMPARE(c.quantityPaidInSplitPayment, Value<qint64>(0));
    // Value separates two cases: the first three columns are explicitly NULL, while
    // modifiedEventId is not part of the write at all.
    QVERIFY(c.status.isNull() && c.pagerNum.isNull() && c.measuredValue.isNull());
    QVERIFY(!c.modifiedEventId.present());
    if (storedZone.isEmpty()) {
        QVERIFY(c.printZone.isNull());
    } else {
        const QJsonObject zone = QJsonDocument::fromJson(c.printZone.value()->toUtf8()).object();
        QCOMPARE(zone.value(u"name"_s).toString(), storedZone);
    }

    // An id that is already set is kept. Missing unit ids are written as an empty string and not
    // as NULL.
    i.uuid = id(55);
    i.sameItem.reset();
    QCOMPARE(toOrderItemCompanion(i, id(1)).uuid, Value<QString>(id(55)));
    QCOMPARE(toOrderItemCompanion(i, id(1)).sameItem, Value<QString>(u""_s));
}

void TestRowForms::lineRowToLine_data() {
    QTest::addColumn<std::optional<QString>>("sameItem");
    QTest::addColumn<std::optional<QString>>("options");
    QTest::addColumn<int>("units"); // -1: the row cannot be read
    // "a|b" splits into two units. A NULL there is tolerated and gives none, even though the
    // quantity is 2, but the options column must hold valid JSON: neither NULL nor the unfinished
    // "[{" can be read.
    QTest::newRow("two units") << std::optional<QString>(u"a|b"_s) << std::optional<QString>(u"[]"_s) << 2;
    QTest::newRow("no unit ids") << std::optional<QString>() << std::optional<QString>(u"[]"_s) << 0;
    QTest::newRow("options NULL") << std::optional<QString>(u"a"_s) << std::optional<QString>() << -1;
    QTest::newRow("options not JSON")
        << std::optional<QString>(u"a"_s) << std::optional<QString>(u"[{"_s) << -1;
}

void TestRowForms::lineRowToLine() {
    QFETCH(std::optional<QString>, sameItem);
    QFETCH(std::optional<QString>, options);
    QFETCH(int, units);
    OrderItemDB row;
    row.uuid = id(11);
    row.quantity = 2;
    row.unitPrice = 500;
    row.product = QString::fromUtf8(product(1, 500).toJson().toJson());
    row.sameItem = sameItem;
    row.options = options;
    row.note = u"no ice"_s;
    if (units < 0) {
        QVERIFY_THROWS_EXCEPTION(DatabaseError, fromDB(row));
        return;
    }
    const OrderItem line = fromDB(row);
    // The list is present even when empty, so NULL unit ids do not come back as a missing
    // optional.
    QCOMPARE(line.sameItem->size(), units);
    QCOMPARE(line.product.id, product(1, 500).id);
    QCOMPARE(line.note, u"no ice"_s);
    QCOMPARE(line.options->size(), 0);
    // The row's own id is not handed on to the line, although the row has one.
    QCOMPARE(line.uuid, std::nullopt);
}

void TestRowForms::orderRowWithoutDetailHasNoNames() {
    const Order o = fromDB(orderRow());
    // Names are read from the take-away detail, so without it they are absent and not empty
    // strings. A refundable amount that is missing stays missing here, whereas toOrdersCompanion()
    // writes 0 for it.
    QCOMPARE(o.firstName, std::nullopt);
    QCOMPARE(o.lastName, std::nullopt);
    QCOMPARE(o.takeAwayDetail.has_value(), false);
    QCOMPARE(o.syncFailed, false);
    QCOMPARE(o.status, OrderStatus::PENDING);
    QCOMPARE(o.refundableAmount, std::nullopt);
    QCOMPARE(o.amountPaid, std::nullopt);
}

void TestRowForms::unreadableDetailColumnFails() {
    OrderDB row = orderRow();
    // The column holds a quoted string where an object is expected. The error must name the
    // column, so that the bad value can be found in the database.
    row.takeAwayDetail = u"\"Bo\""_s;
    try {
        (void)fromDB(row);
        QFAIL("a take-away detail that is not an object must fail");
    } catch (const DatabaseError &e) {
        QVERIFY2(e.message().contains(u"take_away_detail"_s), e.what());
    }
}

void TestRowForms::detailsSurviveTheDatabase() {
    Order o = backendOrder();
    DeliveryDetail d;
    d.name = u"Ann"_s;
    d.phone = u"0400 000 000"_s;
    d.expectArriveTime = 1718330400000;
    d.address = DeliveryAddress{u"1 George St"_s, u"Sydney"_s, u"2000"_s, u"NSW"_s};
    o.deliveryDetail = d;
    o.syncFailed = true;
    AppDatabase db(testsupport::makeTempDir() + u"/ruzuvuri.sqlite"_s);
    // Writes the order and one line, then compares what insertOrder() returns. The delivery detail
    // must come back equal field by field, the time loses its 900 ms, and the line has the
    // product's price of 500 in place of its own 650.
    const Order stored =
        db.insertOrder(toOrdersCompanion(o), {toOrderItemCompanion(backendLine(), o.uuid)}, false);
    QCOMPARE(stored.deliveryDetail, d);
    QCOMPARE(stored.syncFailed, true);
    QCOMPARE(stored.createdAt, o.createdAt.addMSecs(-900));
    QCOMPARE(stored.firstName, std::nullopt); // names live in the take-away detail only
    QCOMPARE(stored.items.size(), 1);
    QCOMPARE(stored.items[0].sameItem, backendLine().sameItem);
    QCOMPARE(stored.items[0].unitPrice, 500);
}

void TestRowForms::eventToRowNeedsUuidAndDevice() {
    ModificationEvent e;
    e.createdAt = QDateTime::fromSecsSinceEpoch(1700000000);
    ModifiedItem change;
    change.action = ModifiedAction::DELETE;
    change.items << backendLine();
    e.modifiedItems << change;
    // The event lacks both an id and a device. Once the id is set the second call must still
    // throw, which shows that the device is required by itself.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, toModificationEventsCompanion(e, id(1)));
    e.uuid = id(41);
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, toModificationEventsCompanion(e, id(1)));
    e.device = u"pos-2"_s;
    const ModificationEventsCompanion c = toModificationEventsCompanion(e, id(1));
    QVERIFY(c.operator_.isNull());
    QCOMPARE(c.needSync, Value<bool>(false));

    // The changes written by the companion are fed back through a row, so both directions must
    // agree on the JSON form. The order id comes from the row, as the event never had one set.
    ModificationEventDB row;
    row.uuid = id(41);
    row.orderId = id(1);
    row.device = u"pos-2"_s;
    row.createdAt = e.createdAt;
    row.modifiedItems = c.modifiedItems.value();
    const ModificationEvent back = fromDB(row);
    QCOMPARE(back.modifiedItems.size(), 1);
    QCOMPARE(back.modifiedItems[0].action, ModifiedAction::DELETE);
    QCOMPARE(back.modifiedItems[0].items[0].quantity, 2);
    QCOMPARE(back.orderId, id(1));
    // Unlike missing unit ids on a line, a missing list of changes makes the event unreadable.
    row.modifiedItems.reset();
    QVERIFY_THROWS_EXCEPTION(DatabaseError, fromDB(row));
}

QTEST_GUILESS_MAIN(TestRowForms)
#include "tst_rowforms.moc"
