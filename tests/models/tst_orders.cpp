/*
 * Runs JSON fixtures through the readers and writers for orders, their lines, transactions,
 * modification events and delivery details, and compares what comes out key by key. Backend text
 * goes in through fromApiJson and ends up in C++ fields; toJson gives the stored form and
 * toSyncJson the form for synchronising, and the two differ in key names, defaults and refusals.
 * Input that does not read must raise JsonReadError with the path of the offending field, while an
 * order or line that is not ready to sync raises std::logic_error. The tests share constant text
 * and builder functions but no mutable state, so they do not depend on their order.
 */
#include "models/ModificationEvent.h"
#include "models/Order.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {
// The assertion is compiled out when Qt assertions are disabled. A typing error in a fixture then
// yields an empty object, and the test fails later on a missing key instead of here.
QJsonObject object(const QByteArray &text) {
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    Q_ASSERT(doc.isObject());
    return doc.object();
}

// A complete JSON object, so it can be spliced as text into an items array, as backendOrder and
// modificationEvents do. The prices agree with each other: product 500 plus one option of 50 taken
// twice gives the unit price of 600. Changing one of them breaks lineForms or lineSyncUnits.
const QByteArray kLine =
    R"({"itemId":"i1","quantity":1,"unitPrice":600,"product":{"uuid":"p1","name":"Noodle","price":500,)"
    R"("type":"OPTIONAL","printZone":{"uuid":"z1","name":"Kitchen"}},"options":[{"name":"Size","code":"size",)"
    R"("translations":[],"selections":[{"name":"L","value":"l","price":50,"quantity":2,"translations":[]}]}],)"
    R"("note":"no onion"})";

// Builds a fresh object on each call, so a test may add, replace or remove keys without touching
// the others. It has no customer name, note, amountPaid or delivery keys; several tests rely on
// their absence. The amounts are not derived from the line: 3300 stands beside a single line of
// 600.
QJsonObject backendOrder() {
    return object(
        R"({"uuid":"o1","store":{"id":"s1","name":"Shop"},"type":"DINEIN","createdAt":1767225600000,)"
        R"("amount":3300,"subtotal":3300,"orderNumber":7,"gstAmount":300,"paymentStatus":"PAID",)"
        R"("items":[)" +
        kLine +
        R"(],"transactions":[{"uuid":"t1","amount":3300,"status":"SUCCEEDED","method":"CARD",)"
        R"("created":1767225601000}],"status":"PROCESSING","tableCode":"A1","tableId":"tb1",)"
        R"("numOfPeople":5})");
}

Order read(const QJsonObject &o) {
    return Order::fromApiJson(JsonReader(o));
}

// Sets just the two fields the payment questions are tested with; the rest keep the defaults of
// Transaction.
Transaction tx(TransactionStatus status, PaymentMethod method) {
    Transaction t;
    t.status = status;
    t.method = method;
    return t;
}

// A line as the database gives it back: options present, one identifier per unit.
OrderItem storedLine(int quantity, const QStringList &ids) {
    // Starts from the backend form to get product, options and note, then overwrites the two
    // fields that matter to syncing. Quantity and identifiers are set independently, so a caller
    // can make them disagree on purpose, as syncNeedsStatusAndUnits does.
    OrderItem line = OrderItem::fromApiJson(JsonReader(object(kLine)));
    line.quantity = quantity;
    line.sameItem = ids;
    return line;
}
} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data is not a test itself: it fills
// the table from which the slot of the same name is run once per row.
class TstOrders : public QObject {
    Q_OBJECT

private slots:
    void customerNames_data();
    void customerNames();
    void backendFormFailures_data();
    void backendFormFailures();
    void backendFormDefaults();
    void fieldMap();
    void syncDocument();
    void syncNeedsStatusAndUnits();
    void paymentMethodName_data();
    void paymentMethodName();
    void smallQuestions();
    void lineForms();
    void lineSyncUnits();
    void transactionForms();
    void modificationEvents();
    void details();
};

