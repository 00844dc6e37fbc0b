/*
 * Feeds the same JSON text to the JsonTree parser and to QJsonDocument and requires equal results
 * at three levels. sameAsQt compares the parsed documents, readsLikeQtReader compares typed reads
 * through JsonReader, and menuReadsTheSame compares a whole Menu built from each. Qt's answer is
 * computed at run time, so those tables hold only inputs. The remaining test checks error paths
 * and refusals against fixed expectations.
 */
#include "CatalogueFixtures.h"

#include "models/Menu.h"
#include "utils/json/JsonReader.h"
#include "utils/json/JsonTree.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// The kiosk's own JSON parser must accept, refuse and give back exactly what Qt's does: readers
// were written against QJsonDocument, and stored documents were written by it.
class TestJsonTree : public QObject {
    Q_OBJECT

private slots:
    void sameAsQt_data();
    void sameAsQt();
    void readsLikeQtReader_data();
    void readsLikeQtReader();
    void errorsNameThePath();
    void menuReadsTheSame();
};

namespace {
// Gives a text of empty arrays inside each other: depth 3 is [[[]]].
QByteArray nested(int depth) {
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}
} // namespace

// A row holds just a text, with no verdict: whether it must be accepted is asked of Qt when the
// test runs. New odd cases can therefore be added without knowing the answer first.
void TestJsonTree::sameAsQt_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("object") << QByteArray(R"({"a":1,"b":[true,false,null],"c":{"d":"e"}})");
    QTest::newRow("array") << QByteArray(R"([1,"two",{}])");
    QTest::newRow("space everywhere") << QByteArray(" \t\r\n{ \"a\" : [ 1 , 2 ] } \n");
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{\"a\":1}");
    QTest::newRow("empty containers") << QByteArray(R"({"a":{},"b":[],"":""})");
    QTest::newRow("escapes") << QByteArray(R"({"a":"q\"b\\s\/f\bf\fn\nr\rt\t"})");
    QTest::newRow("unicode escapes") << QByteArray(R"({"a":"\u00e9\u4E2D\ud83d\ude00\u0000"})");
    QTest::newRow("lone surrogate escape") << QByteArray(R"({"a":"\ud800x"})");
    QTest::newRow("UTF-8 text") << QByteArray("{\"k\xC3\xA9y\":\"\xE4\xB8\xAD\xF0\x9F\x98\x80\"}");
    QTest::newRow("integers") << QByteArray(
        R"({"a":0,"b":-0,"c":9007199254740993,"d":-9223372036854775808})");
    // Each number lies one step outside the range of a 64-bit integer, so neither can be held as
    // one; the row above has the lowest value that still fits.
    QTest::newRow("beyond int64") << QByteArray(R"({"a":9223372036854775808,"b":-9223372036854775809})");
    QTest::newRow("reals") << QByteArray(R"({"a":1.5,"b":-2.25e3,"c":1E-2,"d":5.0,"e":1e+2})");
    QTest::newRow("dot without digits") << QByteArray(R"({"a":1.})");
    QTest::newRow("leading dot") << QByteArray(R"({"a":.2})");
    QTest::newRow("lone dot") << QByteArray(R"({"a":.})");
    QTest::newRow("bare exponent") << QByteArray(R"({"a":e5})");
    QTest::newRow("minus then dot") << QByteArray(R"({"a":-.5})");
    QTest::newRow("exponent without digits") << QByteArray(R"({"a":1e})");
    QTest::newRow("lone minus") << QByteArray(R"({"a":-})");
    // Too large for a double, which ends near 1.8e308; the next row is too small for one. The
    // parser must treat both cases as Qt does.
    QTest::newRow("huge real") << QByteArray(R"({"a":1e400})");
    QTest::newRow("tiny real") << QByteArray(R"({"a":1e-400})");
    QTest::newRow("leading zero") << QByteArray(R"({"a":01})");
    QTest::newRow("plus sign") << QByteArray(R"({"a":+1})");
    QTest::newRow("repeated key") << QByteArray(R"({"a":1,"b":2,"a":3})");
    QTest::newRow("trailing comma") << QByteArray(R"({"a":1,})");
    QTest::newRow("trailing comma in array") << QByteArray(R"([1,])");
    QTest::newRow("text after the end") << QByteArray(R"({"a":1} x)");
    QTest::newRow("two documents") << QByteArray(R"({}{})");
    QTest::newRow("unterminated string") << QByteArray(R"({"a":"b)");
    QTest::newRow("unterminated object") << QByteArray(R"({"a":1)");
    QTest::newRow("control character") << QByteArray("{\"a\":\"b\x01\"}");
    QTest::newRow("raw newline in string") << QByteArray("{\"a\":\"b\nc\"}");
    // In the raw string literal the parser really sees a backslash followed by x, which is not an
    // escape that JSON knows.
    QTest::newRow("bad escape") << QByteArray(R"({"a":"\x41"})");
    QTest::newRow("escaped high byte") << QByteArray("{\"a\":\"\\\xff\"}");
    QTest::newRow("escaped lead byte") << QByteArray("{\"a\":\"\\\xc3\xa9\"}");
    // The length is passed because the constructor would otherwise stop at the NUL and leave an
    // unterminated string. With it, all 11 bytes reach the parser.
    QTest::newRow("raw NUL") << QByteArray("{\"a\":\"x\0y\"}", 11);
    QTest::newRow("short unicode escape") << QByteArray(R"({"a":"\u12"})");
    // Two bytes that would decode to U+0000, a longer form than UTF-8 permits. The rows after it
    // encode the surrogate U+D800, stop one byte short of a three-byte character, and reach
    // U+110000, one past the last code point.
    QTest::newRow("overlong UTF-8") << QByteArray("{\"a\":\"\xC0\x80\"}");
    QTest::newRow("encoded surrogate") << QByteArray("{\"a\":\"\xED\xA0\x80\"}");
    QTest::newRow("truncated UTF-8") << QByteArray("{\"a\":\"\xE4\xB8\"}");
    QTest::newRow("beyond U+10FFFF") << QByteArray("{\"a\":\"\xF4\x90\x80\x80\"}");
    QTest::newRow("top-level string") << QByteArray(R"("a")");
    QTest::newRow("top-level number") << QByteArray("1");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("only space") << QByteArray("  ");
    QTest::newRow("unquoted key") << QByteArray(R"({a:1})");
    QTest::newRow("single quotes") << QByteArray(R"({'a':1})");
    QTest::newRow("bad literal") << QByteArray(R"({"a":tru})");
    QTest::newRow("literal run-on") << QByteArray(R"({"a":truex})");
    QTest::newRow("NaN") << QByteArray(R"({"a":NaN})");
    // The two depths lie on either side of Qt's nesting limit of 1024, so the parser's own limit
    // must fall between them as well.
    QTest::newRow("nested deep but allowed") << nested(1000);
    QTest::newRow("nested too deep") << nested(1100);
    QTest::newRow("missing colon") << QByteArray(R"({"a" 1})");
    QTest::newRow("missing value") << QByteArray(R"({"a":})");
}

