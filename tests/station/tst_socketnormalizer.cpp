/*
 * Feeds loosely shaped replies to SocketOrderNormalizer and checks the regular order JSON that
 * comes out, then checks how SocketOrderFill completes such an order from the one that was sent.
 * orderFromReply locates the order and adds identity from the request and the stored store id; its
 * result can go straight into Order::fromApiJson, as one test does. The other normalizer tests
 * call the single steps directly. Fixtures are JSON text in the row columns, parsed when a row
 * runs and compared as Qt JSON values, so key order in them does not matter.
 */
#include "models/Order.h"
#include "service/socket/SocketOrderFill.h"
#include "service/socket/SocketOrderNormalizer.h"
#include "utils/json/JsonReader.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

class TestSocketNormalizer : public QObject {
    Q_OBJECT
private slots:
    void toInt_data();
    void toInt();
    void findsOrder_data();
    void findsOrder();
    void createdAt_data();
    void createdAt();
    void type_data();
    void type();
    void items_data();
    void items();
    void option_data();
    void option();
    void stationOrderReadsAsBackendOrder();
    void fillFromTheSentOrder_data();
    void fillFromTheSentOrder();
};

namespace {
// A broken fixture ends the whole program through qFatal; otherwise it would turn into an empty
// object and could match by accident.
QJsonObject obj(const QByteArray &json) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad fixture: %s", json.constData());
    return doc.object();
}
// QJsonDocument expects an object or array at the top level, so a bare value is wrapped and taken
// out again: 5 is parsed as {"v":5}.
QJsonValue val(const QByteArray &json) {
    return obj("{\"v\":" + json + "}").value(QLatin1String("v"));
}

// Its values differ from those in the replies, so a result shows which side each field came from.
const QJsonObject kRequest =
    obj(R"({"orderUuid":"req-uuid","storeTableId":"req-table-id","tableCode":"T9"})");
} // namespace

void TestSocketNormalizer::toInt_data() {
    QTest::addColumn<QByteArray>("value"); // JSON text; empty: absent
    QTest::addColumn<qint64>("expected");
    QTest::newRow("integer") << QByteArray("5") << qint64(5);
    QTest::newRow("fraction truncated") << QByteArray("2.9") << qint64(2);
    // Truncation goes toward zero; rounding down would give -3.
    QTest::newRow("negative fraction toward zero") << QByteArray("-2.9") << qint64(-2);
    QTest::newRow("text") << QByteArray(R"("3")") << qint64(3);
    QTest::newRow("text with spaces") << QByteArray(R"(" 450 ")") << qint64(450);
    QTest::newRow("negative text") << QByteArray(R"("-12")") << qint64(-12);
    // Text must be a whole number to count. "3.5" gives the fallback, although a JSON number with
    // a fraction is truncated.
    QTest::newRow("decimal text") << QByteArray(R"("3.5")") << qint64(-1);
    QTest::newRow("word") << QByteArray(R"("abc")") << qint64(-1);
    QTest::newRow("empty text") << QByteArray(R"("")") << qint64(-1);
    // Twenty digits exceed the qint64 maximum of 9223372036854775807, and the result is the
    // fallback, not the nearest limit.
    QTest::newRow("text beyond 64 bits") << QByteArray(R"("99999999999999999999")") << qint64(-1);
    // Converting a double outside the integer range is undefined in C++, so such a number has to
    // be caught before the cast.
    QTest::newRow("huge number") << QByteArray("1e300") << qint64(-1);
    // A boolean is not read as 0 or 1.
    QTest::newRow("boolean") << QByteArray("true") << qint64(-1);
    QTest::newRow("null") << QByteArray("null") << qint64(-1);
    QTest::newRow("object") << QByteArray("{}") << qint64(-1);
    QTest::newRow("list") << QByteArray("[1]") << qint64(-1);
    QTest::newRow("absent") << QByteArray() << qint64(-1);
}

