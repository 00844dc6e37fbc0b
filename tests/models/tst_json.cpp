/*
 * Checks two JSON helpers: the typed reads of JsonReader and the order-preserving values of
 * OrderedJson. The reader tests wrap an object parsed by QJsonDocument and expect a value, an
 * empty optional or a JsonReadError carrying the path of the offending field. The OrderedJson
 * tests build, convert or parse values and compare the written bytes, with QJsonDocument's compact
 * output as the reference for escaping and for numbers. Key order is checked against literal texts
 * instead, since QJsonObject does not keep it.
 */
#include "models/OrderEnums.h"
#include "utils/json/JsonReader.h"
#include "utils/json/OrderedJson.h"

#include <QJsonDocument>
#include <QTest>

#include <cmath>
#include <limits>

class TstJson : public QObject {
    Q_OBJECT

private slots:
    void requiredReads_data();
    void requiredReads();
    void integers_data();
    void integers();
    void optionalReads();
    void nestedPath();
    void enumerations();
    void orderedKeepsInsertionOrder();
    void escapingMatchesQJsonDocument();
    void numbersMatchQJsonDocument_data();
    void integerOfADoubleNeverOverflows_data();
    void integerOfADoubleNeverOverflows();
    void numbersMatchQJsonDocument();
    void roundTripsThroughQJsonValue();
    void parseKeepsTheTextsKeyOrder_data();
    void parseKeepsTheTextsKeyOrder();
    void parseRefusesWhatTheToolkitRefuses_data();
    void parseRefusesWhatTheToolkitRefuses();
};

// Malformed text, or text whose top level is no object, gives an empty object here. A slip in a
// test's text therefore shows up as absent keys and not as a parse error.
static QJsonObject parse(const char *text) {
    return QJsonDocument::fromJson(text).object();
}

// The kind column picks the read and ok says whether it must succeed. The refused rows show that
// required reads don't convert: 1 and "true" are no booleans, and null counts as a failure just
// like a missing key.
void TstJson::requiredReads_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("ok");
    QTest::newRow("string") << QByteArray(R"({"k":"v"})") << "string" << true;
    QTest::newRow("string from number") << QByteArray(R"({"k":1})") << "string" << false;
    QTest::newRow("string null") << QByteArray(R"({"k":null})") << "string" << false;
    QTest::newRow("string missing") << QByteArray(R"({})") << "string" << false;
    QTest::newRow("bool") << QByteArray(R"({"k":true})") << "bool" << true;
    QTest::newRow("bool from text") << QByteArray(R"({"k":"true"})") << "bool" << false;
    QTest::newRow("bool from 1") << QByteArray(R"({"k":1})") << "bool" << false;
    QTest::newRow("object") << QByteArray(R"({"k":{}})") << "object" << true;
    QTest::newRow("object from array") << QByteArray(R"({"k":[]})") << "object" << false;
    QTest::newRow("array") << QByteArray(R"({"k":[]})") << "array" << true;
    QTest::newRow("array from object") << QByteArray(R"({"k":{}})") << "array" << false;
    QTest::newRow("string list") << QByteArray(R"({"k":["a","b"]})") << "strings" << true;
    // One element of the wrong type fails the whole list; the good "a" before it is not returned
    // on its own.
    QTest::newRow("string list with number") << QByteArray(R"({"k":["a",2]})") << "strings" << false;
}

void TstJson::requiredReads() {
    QFETCH(QByteArray, json);
    QFETCH(QString, kind);
    QFETCH(bool, ok);
    const JsonReader r(QJsonDocument::fromJson(json).object(), QStringLiteral("root"));
    bool threw = false;
    try {
        // A new kind needs its own branch here, because a kind without one performs no read and so
        // counts as a read that succeeded.
        if (kind == u"string")
            (void)r.string(QStringLiteral("k"));
        else if (kind == u"bool")
            (void)r.boolean(QStringLiteral("k"));
        else if (kind == u"object")
            (void)r.child(QStringLiteral("k"));
        else if (kind == u"array")
            (void)r.array(QStringLiteral("k"));
        else if (kind == u"strings")
            (void)r.stringList(QStringLiteral("k"));
    } catch (const JsonReadError &e) {
        threw = true;
        // Only the start of the path is compared, which leaves room for a bad list element to
        // report a longer path than root.k.
        QVERIFY2(e.path().startsWith(u"root.k"), qPrintable(e.path()));
    }
    QCOMPARE(!threw, ok);
}