void TestJsonTree::sameAsQt() {
    QFETCH(QByteArray, text);
    QJsonParseError qtError{};
    const QJsonDocument qt = QJsonDocument::fromJson(text, &qtError);
    const bool qtAccepts = qtError.error == QJsonParseError::NoError;
    QString error;
    const std::shared_ptr<const JsonTree> tree = JsonTree::parse(text, &error);
    // The verdicts are compared first; past this line both parsers accepted the text or both
    // refused it.
    QCOMPARE(bool(tree), qtAccepts);
    if (!tree) {
        QVERIFY(!error.isEmpty());
        // After a refusal there is no tree to compare; the wording of the error may differ from
        // Qt's, but it must not be empty.
        return;
    }
    const QJsonValue mine = tree->toJsonValue(JsonTree::root());
    const QJsonValue theirs = qt.isObject() ? QJsonValue(qt.object()) : QJsonValue(qt.array());
    QCOMPARE(mine, theirs);
    // The compact bytes must match as well as the values. QJsonDocument is built from an object or
    // an array, hence the choice by type.
    const QJsonDocument back =
        mine.isObject() ? QJsonDocument(mine.toObject()) : QJsonDocument(mine.toArray());
    QCOMPARE(back.toJson(QJsonDocument::Compact), qt.toJson(QJsonDocument::Compact));
}

// Every typed read gives the same value, or the same error, from parsed text as from Qt's object.
void TestJsonTree::readsLikeQtReader_data() {
    // Each row names one field of the fixed text in the test, and every read is tried on it,
    // including those of the wrong type. The "missing" key is not in the text at all.
    QTest::addColumn<QString>("key");
    QTest::newRow("string") << u"s"_qs;
    QTest::newRow("escaped string") << u"e"_qs;
    QTest::newRow("integer") << u"i"_qs;
    QTest::newRow("big integer") << u"big"_qs;
    QTest::newRow("whole real") << u"w"_qs;
    QTest::newRow("real") << u"r"_qs;
    QTest::newRow("boolean") << u"b"_qs;
    QTest::newRow("null") << u"n"_qs;
    QTest::newRow("absent") << u"missing"_qs;
    QTest::newRow("object") << u"o"_qs;
    QTest::newRow("strings") << u"list"_qs;
    QTest::newRow("numbers") << u"nums"_qs;
}