void TestSocketNormalizer::toInt() {
    QFETCH(QByteArray, value);
    QFETCH(qint64, expected);
    // An absent value can't be written as JSON text, so it is built directly; val() would end the
    // program on the empty text.
    const QJsonValue v = value.isEmpty() ? QJsonValue(QJsonValue::Undefined) : val(value);
    // The fallback is -1, a number that no row holds as its real value, so -1 in the table means
    // that the input was refused.
    QCOMPARE(SocketOrderNormalizer::toInt(v, -1), expected);
}

void TestSocketNormalizer::findsOrder_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("storedStoreId");
    QTest::addColumn<QByteArray>("expected"); // the identity keys of the result; empty: no order
    // The order's own store stands. The table fields it lacks come from the request, whose
    // storeTableId becomes tableId.
    QTest::newRow("under order") << QByteArray(R"({"order":{"uuid":"o-1","store":{"id":"s"}}})") << "42"
                                 << QByteArray(R"({"uuid":"o-1","store":{"id":"s"},"tableCode":"T9",)"
                                               R"("tableId":"req-table-id"})");
    // With no store in the order, one is built around the stored store id.
    QTest::newRow("under data") << QByteArray(R"({"data":{"uuid":"o-1"}})") << "42"
                                << QByteArray(R"({"uuid":"o-1","store":{"id":"42"},"tableCode":"T9",)"
                                              R"("tableId":"req-table-id"})");
    // A null under order counts as absent, so the search goes on to data.
    QTest::newRow("order null, data set")
        << QByteArray(R"({"order":null,"data":{"uuid":"o-1"}})") << "42"
        << QByteArray(R"({"uuid":"o-1","store":{"id":"42"},"tableCode":"T9",)"
                      R"("tableId":"req-table-id"})");
    // A uuid at the top level makes the reply itself the order, and its own table fields win over
    // those of the request.
    QTest::newRow("reply is the order")
        << QByteArray(R"({"uuid":"o-1","tableCode":"A1","tableId":"t-1"})") << ""
        << QByteArray(R"({"uuid":"o-1","store":{"id":""},"tableCode":"A1",)"
                      R"("tableId":"t-1"})");
    // A top-level items list is also enough to make the reply the order. No uuid is found in it,
    // so the request's is used.
    QTest::newRow("reply is the order by items")
        << QByteArray(R"({"items":[]})") << "42"
        << QByteArray(R"({"uuid":"req-uuid","store":{"id":"42"},)"
                      R"("tableCode":"T9","tableId":"req-table-id"})");
    // With no uuid in the order, the reply's orderUuid comes before its orderId, and the request's
    // uuid is the last resort. Table fields beside the order, here table_code and storeTableId,
    // also come before the request's. An empty order object still counts as an order.
    QTest::newRow("uuid from reply orderUuid")
        << QByteArray(
               R"({"orderUuid":"r-1","orderId":"r-2","table_code":"B2","storeTableId":"st-1","order":{}})")
        << "42" << QByteArray(R"({"uuid":"r-1","store":{"id":"42"},"tableCode":"B2","tableId":"st-1"})");
    // A null uuid is treated as missing, so orderId fills in.
    QTest::newRow("uuid from reply orderId")
        << QByteArray(R"({"orderId":"r-2","tableCode":"C3","tableId":"t-3","order":{"uuid":null}})") << "42"
        << QByteArray(R"({"uuid":"r-2","store":{"id":"42"},"tableCode":"C3","tableId":"t-3"})");
    // The request always has a uuid, but that alone must not turn a bare status reply into an
    // order.
    QTest::newRow("neither order nor data nor uuid")
        << QByteArray(R"({"status":"ok"})") << "42" << QByteArray();
    QTest::newRow("order is a text") << QByteArray(R"({"order":"o-1"})") << "42" << QByteArray();
    QTest::newRow("order and data null")
        << QByteArray(R"({"order":null,"data":null})") << "42" << QByteArray();
}

void TestSocketNormalizer::findsOrder() {
    QFETCH(QByteArray, reply);
    QFETCH(QString, storedStoreId);
    QFETCH(QByteArray, expected);
    const auto order = SocketOrderNormalizer::orderFromReply(obj(reply), kRequest, storedStoreId);
    // An empty expected column means that no order may be found.
    QCOMPARE(order.has_value(), !expected.isEmpty());
    if (!order)
        return;
    const QJsonObject want = obj(expected);
    // Just the keys named in the row are compared, so defaults added to the result need no mention
    // in the table. A key the result lacks reads as undefined and fails.
    for (auto it = want.begin(); it != want.end(); ++it)
        QCOMPARE(order->value(it.key()), it.value());
}