void TstOrders::customerNames_data() {
    QTest::addColumn<QJsonObject>("extra");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    // Stands for an optional without a value, so that an absent name cannot be confused with an
    // empty one.
    const QString none = QStringLiteral("<absent>");
    QTest::newRow("lower-case keys win")
        << QJsonObject{{"firstname", "Al"}, {"firstName", "Ann"}, {"lastname", "Lee"}, {"lastName", "Li"}}
        << "Al"
        << "Lee";
    // A JSON null counts as a missing key, so the reader moves on to firstName and finds "Ann".
    // With no last name under either spelling, that field stays absent.
    QTest::newRow("null lower-case key falls back")
        << QJsonObject{{"firstname", QJsonValue::Null}, {"firstName", "Ann"}} << "Ann" << none;
    QTest::newRow("from take-away detail")
        << QJsonObject{{"takeAwayDetail", QJsonObject{{"customerName", "Bo"}, {"customerLastName", "Wu"}}}}
        << "Bo"
        << "Wu";
    // A detail of the wrong type is tolerated and gives no names. Compare "store as text" in
    // backendFormFailures_data, where a wrong type stops the read.
    QTest::newRow("take-away detail as text") << QJsonObject{{"takeAwayDetail", "Bo"}} << none << none;
    QTest::newRow("none") << QJsonObject{} << none << none;
}

void TstOrders::customerNames() {
    QFETCH(QJsonObject, extra);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QJsonObject o = backendOrder();
    // The base order carries no name keys, so the names found afterwards can come from this row
    // alone.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    const Order order = read(o);
    QCOMPARE(order.firstName.value_or(QStringLiteral("<absent>")), first);
    QCOMPARE(order.lastName.value_or(QStringLiteral("<absent>")), last);
}

// Each row spoils one key of an order that otherwise reads, and gives the path the error must
// report: dots between nested keys, zero-based indexes in brackets.
void TstOrders::backendFormFailures_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value"); // undefined removes the key
    QTest::addColumn<QString>("path");
    QTest::newRow("uuid missing") << "uuid" << QJsonValue(QJsonValue::Undefined) << "uuid";
    QTest::newRow("store without id") << "store" << QJsonValue(QJsonObject{{"name", "x"}}) << "store.id";
    QTest::newRow("store as text") << "store" << QJsonValue("s1") << "store";
    QTest::newRow("type unknown") << "type" << QJsonValue("EATIN") << "type";
    // Enumeration names in the backend form are matched with their case, unlike those in a stored
    // setting or in a modification event's action.
    QTest::newRow("type lower case") << "type" << QJsonValue("dinein") << "type";
    QTest::newRow("created as text") << "createdAt" << QJsonValue("2026-01-01") << "createdAt";
    // 1e17 is a whole number that fits in 64 bits, so this row is about the accepted date range
    // and not about the number's type.
    QTest::newRow("created out of range") << "createdAt" << QJsonValue(1e17) << "createdAt";
    // An amount with a fraction is refused, not rounded. The pick-up time in details is treated
    // differently: there 12.9 reads as 12.
    QTest::newRow("amount with fraction") << "amount" << QJsonValue(33.5) << "amount";
    QTest::newRow("items missing") << "items" << QJsonValue(QJsonValue::Undefined) << "items";
    QTest::newRow("line price as text")
        << "items" << QJsonValue(QJsonArray{QJsonObject{{"quantity", 1}, {"unitPrice", "1"}}})
        << "items[0].unitPrice";
    // The object holds nothing but the method, so the expected path also requires that the absent
    // uuid, amount and status do not fail first.
    QTest::newRow("transaction method lower case")
        << "transactions" << QJsonValue(QJsonArray{QJsonObject{{"method", "card"}}})
        << "transactions[0].method";
    QTest::newRow("delivery without address")
        << "deliveryDetail" << QJsonValue(QJsonObject{{"name", "a"}, {"phone", "1"}, {"expectArriveTime", 1}})
        << "deliveryDetail.address";
}

void TstOrders::backendFormFailures() {
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(QString, path);
    QJsonObject o = backendOrder();
    if (value.isUndefined())
        o.remove(key);
    else
        o[key] = value;
    try {
        (void)read(o);
        // QFAIL records the failure and returns from the slot, so an order that reads by mistake
        // cannot pass silently.
        QFAIL("the order must not read");
    } catch (const JsonReadError &e) {
        // Comparing the path, and not just noting that something was thrown, catches an order
        // rejected for a reason other than the one the row is about.
        QCOMPARE(e.path(), path);
    }
}