// The truncate and asInt32 columns together select one of four reads. The expected value is
// compared only when ok is true, so the 0 in refused rows is a filler.
void TstJson::integers_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("truncate");
    QTest::addColumn<bool>("asInt32");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("whole") << QByteArray(R"({"k":5})") << false << false << true << qint64(5);
    // What counts is the value and not its spelling: 5.0 has no fraction, so the strict read takes
    // it as 5.
    QTest::newRow("whole written as 5.0")
        << QByteArray(R"({"k":5.0})") << false << false << true << qint64(5);
    QTest::newRow("fraction refused") << QByteArray(R"({"k":5.5})") << false << false << false << qint64(0);
    QTest::newRow("fraction truncated") << QByteArray(R"({"k":4.7})") << true << false << true << qint64(4);
    // Truncation goes toward zero, so -4.7 gives -4 and not the -5 that rounding down would give.
    QTest::newRow("negative truncated") << QByteArray(R"({"k":-4.7})") << true << false << true << qint64(-4);
    // This is 2^53 + 1, which a double cannot hold; a read that went through double would return
    // 9007199254740992.
    QTest::newRow("large exact") << QByteArray(R"({"k":9007199254740993})") << false << false << true
                                 << qint64(9007199254740993LL);
    // Truncating drops a fraction but does not excuse a value outside the range of the integer
    // type.
    QTest::newRow("huge refused") << QByteArray(R"({"k":1e300})") << true << false << false << qint64(0);
    // Just above the largest qint64, about 9.22e18.
    QTest::newRow("beyond int64") << QByteArray(R"({"k":9.3e18})") << false << false << false << qint64(0);
    // Fits in 64 bits but exceeds 2147483647, so the limit that applies is that of the requested
    // type. The next row is the lowest value an int can hold and must still pass.
    QTest::newRow("int32 overflow") << QByteArray(R"({"k":3000000000})") << false << true << false
                                    << qint64(0);
    QTest::newRow("int32 fits") << QByteArray(R"({"k":-2147483648})") << false << true << true
                                << qint64(-2147483648LL);
    QTest::newRow("text refused") << QByteArray(R"({"k":"5"})") << true << false << false << qint64(0);
    QTest::newRow("null refused") << QByteArray(R"({"k":null})") << false << false << false << qint64(0);
}

void TstJson::integers() {
    QFETCH(QByteArray, json);
    QFETCH(bool, truncate);
    QFETCH(bool, asInt32);
    QFETCH(bool, ok);
    QFETCH(qint64, expected);
    const JsonReader r(QJsonDocument::fromJson(json).object());
    const QString k = QStringLiteral("k");
    try {
        qint64 got = 0;
        if (asInt32)
            got = truncate ? r.truncated<int>(k) : r.integer<int>(k);
        else
            got = truncate ? r.truncated(k) : r.integer(k);
        // Reached only if the read did not throw, so a row that should be refused fails here.
        QVERIFY(ok);
        QCOMPARE(got, expected);
    } catch (const JsonReadError &e) {
        QVERIFY2(!ok, e.what());
        // The reader was built without a root name, so the path is the bare key.
        QCOMPARE(e.path(), k);
    }
}

// For an optional read, null and an absent key both mean "no value", but a present value of the
// wrong type still throws. A caller can therefore not mistake bad data for missing data.
void TstJson::optionalReads() {
    const JsonReader r(parse(R"({"n":null,"s":"x","i":3,"b":false,"bad":[]})"));
    QCOMPARE(r.optString(QStringLiteral("n")), std::nullopt);
    QCOMPARE(r.optString(QStringLiteral("absent")), std::nullopt);
    QCOMPARE(r.optString(QStringLiteral("s")), QStringLiteral("x"));
    QCOMPARE(r.optInteger(QStringLiteral("i")), qint64(3));
    // A stored false must come back as a value: an empty optional would not compare equal to
    // false.
    QCOMPARE(r.optBoolean(QStringLiteral("b")), false);
    QVERIFY_THROWS_EXCEPTION(JsonReadError, (void)r.optString(QStringLiteral("bad")));
    QVERIFY_THROWS_EXCEPTION(JsonReadError, (void)r.optInteger(QStringLiteral("s")));
    QVERIFY(!r.optList(QStringLiteral("n"), [](const JsonReader &) { return 0; }));
    // Here an absent key gives an empty list, while optList above gives an empty optional, for
    // callers that need no distinction between the two.
    QCOMPARE(r.listOrEmpty(QStringLiteral("absent"), [](const JsonReader &) { return 0; }).size(), 0);
}