void TestSocketNormalizer::createdAt_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QJsonValue>("expected");
    const qint64 utc = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch();
    // Built in the machine's own zone, so the row that uses it holds wherever the test runs.
    const qint64 local =
        QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0, 250), Qt::LocalTime).toMSecsSinceEpoch();
    QTest::newRow("epoch text") << QByteArray(R"(" 1714540000123 ")") << QJsonValue(qint64(1714540000123));
    QTest::newRow("integer untouched") << QByteArray("1714540000123") << QJsonValue(qint64(1714540000123));
    QTest::newRow("iso utc") << QByteArray(R"("2024-05-01T10:00:00Z")") << QJsonValue(utc);
    // 20:00 at +10:00 is 10:00 UTC, hence the UTC value plus 123 milliseconds.
    QTest::newRow("iso with offset and ms")
        << QByteArray(R"("2024-05-01T20:00:00.123+10:00")") << QJsonValue(utc + 123);
    // Text that names no zone is read as local time, and a space may stand in place of the T.
    QTest::newRow("iso local, space separated")
        << QByteArray(R"("2024-05-01 10:00:00.250")") << QJsonValue(local);
    // What can't be read as a time is passed on unchanged, not replaced with zero or the current
    // time.
    QTest::newRow("neither left as is")
        << QByteArray(R"("yesterday")") << QJsonValue(QStringLiteral("yesterday"));
    QTest::newRow("object left as is") << QByteArray(R"({"t":1})") << QJsonValue(obj(R"({"t":1})"));
}

void TestSocketNormalizer::createdAt() {
    QFETCH(QByteArray, value);
    QFETCH(QJsonValue, expected);
    QJsonObject order{{QStringLiteral("createdAt"), val(value)}};
    const QJsonObject out = SocketOrderNormalizer::normalizeSocketOrderJson(order, {});
    QCOMPARE(out.value(QLatin1String("createdAt")), expected);
}

void TestSocketNormalizer::type_data() {
    QTest::addColumn<QByteArray>("order");
    QTest::addColumn<QString>("expected");
    // Two station names fold into one order type, and upper or lower case makes no difference.
    QTest::newRow("pickup") << QByteArray(R"({"type":"pickup"})") << "TAKEAWAY";
    QTest::newRow("takeaway") << QByteArray(R"({"type":"takeaway"})") << "TAKEAWAY";
    QTest::newRow("delivery") << QByteArray(R"({"type":"Delivery"})") << "DELIVERY";
    QTest::newRow("absent") << QByteArray(R"({})") << "DINEIN";
    // Null gets the same default as a missing key.
    QTest::newRow("null") << QByteArray(R"({"type":null})") << "DINEIN";
}

void TestSocketNormalizer::type() {
    QFETCH(QByteArray, order);
    QFETCH(QString, expected);
    const QJsonObject out = SocketOrderNormalizer::normalizeSocketOrderJson(obj(order), {});
    QCOMPARE(out.value(QLatin1String("type")).toString(), expected);
    // The other defaults of a bare order.
    QCOMPARE(out.value(QLatin1String("status")).toString(), QStringLiteral("PROCESSING"));
    QCOMPARE(out.value(QLatin1String("paymentStatus")).toString(), QStringLiteral("UNPAID"));
    // A missing key would read as undefined, not as an empty array, so these two lines also prove
    // that the keys are written.
    QCOMPARE(out.value(QLatin1String("items")), QJsonValue(QJsonArray()));
    QCOMPARE(out.value(QLatin1String("transactions")), QJsonValue(QJsonArray()));
}