// Transactions and status may be missing from a backend order: the first reads as an empty list,
// the second as no value. Items have no such default, as the "items missing" row shows.
void TstOrders::backendFormDefaults() {
    QJsonObject o = backendOrder();
    o.remove("transactions");
    o.remove("status");
    const Order order = read(o);
    QVERIFY(order.transactions.isEmpty());
    QVERIFY(!order.refundableAmount && !order.syncFailed && !order.status && !order.amountPaid);
    QCOMPARE(order.createdAt.toMSecsSinceEpoch(), 1767225600000);
    QCOMPARE(order.storeId, QStringLiteral("s1"));
    QCOMPARE(order.items.size(), 1);
    // The backend names a line by a single itemId; in memory it becomes the first entry of
    // sameItem, the list that later holds one identifier per unit.
    QCOMPARE(order.items[0].sameItem, QStringList{"i1"});
}

void TstOrders::fieldMap() {
    const OrderedJson json = read(backendOrder()).toJson();
    // Keys are compared as an ordered list, so this pins their sequence as well as their names.
    // Fields without a value, such as firstName and deliveryDetail here, still have their key.
    QCOMPARE(json.keys(), (QStringList{"uuid",         "storeId",        "type",
                                       "createdAt",    "amount",         "subtotal",
                                       "orderNumber",  "paymentStatus",  "gstAmount",
                                       "items",        "clientNote",     "firstName",
                                       "lastName",     "numOfPeople",    "tableCode",
                                       "tableId",      "deliveryDetail", "takeAwayDetail",
                                       "transactions", "status",         "refundableAmount",
                                       "amountPaid",   "syncFailed"}));
    // The stored time is local time without an offset. The expected text is therefore built from
    // the same instant with the same conversion, which keeps the test independent of the machine's
    // time zone.
    const QDateTime created = QDateTime::fromMSecsSinceEpoch(1767225600000);
    QCOMPARE(json["createdAt"].toString(), created.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    QCOMPARE(json["type"].toString(), QStringLiteral("DINEIN"));
    QCOMPARE(json["transactions"].at(0)["method"].toString(), QStringLiteral("CARD"));
}

void TstOrders::syncDocument() {
    Order order = read(backendOrder());
    // One unit plus three units must become four entries in the sync document, and the last of
    // them, index 3, carries the identifier "d".
    order.items = {storedLine(1, {"a"}), storedLine(3, {"b", "c", "d"})};
    TakeAwayDetail detail;
    detail.customerName = QStringLiteral("Bo");
    detail.phone = QStringLiteral("0400");
    detail.pickUpTime = 1767229200000;
    detail.deliveryProvider = QStringLiteral("x");
    order.takeAwayDetail = detail;
    const OrderedJson sync = order.toSyncJson();
    // This form departs from toJson in its keys: firstname and lastname are in lower case, storeId
    // gives way to a store object, and tableCode is gone although the order has one.
    QCOMPARE(sync.keys(), (QStringList{"amount",
                                       "subtotal",
                                       "clientNote",
                                       "firstname",
                                       "lastname",
                                       "orderClient",
                                       "createdAt",
                                       "gstAmount",
                                       "uuid",
                                       "store",
                                       "items",
                                       "amountPaid",
                                       "orderNumber",
                                       "paymentStatus",
                                       "status",
                                       "tableId",
                                       "takeAwayDetail",
                                       "type",
                                       "deliveryProviderAdjustment",
                                       "printingStatus",
                                       "numOfPeople",
                                       "promotionDiscount",
                                       "transactions"}));
    QCOMPARE(sync["items"].size(), 4);
    QCOMPARE(sync["items"].at(3)["itemId"].toString(), QStringLiteral("d"));
    // The order was read with five people, yet the sync document carries 0.
    QCOMPARE(sync["numOfPeople"].toInteger(), 0);
    // No amountPaid was read for this order, and the document still states the full amount, 3300.
    QCOMPARE(sync["amountPaid"].toInteger(), order.amount);
    QVERIFY(!sync.find(QStringLiteral("tableCode")));
    // The order has no note; the document then holds a single space, not null or an empty string.
    QCOMPARE(sync["clientNote"].toString(), QStringLiteral(" "));
    QCOMPARE(sync["createdAt"].toInteger() % 1000, 0);
    QCOMPARE(sync["orderClient"].toString(), QStringLiteral("VORNEX"));
    // The order keeps just the store's id, so "s1" is the one real value here and the rest is
    // filler. The name "Shop" from the backend does not come back.
    QCOMPARE(
        sync["store"].toJson(),
        QByteArray(R"({"address":{"address1":"string","address2":"string","city":"string","lat":0,"lng":0,)"
                   R"("postCode":"string","state":"string"},"id":"s1","logoImgUrl":"string","name":"string",)"
                   R"("phone":"string"})"));
    // The provider was set above and the last name was not; neither appears. The stored form of
    // the same detail differs, writing unset fields as null, as details shows.
    QCOMPARE(sync["takeAwayDetail"].toJson(),
             QByteArray(R"({"customerName":"Bo","phone":"0400","pickUpTime":1767229200000})"));
    QCOMPARE(sync["transactions"].at(0)["currency"].toString(), QStringLiteral("AUD"));
}

void TstOrders::syncNeedsStatusAndUnits() {
    Order order = read(backendOrder());
    // Two units with one identifier cannot be split into entries, so the whole document is
    // refused.
    order.items = {storedLine(2, {"a"})};
    QVERIFY_THROWS_EXCEPTION(std::logic_error, (void)order.toSyncJson());
    // The line is made consistent first, so that the second exception can only be due to the
    // missing status.
    order.items = {storedLine(1, {"a"})};
    order.status.reset();
    QVERIFY_THROWS_EXCEPTION(std::logic_error, (void)order.toSyncJson());
}

void TstOrders::paymentMethodName_data() {
    QTest::addColumn<QList<Transaction>>("transactions");
    QTest::addColumn<QString>("name");
    using S = TransactionStatus;
    using M = PaymentMethod;
    QTest::newRow("no transactions") << QList<Transaction>{} << "UNKNOWN";
    QTest::newRow("only initiated") << QList<Transaction>{tx(S::INITIATED, M::CARD)} << "UNKNOWN";
    // The failed card payment is skipped and the cash payment at index 1 wins over the later card
    // payment: list order decides among successes.
    QTest::newRow("first success counts")
        << QList<Transaction>{tx(S::FAILED, M::CARD), tx(S::SUCCEEDED, M::CASH), tx(S::SUCCEEDED, M::CARD)}
        << "CASH";
    QTest::newRow("anz keeps its name") << QList<Transaction>{tx(S::SUCCEEDED, M::ANZPOS)} << "ANZPOS";
    QTest::newRow("pyng") << QList<Transaction>{tx(S::SUCCEEDED, M::PYNG)} << "PYNG";
    // Some methods are folded into a display name. "Card" in mixed case is that display name, not
    // the enumeration name CARD, so the case matters to callers that compare it.
    QTest::newRow("linkly cloud is card") << QList<Transaction>{tx(S::SUCCEEDED, M::LINKLYCLOUD)} << "Card";
    QTest::newRow("windcave h5 is card") << QList<Transaction>{tx(S::SUCCEEDED, M::WINDCAVEH5)} << "Card";
    QTest::newRow("mini program") << QList<Transaction>{tx(S::SUCCEEDED, M::OMIPAYMINIPROGRAM)}
                                  << "Wechat Pay";
}

void TstOrders::paymentMethodName() {
    QFETCH(QList<Transaction>, transactions);
    QFETCH(QString, name);
    Order order;
    order.transactions = transactions;
    QCOMPARE(order.getPaymentMethodName(), name);
}

void TstOrders::smallQuestions() {
    Order order;
    order.orderNumber = 7;
    QCOMPARE(order.identifyOrderNumber(), QStringLiteral("K7"));
    QCOMPARE(order.itemQuantity(), 0);
    order.items = {storedLine(1, {"a"}), storedLine(3, {"b", "c", "d"})};
    // The quantities are added up, 1 + 3 = 4; the number of lines would be 2.
    QCOMPARE(order.itemQuantity(), 4);
    QVERIFY(!order.isPOD());
    // A cancelled transaction is enough for isPOD, whereas getPaymentMethod finds nothing in it.
    // The two questions thus look at transactions by different rules and cannot stand in for each
    // other.
    order.transactions = {tx(TransactionStatus::CANCELLED, PaymentMethod::PAYONDELIVERY)};
    QVERIFY(order.isPOD());
    QVERIFY(!order.getPaymentMethod());
}

void TstOrders::lineForms() {
    QJsonObject line = object(kLine);
    // An empty options list and a null one both read as no options at all, so the difference
    // between them is lost after reading.
    line["options"] = QJsonArray{};
    line.remove("itemId");
    const OrderItem noOptions = OrderItem::fromApiJson(JsonReader(line));
    QVERIFY(!noOptions.options);
    QCOMPARE(noOptions.sameItem, QStringList{});
    line["options"] = QJsonValue::Null;
    QVERIFY(!OrderItem::fromApiJson(JsonReader(line)).options);

    // The stored form carries every field and reads back to the same text.
    OrderItem full = storedLine(2, {"a", "b"});
    full.uuid = QStringLiteral("l1");
    full.status = OrderItemStatus::ADDED;
    full.measuredValue = 0.25;
    full.measureType = MeasureType::KG;
    full.discount = 10;
    const OrderedJson stored = full.toJson();
    QCOMPARE(stored.keys(),
             (QStringList{"quantity", "unitPrice", "sameItem", "product", "options", "note", "printZone",
                          "uuid", "status", "measuredValue", "measureType", "pagerNum", "discount",
                          "amountPaidInSplitPayment", "quantityPaidInSplitPayment"}));
    // fromJson takes the stored form, with sameItem as a list; fromApiJson takes the backend form
    // with itemId. The intermediate QJsonObject sorts its keys, so the field order compared below
    // has to come from toJson.
    const OrderItem back = OrderItem::fromJson(JsonReader(stored.toJsonObject()));
    QCOMPARE(back.measuredValue, 0.25);
    // Price 50 times option quantity 2.
    QCOMPARE(back.options->at(0).optionTotalPrice(), 100);
    QCOMPARE(back.toJson().toJson(), stored.toJson());
}

// Splits one line of three into three entries of quantity 1. Each entry keeps the unit price of
// 600, which already includes the options, and gets the status PROCESSING although the fixture
// sets none.
void TstOrders::lineSyncUnits() {
    const OrderItem line = storedLine(3, {"a", "b", "c"});
    QCOMPARE(line.unitPrice, 600);
    QCOMPARE(line.product.price, 500);
    const OrderedJson units = line.toSyncJson();
    QCOMPARE(units.size(), 3);
    for (qsizetype i = 0; i < 3; ++i) {
        QCOMPARE(units.at(i).keys(), (QStringList{"options", "printZone", "product", "quantity", "status",
                                                  "unitPrice", "note", "itemId"}));
        // The identifiers are handed out in list order: i = 2 gives 'c'. The addition is done in
        // qsizetype, hence the cast back to a character type.
        QCOMPARE(units.at(i)["itemId"].toString(), QString(QChar(char16_t(u'a' + i))));
        QCOMPARE(units.at(i)["quantity"].toInteger(), 1);
        QCOMPARE(units.at(i)["unitPrice"].toInteger(), 600);
        QCOMPARE(units.at(i)["status"].toString(), QStringLiteral("PROCESSING"));
    }
    // A line without options is refused, not sent with an empty list. As lineForms shows, a
    // backend line with an empty or null list ends up in this state.
    OrderItem noOptions = line;
    noOptions.options.reset();
    QVERIFY_THROWS_EXCEPTION(std::logic_error, (void)noOptions.toSyncJson());
}

void TstOrders::transactionForms() {
    // Both times and the method may be missing, but a time that is present must be a number:
    // "today" below raises an error instead of reading as absent.
    const Transaction noTimes =
        Transaction::fromJson(JsonReader(object(R"({"uuid":"t1","amount":100,"status":"INITIATED"})")));
    QVERIFY(!noTimes.createdAt && !noTimes.finishedAt);
    QVERIFY_THROWS_EXCEPTION(JsonReadError,
                             Transaction::fromJson(JsonReader(object(R"({"created":"today"})"))));

    Transaction t = Transaction::fromJson(JsonReader(object(
        R"({"uuid":"t1","amount":100,"surcharge":2,"status":"SUCCEEDED","method":"HUEPAY","created":5000,)"
        R"("order":"o1","type":"NORMAL","tradeFee":1})")));
    const OrderedJson sync = t.toSyncJson();
    // What was not read takes different shapes: null for rounding and discount, 0 for change, AUD
    // for the currency, and an empty array and object for events and metaData.
    QCOMPARE(
        sync.toJson(),
        QByteArray(R"({"uuid":"t1","amount":100,"rounding":null,"discount":null,"surcharge":2,"tradeFee":1,)"
                   R"("change":0,"currency":"AUD","method":"HUEPAY","type":"NORMAL","status":"SUCCEEDED",)"
                   R"("created":5000,"order":"o1","events":[],"metaData":{}})"));
    t.method.reset();
    t.createdAt.reset();
    QCOMPARE(t.toSyncJson()["method"].kind(), OrderedJson::Kind::Null);
    QCOMPARE(t.toSyncJson()["created"].kind(), OrderedJson::Kind::Null);
}

// The incoming keys id, created and itemsMeta are written back as uuid, createdAt and
// modifiedItems. Action names are read without regard to case and stored in upper case, so
// "insert" becomes "INSERT".
void TstOrders::modificationEvents() {
    const QByteArray text = R"({"id":"e1","device":"k1","created":1767225600000,"itemsMeta":[)"
                            R"({"action":"insert","items":[)" +
                            kLine + R"(]},{"action":"Truncate","items":[]}]})";
    const ModificationEvent e = ModificationEvent::fromJson(JsonReader(object(text)));
    QCOMPARE(e.modifiedItems.size(), 2);
    QCOMPARE(e.modifiedItems[0].action, ModifiedAction::INSERT);
    QCOMPARE(e.modifiedItems[1].action, ModifiedAction::TRUNCATE);
    QVERIFY(!e.needSync && !e.operatorName && !e.orderId);
    QCOMPARE(e.toJson().keys(), (QStringList{"uuid", "device", "createdAt", "operator", "orderId",
                                             "modifiedItems", "needSync"}));

    QJsonObject bad = object(text);
    bad["itemsMeta"] = QJsonArray{QJsonObject{{"action", "MOVE"}, {"items", QJsonArray{}}}};
    try {
        (void)ModificationEvent::fromJson(JsonReader(bad));
        QFAIL("an unknown action must not read");
    } catch (const JsonReadError &err) {
        QCOMPARE(err.path(), QStringLiteral("itemsMeta[0].action"));
    }
    // Starts again from the good text; the unknown action left in the earlier copy would throw as
    // well and hide whether the missing time does.
    bad = object(text);
    bad.remove("created");
    QVERIFY_THROWS_EXCEPTION(JsonReadError, ModificationEvent::fromJson(JsonReader(bad)));

    // Stored form of a modified item reads back, lines in their stored form.
    const OrderedJson stored = e.modifiedItems[0].toJson();
    QCOMPARE(stored["action"].toString(), QStringLiteral("INSERT"));
    const ModifiedItem back = ModifiedItem::fromJson(JsonReader(stored.toJsonObject()));
    QCOMPARE(back.toJson().toJson(), stored.toJson());
}

void TstOrders::details() {
    const QByteArray delivery =
        R"({"name":"Ann","phone":"0400","expectArriveTime":1767229200000,)"
        R"("address":{"address1":"1 High St","city":"Sydney","postCode":"2000","state":"NSW"}})";
    const DeliveryDetail d = DeliveryDetail::fromJson(JsonReader(object(delivery)));
    // The text must return byte for byte, so toJson may neither reorder the keys nor add ones for
    // address parts that were not given.
    QCOMPARE(d.toJson().toJson(), delivery);
    QCOMPARE(DeliveryDetail::fromJson(JsonReader(d.toJson().toJsonObject())), d);

    const QByteArray takeAway =
        R"({"customerLastName":null,"customerName":"Bo","phone":null,"pickUpTime":12,"deliveryProvider":null})";
    QCOMPARE(TakeAwayDetail::fromJson(JsonReader(object(takeAway))).toJson().toJson(), takeAway);
    QCOMPARE(TakeAwayDetail::fromJson(JsonReader(object(R"({"pickUpTime":12.9})"))).pickUpTime, 12);
}

// Runs with a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in this source file and must be complete before it.
QTEST_GUILESS_MAIN(TstOrders)
#include "tst_orders.moc"