// The path grows with each step down: items, then items[1], then .product, then .price. The first
// element reads without error, so the index also shows that the reader names the element that
// failed and not merely the list.
void TstJson::nestedPath() {
    const JsonReader r(parse(R"({"items":[{"product":{"price":1}},{"product":{"price":"x"}}]})"));
    try {
        (void)r.list(QStringLiteral("items"), [](const JsonReader &item) {
            return item.child(QStringLiteral("product")).integer(QStringLiteral("price"));
        });
        // Runs only when the read returned normally; without it a read that wrongly accepted the
        // text would pass the test unnoticed.
        QFAIL("a text price must not read");
    } catch (const JsonReadError &e) {
        QCOMPARE(e.path(), QStringLiteral("items[1].product.price"));
        QVERIFY(QByteArray(e.what()).startsWith("items[1].product.price: expected integer, got string"));
    }
    // A list element that is no object names its index.
    const JsonReader bad(parse(R"({"items":[{}, 3]})"));
    try {
        (void)bad.list(QStringLiteral("items"), [](const JsonReader &) { return 0; });
        QFAIL("a number element must not read");
    } catch (const JsonReadError &e) {
        QCOMPARE(e.path(), QStringLiteral("items[1]"));
    }
}

void TstJson::enumerations() {
    const JsonReader r(parse(R"({"s":"PAID","l":"paid","x":"SOMETIMES"})"));
    QCOMPARE(r.enumeration<PaymentStatus>(QStringLiteral("s")), PaymentStatus::PAID);
    QVERIFY_THROWS_EXCEPTION(JsonReadError, (void)r.enumeration<PaymentStatus>(QStringLiteral("l")));
    QCOMPARE(r.enumeration<PaymentStatus>(QStringLiteral("l"), Qt::CaseInsensitive), PaymentStatus::PAID);
    QCOMPARE(r.optEnumeration<PaymentStatus>(QStringLiteral("absent")), std::nullopt);
    try {
        (void)r.enumeration<PaymentStatus>(QStringLiteral("x"));
        QFAIL("an unknown name must not read");
    } catch (const JsonReadError &e) {
        // The error lists the supported names.
        QVERIFY2(QByteArray(e.what()).contains("UNPAID, PARTIALLYPAID, OVERPAID, PAID, REFUNDED"), e.what());
    }
}

// QJsonObject sorts its keys and would write a, b, m, z. OrderedJson must write z, a, m, b, the
// order in which the keys were first inserted.
void TstJson::orderedKeepsInsertionOrder() {
    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("z"), 1)
        .insert(QStringLiteral("a"), OrderedJson())
        .insert(QStringLiteral("m"), "x");
    OrderedJson inner = OrderedJson::array();
    // The array is filled before it is inserted, so the test does not depend on whether the insert
    // takes a copy.
    inner.append(true).append(qint64(-3));
    o.insert(QStringLiteral("b"), inner);
    o.insert(QStringLiteral("a"), 2); // replaced in place
    QCOMPARE(o.toJson(), QByteArray(R"({"z":1,"a":2,"m":"x","b":[true,-3]})"));
    QCOMPARE(o.keys(), (QStringList{"z", "a", "m", "b"}));
}

void TstJson::escapingMatchesQJsonDocument() {
    // Every BMP code unit alone, plus a few mixed and surrogate-pair texts.
    QStringList texts;
    // Stops before the surrogates, 0xD800 to 0xDFFF, which are not characters on their own. Zero
    // is left out here too and added separately below.
    for (char16_t c = 1; c < 0xd800; ++c)
        texts << QString(QChar(c));
    // The counter is wider than the code unit on purpose: a char16_t would wrap from 0xFFFF to 0
    // and the loop would not end.
    for (char32_t c = 0xe000; c <= 0xffff; ++c)
        texts << QString(QChar(char16_t(c)));
    texts << QStringLiteral("a\"b\\c/d\te\nf") << QString::fromUtf8("汉字 🍜 é") << QString(QChar(0))
          << QStringLiteral("\x7f\x1f");
    for (const QString &t : std::as_const(texts)) {
        QByteArray mine;
        OrderedJson::writeString(mine, t);
        const QByteArray theirs = QJsonDocument(QJsonArray{t}).toJson(QJsonDocument::Compact);
        // QJsonDocument needs an array or object at the top, so the text was wrapped in an array.
        // Cutting one byte off each end removes the brackets and keeps the quotes: ["a"] has 5
        // bytes and the middle 3 are "a" with its quotes.
        QCOMPARE(mine, theirs.mid(1, theirs.size() - 2));
    }
}

void TstJson::numbersMatchQJsonDocument_data() {
    QTest::addColumn<double>("value");
    QTest::newRow("fraction") << 0.1;
    QTest::newRow("negative") << -12.25;
    QTest::newRow("large") << 1e21;
    QTest::newRow("tiny") << 1.5e-9;
    // JSON has no spelling for NaN or infinity. QJsonDocument writes null for them, and
    // OrderedJson must do the same.
    QTest::newRow("nan") << std::nan("");
    QTest::newRow("inf") << std::numeric_limits<double>::infinity();
}