void TestSocketNormalizer::items_data() {
    QTest::addColumn<QByteArray>("items");
    QTest::addColumn<QByteArray>("expected");
    // A value that is not a list becomes an empty list, so a reader of the result can rely on an
    // array.
    QTest::newRow("not a list") << QByteArray(R"("none")") << QByteArray("[]");
    // An entry that is not an object is dropped. In the one that stays, uuid also supplies the
    // missing itemId, and numbers sent as text become numbers.
    QTest::newRow("text dropped, object kept")
        << QByteArray(R"(["x",{"uuid":"i-1","quantity":"3","unitPrice":"450"}])")
        << QByteArray(R"([{"uuid":"i-1","itemId":"i-1","status":"PROCESSING","quantity":3,"unitPrice":450,)"
                      R"("options":[]}])");
    // A quantity that is missing or unreadable becomes 1, and such a price becomes 0, while 2.9 is
    // cut to 2. A status already present is kept, and an itemId alone does not create a uuid.
    QTest::newRow("fraction, word and absent quantities")
        << QByteArray(
               R"([{"quantity":2.9},{"quantity":"abc","unitPrice":null},{"itemId":"k","status":"ADDED"}])")
        << QByteArray(R"([{"quantity":2,"unitPrice":0,"status":"PROCESSING","options":[]},)"
                      R"({"quantity":1,"unitPrice":0,"status":"PROCESSING","options":[]},)"
                      R"({"itemId":"k","status":"ADDED","quantity":1,"unitPrice":0,"options":[]}])");
    // The id doubles as uuid, and the null menuIds becomes an empty list like the absent ones. The
    // product's own options pass through as they are.
    QTest::newRow("product defaults")
        << QByteArray(R"([{"product":{"id":"p-1","name":"Tea","menuIds":null,"options":[{"a":1}]}}])")
        << QByteArray(R"([{"product":{"id":"p-1","uuid":"p-1","name":"Tea","type":"BASIC","menuIds":[],)"
                      R"("options":[{"a":1}],"translations":[],"availableTimes":[]},)"
                      R"("status":"PROCESSING","quantity":1,"unitPrice":0,"options":[]}])");
    // A product that is plain text is left alone and gets no defaults.
    QTest::newRow("product not an object")
        << QByteArray(R"([{"product":"p-1","options":"x"}])")
        << QByteArray(R"([{"product":"p-1","status":"PROCESSING","quantity":1,)"
                      R"("unitPrice":0,"options":[]}])");
}

void TestSocketNormalizer::items() {
    QFETCH(QByteArray, items);
    QFETCH(QByteArray, expected);
    const QJsonObject out =
        SocketOrderNormalizer::normalizeSocketOrderJson(obj("{\"items\":" + items + "}"), {});
    // The whole list is compared, so a key that should not be there fails as well as one that is
    // missing.
    QCOMPARE(out.value(QLatin1String("items")), val(expected));
}

void TestSocketNormalizer::option_data() {
    QTest::addColumn<QByteArray>("option");
    QTest::addColumn<QByteArray>("expected");
    // The result has a fixed set of keys: id and extra are left out even though the input carries
    // them. Text numbers are converted, so min "1" becomes 1 and price "50" becomes 50.
    QTest::newRow("flat with selections and extra keys")
        << QByteArray(
               R"({"name":"Size","abbreviation":"SZ","code":"S1","min":"1","max":2,"translations":[1],)"
               R"("id":"dropped","selections":[{"name":"Small","abbreviation":"S","value":"small",)"
               R"("price":"50","quantity":2,"translations":[2],"extra":true}]})")
        << QByteArray(R"({"name":"Size","abbreviation":"SZ","code":"S1","min":1,"max":2,"translations":[1],)"
                      R"("selections":[{"name":"Small","abbreviation":"S","value":"small","price":50,)"
                      R"("quantity":2,"translations":[2]}]})");
    // Details sit in the inner option, and the choices in optionValues, where value is itself an
    // object. The option's missing abbreviation is taken from its name, and the choice's value
    // from its name "Large". A missing quantity becomes 1, and the plain text entry is skipped.
    QTest::newRow("inner option and optionValues with value object")
        << QByteArray(R"({"option":{"name":"Size","code":"S1","min":0,"max":1,"translations":[3]},)"
                      R"("optionValues":[{"value":{"name":"Large","price":150}},"skip"]})")
        << QByteArray(
               R"({"name":"Size","abbreviation":"Size","code":"S1","min":0,"max":1,"translations":[3],)"
               R"("selections":[{"name":"Large","abbreviation":"","value":"Large","price":150,)"
               R"("quantity":1,"translations":[]}]})");
    // The null selections is passed over and optionValuesState supplies the choices. Here cost
    // stands in for price, the quantity comes from the entry around optionValue, and both missing
    // names are taken from the abbreviations "Ice" and "LI".
    QTest::newRow("optionValuesState with optionValue and cost")
        << QByteArray(R"({"option":{"abbreviation":"Ice"},"selections":null,"optionValuesState":[)"
                      R"({"optionValue":{"abbreviation":"LI","value":"less","cost":"20","translations":[4]},)"
                      R"("quantity":"3"}]})")
        << QByteArray(R"({"name":"Ice","abbreviation":"Ice","code":"","min":0,"max":0,"translations":[],)"
                      R"("selections":[{"name":"LI","abbreviation":"LI","value":"less","price":20,)"
                      R"("quantity":3,"translations":[4]}]})");
    // Wrong types for both parts still give a complete record of defaults, so no caller has to
    // test for missing keys.
    QTest::newRow("empty option") << QByteArray(R"({"option":"x","selections":"y"})")
                                  << QByteArray(R"({"name":"","abbreviation":"","code":"","min":0,"max":0,)"
                                                R"("translations":[],"selections":[]})");
}