void TestJsonTree::readsLikeQtReader() {
    QFETCH(QString, key);
    // The values are picked to tell reads apart: 5.0 is whole but written as a real, 4.7 has a
    // fraction to drop, and the second entry of nums truncates from 2.9 to 2.
    const QByteArray text = R"({"s":"text","e":"a\"b\u00e9","i":42,"big":9007199254740993,"w":5.0,)"
                            R"("r":4.7,"b":true,"n":null,"o":{"x":1},"list":["a","b"],"nums":[1,2.9]})";
    const JsonReader parsed = JsonReader::parse(text, u"root"_qs);
    const JsonReader viaQt(QJsonDocument::fromJson(text).object(), u"root"_qs);
    // Each read as text: its value or its error.
    const auto outcome = [&](const JsonReader &r, auto read) -> QString {
        try {
            return u"= "_qs + read(r);
        } catch (const JsonReadError &e) {
            return u"! "_qs + QString::fromUtf8(e.what());
        }
    };
    // Empty optionals are printed as "(none)", -1 or false, none of which occurs in the text, so
    // an empty result can't pass for a field's real value. Key n read with optString, for example,
    // becomes "= (none)".
    const QList<std::function<QString(const JsonReader &)>> reads = {
        [&](const JsonReader &r) { return r.string(key); },
        [&](const JsonReader &r) { return r.optString(key).value_or(u"(none)"_qs); },
        [&](const JsonReader &r) { return QString::number(r.integer(key)); },
        [&](const JsonReader &r) { return QString::number(r.optInteger<int>(key).value_or(-1)); },
        [&](const JsonReader &r) { return QString::number(r.truncated(key)); },
        [&](const JsonReader &r) { return QString::number(r.number(key)); },
        [&](const JsonReader &r) { return QString::number(r.optNumber(key).value_or(-1)); },
        [&](const JsonReader &r) { return QString::number(r.boolean(key)); },
        [&](const JsonReader &r) { return QString::number(r.optBoolean(key).value_or(false)); },
        [&](const JsonReader &r) { return QString::number(r.has(key)) + QString::number(r.contains(key)); },
        [&](const JsonReader &r) { return QString::number(r.child(key).integer(u"x"_qs)); },
        [&](const JsonReader &r) { return QString::number(r.optChild(key).has_value()); },
        [&](const JsonReader &r) { return r.stringList(key).join(u','); },
        [&](const JsonReader &r) { return QString::number(r.truncatedList(key).value(1)); },
        [&](const JsonReader &r) { return QString::number(r.array(key).size()); },
        [&](const JsonReader &r) { return QString::number(int(r.value(key).type())); },
    };
    for (qsizetype i = 0; i < reads.size(); ++i)
        QCOMPARE(outcome(parsed, reads[i]), outcome(viaQt, reads[i]));
    QCOMPARE(parsed.object(), viaQt.object());
}

// Here the root name given to parse starts the path, so the second item's price is reported as
// order.items[1].p.price. The reason is kept separately from the path.
void TestJsonTree::errorsNameThePath() {
    const JsonReader r =
        JsonReader::parse(R"({"items":[{"p":{"price":1}},{"p":{"price":"x"}}]})", u"order"_qs);
    try {
        (void)r.list(u"items"_qs,
                     [](const JsonReader &item) { return item.child(u"p"_qs).integer(u"price"_qs); });
        QFAIL("a string price was read as a number");
    } catch (const JsonReadError &e) {
        QCOMPARE(e.path(), u"order.items[1].p.price"_qs);
        QCOMPARE(e.reason(), u"expected integer, got string"_qs);
    }
    // A reader needs an object at the top level, so a well-formed array is refused with the same
    // exception type as the broken text below. Callers can handle both in one place.
    QVERIFY_THROWS_EXCEPTION(JsonReadError, JsonReader::parse("[1]"));
    QVERIFY_THROWS_EXCEPTION(JsonReadError, JsonReader::parse("{\"a\":"));
}

void TestJsonTree::menuReadsTheSame() {
    // The menu mixes nulls, nested lists and non-ASCII text, and takes its two products from the
    // shared fixtures, joined by a comma inside the products array.
    const QByteArray menu =
        R"({"description":"Lunch","imgUrl":null,"name":"Main","sortOrder":1,"store":"s1","type":"DINE_IN",)"
        R"("uuid":"m1","menuCategories":[{"description":null,"menuIds":["m1"],"imgUrl":null,"name":"Hot",)"
        R"("products":[)" +
        fixtures::kProduct + "," + fixtures::kBareProduct +
        R"(],"store":"s1","translations":null,"uuid":"mc1","sortOrder":3}],)"
        R"("translations":[{"description":null,"name":"主","languageId":"zh","languageCode":"ZH_CN"}]})";
    const Menu parsed = Menu::fromJson(JsonReader::parse(menu));
    const Menu viaQt = Menu::fromJson(JsonReader(QJsonDocument::fromJson(menu).object()));
    // Guards the comparison below: if both menus had lost their products they would still be
    // equal. The lookups fall back to empty values, so a missing category fails here as size 0 and
    // does not crash.
    QCOMPARE(parsed.menuCategories.value(0).products.value_or(QList<Product>{}).size(), 2);
    QCOMPARE(parsed.toJson().toJson(), viaQt.toJson().toJson());
}

QTEST_GUILESS_MAIN(TestJsonTree)
#include "tst_jsontree.moc"