void TstJson::numbersMatchQJsonDocument() {
    QFETCH(double, value);
    const QByteArray theirs = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    OrderedJson a = OrderedJson::array();
    a.append(value);
    QCOMPARE(a.toJson(), theirs);
}

void TstJson::roundTripsThroughQJsonValue() {
    const QJsonObject source = parse(R"({"a":[1,2.5,"x",null,{"b":false}],"c":{}})");
    const OrderedJson o = OrderedJson::fromJsonValue(source);
    QCOMPARE(o.toJsonObject(), source);
    QCOMPARE(QJsonDocument::fromJson(o.toJson()).object(), source);
    // The whole number must arrive as an integer and not as a double, so that large values keep
    // all their digits.
    QCOMPARE(o["a"].at(0).kind(), OrderedJson::Kind::Integer);
}

// Converting a double outside the range of qint64 is undefined behaviour in C++, so toInteger must
// catch such values first and give 0. Values in range lose their fraction toward zero, as -7.9 to
// -7.
void TstJson::integerOfADoubleNeverOverflows_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("integer");
    QTest::newRow("whole") << 1250.0 << qint64(1250);
    QTest::newRow("fraction") << -7.9 << qint64(-7);
    QTest::newRow("huge") << 1e300 << qint64(0);
    // One above the largest qint64. That maximum itself rounds up to 2^63 as a double, so a plain
    // "not greater than the maximum" test would let this value through.
    QTest::newRow("2^63") << 9223372036854775808.0 << qint64(0);
    QTest::newRow("nan") << std::nan("") << qint64(0);
    QTest::newRow("infinity") << -std::numeric_limits<double>::infinity() << qint64(0);
}

void TstJson::integerOfADoubleNeverOverflows() {
    QFETCH(double, value);
    QFETCH(qint64, integer);
    QCOMPARE(OrderedJson(value).toInteger(), integer);
}

void TstJson::parseKeepsTheTextsKeyOrder_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("written"); // empty: the text itself
    QTest::newRow("nested keys out of order")
        << QByteArray(R"({"z":1,"a":{"y":[{"q":true,"b":null}],"c":"x"},"m":[]})") << QByteArray();
    QTest::newRow("escapes and non-ASCII")
        << QByteArray(R"({"s":"a\"b\\c\nd\u0001 \u00e9 \ud83d\ude00 大"})")
        << QByteArray("{\"s\":\"a\\\"b\\\\c\\nd\\u0001 \xc3\xa9 \xf0\x9f\x98\x80 \xe5\xa4\xa7\"}");
    // Integers keep their digits, even beyond 2^53, while numbers with an exponent are written out
    // plainly: -2e3 gives -2000.
    QTest::newRow("numbers") << QByteArray(R"([0,-7,9007199254740993,1.5,-2e3,1E2])")
                             << QByteArray(R"([0,-7,9007199254740993,1.5,-2000,100])");
    QTest::newRow("white space") << QByteArray(" {\n\t\"b\" : [ 1 , 2 ] ,\"a\":{ } }\r\n")
                                 << QByteArray(R"({"b":[1,2],"a":{}})");
    // The key keeps its first position but takes its last value, just as a repeated insert does.
    QTest::newRow("a later duplicate replaces in place")
        << QByteArray(R"({"k":1,"j":2,"k":3})") << QByteArray(R"({"k":3,"j":2})");
}

void TstJson::parseKeepsTheTextsKeyOrder() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, written);
    const std::optional<OrderedJson> value = OrderedJson::parse(text);
    QVERIFY(value);
    QCOMPARE(value->toJson(), written.isEmpty() ? text : written);
}

// Covers text after a complete document, text that ends too early and no text at all; none of them
// may yield a partial value.
void TstJson::parseRefusesWhatTheToolkitRefuses_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("trailing bytes") << QByteArray(R"({"a":1}x)");
    QTest::newRow("second document") << QByteArray(R"({"a":1}{})");
    QTest::newRow("cut short") << QByteArray(R"({"a":[1,)");
    QTest::newRow("empty") << QByteArray();
}

void TstJson::parseRefusesWhatTheToolkitRefuses() {
    QFETCH(QByteArray, text);
    QString error;
    QVERIFY(!OrderedJson::parse(text, &error));
    // A refusal must also explain itself through the error argument, which the successful parse
    // test above leaves out.
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(TstJson)
#include "tst_json.moc"