void TestSocketNormalizer::option() {
    QFETCH(QByteArray, option);
    QFETCH(QByteArray, expected);
    QCOMPARE(SocketOrderNormalizer::normalizeOrderOption(obj(option)), obj(expected));
}

void TestSocketNormalizer::stationOrderReadsAsBackendOrder() {
    // A loose station order: numbers as text, no status, renamed option keys, no store.
    const QJsonObject reply = obj(R"({"orderId":"8d7c0a1e-0000-4000-8000-000000000001","order":{
        "type":"pickup","createdAt":"1714540000000","amount":1650,"subtotal":1650,"orderNumber":12,
        "gstAmount":150,"paymentStatus":"PAID",
        "items":["junk",{"uuid":"line-1","quantity":"2","unitPrice":"800",
            "product":{"id":"p-1","name":"Noodles","price":650},
            "options":[{"option":{"name":"Size","code":"S"},"optionValues":[{"value":{"name":"Large","price":150}}]}]}]}})");
    const auto json = SocketOrderNormalizer::orderFromReply(reply, kRequest, QStringLiteral("42"));
    // Stops the test before the empty optional would be dereferenced below.
    QVERIFY(json);
    const Order order = Order::fromApiJson(JsonReader(*json));
    // The uuid comes from the reply's orderId, because the order has none and the reply goes
    // before the request.
    QCOMPARE(order.uuid, QStringLiteral("8d7c0a1e-0000-4000-8000-000000000001"));
    QCOMPARE(order.storeId, QStringLiteral("42"));
    QCOMPARE(order.type, OrderType::TAKEAWAY);
    QCOMPARE(order.createdAt.toMSecsSinceEpoch(), 1714540000000);
    QCOMPARE(order.paymentStatus, PaymentStatus::PAID);
    // The reply names no table, so both table fields are those of the request.
    QCOMPARE(order.tableCode, std::optional<QString>(QStringLiteral("T9")));
    QCOMPARE(order.tableId, std::optional<QString>(QStringLiteral("req-table-id")));
    // One item is left of two, because the "junk" entry is dropped.
    QCOMPARE(order.items.size(), 1);
    QCOMPARE(order.items.first().quantity, 2);
    // The line's own unitPrice of 800 is kept; the product's price of 650 does not replace it.
    QCOMPARE(order.items.first().unitPrice, 800);
    // The options are checked for presence first, since the next line reads through them.
    QVERIFY(order.items.first().options);
    QCOMPARE(order.items.first().options->size(), 1);
}

void TestSocketNormalizer::fillFromTheSentOrder_data() {
    QTest::addColumn<QByteArray>("station");
    // Paths of the fields that were replaced, in the order fill reports them; the comparison is
    // sensitive to that order.
    QTest::addColumn<QStringList>("filled");
    QTest::addColumn<QByteArray>("expected");
    // The numbers differ from those of the sent order, 1700 against 1650 for example, so an
    // unwanted overwrite would show.
    QTest::newRow("complete copy: the station's values stand")
        << QByteArray(R"({"amount":1700,"subtotal":1600,"orderNumber":31,"gstAmount":154,)"
                      R"("transactions":[{"uuid":"t-1","method":"CASH"}]})")
        << QStringList()
        << QByteArray(R"({"amount":1700,"subtotal":1600,"orderNumber":31,"gstAmount":154,)"
                      R"("transactions":[{"uuid":"t-1","method":"CASH"}]})");
    // A null amount counts as missing just like an absent key. The empty transactions list stays
    // empty, although the sent order has one transaction.
    QTest::newRow("totals and number missing")
        << QByteArray(R"({"note":"x","amount":null,"transactions":[]})")
        << QStringList{"amount", "subtotal", "orderNumber", "gstAmount"}
        << QByteArray(R"({"note":"x","amount":1650,"subtotal":1500,"orderNumber":7,"gstAmount":150,)"
                      R"("transactions":[]})");
    // Unlike toInt, this step does not convert: the text "1650" and the fraction 1500.5 are
    // replaced with the sent order's whole numbers.
    QTest::newRow("totals the reader refuses")
        << QByteArray(R"({"amount":"1650","subtotal":1500.5,"orderNumber":31,"gstAmount":150})")
        << QStringList{"amount", "subtotal"}
        << QByteArray(R"({"amount":1650,"subtotal":1500,"orderNumber":31,"gstAmount":150})");
    // The uuid t-1 matches the sent transaction, so its method replaces the station's. The other
    // fields of the entry stay, and the reported path carries its index.
    QTest::newRow("station method, the kiosk's transaction by uuid")
        << QByteArray(R"({"amount":1,"subtotal":1,"orderNumber":1,"gstAmount":0,)"
                      R"("transactions":[{"uuid":"t-1","method":"QR_CODE","amount":1650}]})")
        << QStringList{"transactions[0].method"}
        << QByteArray(R"({"amount":1,"subtotal":1,"orderNumber":1,"gstAmount":0,)"
                      R"("transactions":[{"uuid":"t-1","method":"PYNG","amount":1650}]})");
    // No sent transaction has uuid t-9, so the method passed as third argument is used. The second
    // entry has no uuid at all but keeps its method and is not reported.
    QTest::newRow("station method, no such transaction: the sale's method")
        << QByteArray(R"({"amount":1,"subtotal":1,"orderNumber":1,"gstAmount":0,)"
                      R"("transactions":[{"uuid":"t-9","method":"QR_CODE"},{"method":"CARD"}]})")
        << QStringList{"transactions[0].method"}
        << QByteArray(R"({"amount":1,"subtotal":1,"orderNumber":1,"gstAmount":0,)"
                      R"("transactions":[{"uuid":"t-9","method":"HUEPAY"},{"method":"CARD"}]})");
}

void TestSocketNormalizer::fillFromTheSentOrder() {
    QFETCH(QByteArray, station);
    QFETCH(QStringList, filled);
    QFETCH(QByteArray, expected);
    Order sent;
    sent.uuid = QStringLiteral("o-1");
    sent.amount = 1650;
    sent.subtotal = 1500;
    sent.orderNumber = 7;
    sent.gstAmount = 150;
    Transaction tx;
    tx.uuid = QStringLiteral("t-1");
    // Differs from the method handed to fill below, so a result shows whether it came from the
    // matched transaction or from the argument.
    tx.method = PaymentMethod::PYNG;
    sent.transactions << tx;
    QJsonObject order = obj(station);
    // fill changes order in place and returns the list of replaced fields, so it has to run before
    // the order is compared.
    QCOMPARE(SocketOrderFill::fill(order, sent, PaymentMethod::HUEPAY), filled);
    QCOMPARE(order, obj(expected));
}

// Gives this test class a main of its own, so it builds into a separate program from the framing
// tests.
QTEST_GUILESS_MAIN(TestSocketNormalizer)
#include "tst_socketnormalizer.moc"
