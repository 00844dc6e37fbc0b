/*
 * Checks how the store, payment, wallet, colour and advertisement models are read from JSON and,
 * for several of them, written back. Table-driven tests take a valid document, change one thing,
 * and compare either a field of the result or the path carried by the JsonReadError. Round-trip
 * tests compare the written text byte for byte, so key order and spacing in the literals matter.
 * The helpers build fresh objects on each call, so rows do not affect one another.
 */
#include "models/Advertisement.h"
#include "models/ColorConvert.h"
#include "models/StoreDetail.h"
#include "models/StoreThumbnail.h"
#include "models/WindcaveMeta.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <functional>

namespace {
using Mutation = std::function<void(QJsonObject &)>;

// Text that does not parse, or whose top level is not an object, gives an empty object here, not
// an error. A typo in a literal therefore shows up later as missing members.
QJsonObject object(const QByteArray &text) {
    return QJsonDocument::fromJson(text).object();
}

// Used twice: spliced into the profile, and compared byte for byte with the written table in
// tables(). Keep it compact and in this key order.
const QByteArray kTable =
    R"({"id":"t1","code":"A1","capacity":4,"active":true,"sortOrder":2,"deleted":false,"validationCode":"v1"})";

// The payment provider members are left out on purpose: the "good" row checks that those
// configurations are then unset, and paymentConfigs() adds one at a time.
QJsonObject profile() {
    return object(
        R"({"id":"s1","name":"Shop","logoImgUrl":null,"storeConfig":{"acceptPOD":"AVAILABLE"},)"
        R"("tables":[)" +
        kTable +
        R"(],"printZones":[{"uuid":"z1","name":"Kitchen"}],"abn":"123","phone":"02",)"
        R"("location":{"address":{"address1":"1 High St","city":"Sydney","postCode":"2000","state":"NSW"}}})");
}

StoreDetail readProfile(const QJsonObject &o) {
    return StoreDetail::fromJson(JsonReader(o));
}

// The status sits on the outer record while type and source sit in the nested object. The agency
// is included because malformedAdvertisementIsSkipped() removes it to get a record that cannot be
// read.
QJsonObject ad(const QString &status, const QString &type, const QString &source) {
    return QJsonObject{{"advertisement", QJsonObject{{"id", "a"},
                                                     {"name", "n"},
                                                     {"source", source},
                                                     {"type", type},
                                                     {"endDateTime", 1},
                                                     {"agency", QJsonObject{{"id", "ag"}}}}},
                       {"status", status}};
}
} // namespace

Q_DECLARE_METATYPE(Mutation)

class TstStore : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs a slot ending in _data before the slot of the same name and then calls that
    // slot once per row. Renaming one of a pair without the other breaks the link.
    void profileReader_data();
    void profileReader();
    void switches_data();
    void switches();
    void switchesRoundTrip();
    void tables();
    void printZoneEquality();
    void colorText_data();
    void colorText();
    void paymentConfigs_data();
    void paymentConfigs();
    void walletConfigs_data();
    void walletConfigs();
    void windcaveMeta();
    void advertisements_data();
    void advertisements();
    void malformedAdvertisementIsSkipped();
    void thumbnail();
};

// Each row changes a good profile; an empty path means it still reads and `check` looks at it.
void TstStore::profileReader_data() {
    QTest::addColumn<Mutation>("mutate");
    QTest::addColumn<QString>("failingPath");
    QTest::addColumn<std::function<void(const StoreDetail &)>>("check");
    using Check = std::function<void(const StoreDetail &)>;
    // Filler for rows with a failing path, since profileReader() does not call the check for them.
    const Check none = [](const StoreDetail &) {
    };
    // Adds the member or replaces it. The lambda keeps the bare key pointer and runs after this
    // function has returned, so pass string literals.
    const auto set = [](const char *key, QJsonValue v) {
        return Mutation([key, v](QJsonObject &o) { o[QString::fromLatin1(key)] = v; });
    };
    // Removing a member is a different case from setting it to null: a missing member can be an
    // error where a null one is accepted.
    const auto drop = [](const char *key) {
        return Mutation([key](QJsonObject &o) { o.remove(QString::fromLatin1(key)); });
    };

    QTest::newRow("good") << Mutation([](QJsonObject &) {}) << QString() << Check([](const StoreDetail &d) {
        QCOMPARE(d.id, QStringLiteral("s1"));
        QCOMPARE(d.address.city, QStringLiteral("Sydney"));
        QCOMPARE(d.printZones.size(), 1);
        QVERIFY(!d.windcaveStoreConfig && !d.anzPosStoreConfig && !d.huepayStoreConfig && !d.pyngStoreConfig);
    });
    // QString compares null and empty as equal, so this row accepts either for a null abn.
    QTest::newRow("abn null") << set("abn", QJsonValue::Null) << QString()
                              << Check([](const StoreDetail &d) { QCOMPARE(d.abn, QString()); });
    QTest::newRow("empty tables") << set("tables", QJsonArray{}) << QString()
                                  << Check([](const StoreDetail &d) { QVERIFY(d.tables.isEmpty()); });
    // Together with the row above this fixes the rule for tables: an empty array is a valid
    // profile, an absent member is an error.
    QTest::newRow("tables missing") << drop("tables") << "tables" << none;
    // The id, code and capacity are valid, so the text "true" in active is what the path must
    // name. The index in the path counts from 0.
    QTest::newRow("table active as text")
        << set("tables",
               QJsonArray{QJsonObject{{"id", "t"}, {"code", "c"}, {"capacity", 1}, {"active", "true"}}})
        << "tables[0].active" << none;
    QTest::newRow("table not an object") << set("tables", QJsonArray{1}) << "tables[0]" << none;
    QTest::newRow("location missing") << drop("location") << "location" << none;
    // With location present but empty, the reported path moves one level down, from location to
    // location.address.
    QTest::newRow("location empty") << set("location", QJsonObject{}) << "location.address" << none;
    QTest::newRow("store config missing") << drop("storeConfig") << "storeConfig" << none;
    QTest::newRow("print zones missing") << drop("printZones") << "printZones" << none;
    // An assembly pay object without surcharges is an error, whereas the windcave row below
    // expects the same gap to mean no configuration at all.
    QTest::newRow("assembly pay without surcharges")
        << set("assemblyPayConfig", QJsonObject{}) << "assemblyPayConfig.surcharges" << none;
    QTest::newRow("assembly pay null") << set("assemblyPayConfig", QJsonValue::Null) << QString()
                                       << Check([](const StoreDetail &d) { QVERIFY(!d.assemblyPayConfig); });
    // Lower-case "credit" and "unit" must map to CREDIT and UNIT, and the value 150 must arrive
    // unscaled.
    QTest::newRow("surcharge names ignore case")
        << set("assemblyPayConfig",
               QJsonObject{{"surcharges", QJsonArray{QJsonObject{
                                              {"value", 150}, {"cardType", "credit"}, {"type", "unit"}}}}})
        << QString() << Check([](const StoreDetail &d) {
               QCOMPARE(d.assemblyPayConfig->surcharges,
                        (QList<AssemblyPaySurcharge>{{150, CardType::CREDIT, CardSurchargeType::UNIT}}));
           });
    QTest::newRow("surcharge card unknown")
        << set("assemblyPayConfig",
               QJsonObject{{"surcharges",
                            QJsonArray{QJsonObject{{"value", 150}, {"cardType", "AMEX"}, {"type", "unit"}}}}})
        << "assemblyPayConfig.surcharges[0].cardType" << none;
    // The terminal list alone does not make a configuration. The next row shows that the
    // surcharges member does, even when its array is empty.
    QTest::newRow("windcave without surcharges is none")
        << set("windcaveStoreConfig",
               QJsonObject{{"terminalConfig", QJsonArray{QJsonObject{{"stationId", "1"}}}}})
        << QString() << Check([](const StoreDetail &d) { QVERIFY(!d.windcaveStoreConfig); });
    QTest::newRow("windcave with empty surcharges")
        << set("windcaveStoreConfig", QJsonObject{{"surcharges", QJsonArray{}}}) << QString()
        << Check([](const StoreDetail &d) {
               // Must come before the dereference below: on failure QVERIFY leaves the lambda, so
               // an unset configuration is never accessed.
               QVERIFY(d.windcaveStoreConfig);
               QVERIFY(d.windcaveStoreConfig->surcharges.isEmpty());
           });
    QTest::newRow("stripe fee") << set("stripeConfig", QJsonObject{{"fee", 1.5}}) << QString()
                                << Check([](const StoreDetail &d) { QCOMPARE(d.stripeConfig->fee, 1.5); });
}

void TstStore::profileReader() {
    QFETCH(Mutation, mutate);
    QFETCH(QString, failingPath);
    using Check = std::function<void(const StoreDetail &)>;
    QFETCH(Check, check);
    QJsonObject o = profile();
    mutate(o);
    if (failingPath.isEmpty()) {
        // A failing QCOMPARE inside the check returns from the lambda only, but Qt Test still
        // records the failure for this row.
        check(readProfile(o));
        return;
    }
    try {
        (void)readProfile(o);
        // Reached when nothing was thrown, so a reader that becomes too lenient fails the row.
        QFAIL("the profile must not read");
    } catch (const JsonReadError &e) {
        // Compares the whole path, so an error raised at another member does not count as a pass.
        QCOMPARE(e.path(), failingPath);
    }
}

void TstStore::switches_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("huePay");
    QTest::addColumn<QString>("pyng");
    QTest::addColumn<QString>("failingPath");
    // An empty object is a valid set of switches, and the text switches checked here fall back to
    // "UNAVAILABLE".
    QTest::newRow("empty") << QByteArray("{}") << "UNAVAILABLE"
                           << "UNAVAILABLE" << QString();
    // Two spellings of one switch are read. When both hold text, acceptHuepay beats acceptHuePay.
    QTest::newRow("lower-case p wins")
        << QByteArray(R"({"acceptHuepay":"AVAILABLE","acceptHuePay":"UNAVAILABLE"})") << "AVAILABLE"
        << "UNAVAILABLE" << QString();
    // A null counts as absent, so the reader moves on to the other spelling and finds "AVAILABLE".
    QTest::newRow("null lower-case p")
        << QByteArray(R"({"acceptHuepay":null,"acceptHuePay":"AVAILABLE"})") << "AVAILABLE"
        << "UNAVAILABLE" << QString();
    // These two switches accept other JSON types and keep their text form: 1 becomes "1" and true
    // becomes "true". The next row shows that acceptOrdering is strict.
    QTest::newRow("any type in text form") << QByteArray(R"({"acceptHuePay":1,"acceptPyng":true})") << "1"
                                           << "true" << QString();
    QTest::newRow("text switch must be text")
        << QByteArray(R"({"acceptOrdering":true})") << QString() << QString() << "acceptOrdering";
    QTest::newRow("flag must be a flag")
        << QByteArray(R"({"enableLinkly":"true"})") << QString() << QString() << "enableLinkly";
}

void TstStore::switches() {
    QFETCH(QByteArray, json);
    QFETCH(QString, huePay);
    QFETCH(QString, pyng);
    QFETCH(QString, failingPath);
    try {
        const StoreConfig c = StoreConfig::fromJson(JsonReader(object(json)));
        // Guards the rows that expect an error: if reading succeeds although a path is given, the
        // row fails here before any value is compared.
        QVERIFY2(failingPath.isEmpty(), "the switches must not read");
        QCOMPARE(c.acceptHuePay, huePay);
        QCOMPARE(c.acceptPyng, pyng);
        // No row sets these members, so their defaults are checked again on each successful read.
        QCOMPARE(c.acceptWindcave, QStringLiteral("UNAVAILABLE"));
        QVERIFY(!c.enableLinkly && !c.enableSorrelpay && !c.assemblyPayConfig);
    } catch (const JsonReadError &e) {
        // If a row that should read throws instead, its path is compared with an empty string, and
        // the mismatch names the member at fault.
        QCOMPARE(e.path(), failingPath);
    }
}

void TstStore::switchesRoundTrip() {
    // Holds all 22 members in the order they are written. A new member in the output has to be
    // added here, and the count below raised.
    const QByteArray text =
        R"({"acceptOrdering":"AVAILABLE","acceptDelivery":"UNAVAILABLE","acceptTakeaway":"AVAILABLE",)"
        R"("acceptStripeConnect":"UNAVAILABLE","acceptPOD":"AVAILABLE","acceptBankTransfer":"UNAVAILABLE",)"
        R"("acceptSuperPayMiniPay":"UNAVAILABLE","acceptCardPayment":"AVAILABLE","acceptCashPayment":"AVAILABLE",)"
        R"("acceptPostPayPayment":"UNAVAILABLE","acceptAssemblyPayment":"AVAILABLE","acceptSuperPay":"UNAVAILABLE",)"
        R"("acceptChinaPay":"AVAILABLE","acceptOmiPay":"UNAVAILABLE","acceptWindcave":"AVAILABLE",)"
        R"("assemblyPayConfig":{"surcharges":[{"value":150,"cardType":"CREDIT","type":"PERCENTAGE"}]},)"
        R"("acceptMPay":"UNAVAILABLE","enableLinkly":true,"enableSorrelpay":false,"acceptANZPos":"AVAILABLE",)"
        R"("acceptHuePay":"AVAILABLE","acceptPyng":"UNAVAILABLE"})";
    const StoreConfig c = StoreConfig::fromJson(JsonReader(object(text)));
    // The bytes are compared before any conversion to QJsonObject, which sorts its keys and would
    // lose the written order.
    QCOMPARE(c.toJson().toJson(), text);
    QCOMPARE(c.toJson().size(), 22);
    // Here key order no longer matters, so going through a QJsonObject is fine; the test is that
    // the values survive.
    QCOMPARE(StoreConfig::fromJson(JsonReader(c.toJson().toJsonObject())), c);
}

void TstStore::tables() {
    QJsonObject t = object(kTable);
    // A fractional capacity is cut, not rounded: 4.7 must become 4, not 5. Written back, it then
    // matches the 4 in kTable.
    t["capacity"] = 4.7;
    const StoreTable table = StoreTable::fromJson(JsonReader(t));
    QCOMPARE(table.capacity, 4);
    QCOMPARE(table.toJson().toJson(), kTable);
    // The order form carries just two members, under names that differ from those in the table's
    // own JSON.
    QCOMPARE(table.toJsonforOrder().toJson(), QByteArray(R"({"tableId":"t1","tableValidationCode":"v1"})"));
}

void TstStore::printZoneEquality() {
    const PrintZone a{QStringLiteral("z1"), QStringLiteral("Kitchen")};
    const PrintZone b{QStringLiteral("z1"), QStringLiteral("Bar")};
    // The uuid alone does not decide equality: both zones are "z1" and differ by name.
    QVERIFY(a != b);
    QVERIFY(PrintZone{} == PrintZone{});
    // Equal zones must hash alike, including default ones, or lookups in QHash and QSet would miss
    // them.
    QCOMPARE(qHash(PrintZone{}), qHash(PrintZone{}));
    QCOMPARE(qHash(a), qHash(PrintZone{QStringLiteral("z1"), QStringLiteral("Kitchen")}));
}

void TstStore::colorText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("argb");
    // The leading :: is needed because the test slot of the same name hides the free function. The
    // row feeds that function's output back through colorConvert().
    QTest::newRow("standard form") << ::colorText(0xFF212121) << quint32(0xFF212121);
    QTest::newRow("written form") << "Color(0xff3e71b2)" << quint32(0xFF3E71B2);
    // The closing bracket is optional; the hex digits are enough.
    QTest::newRow("no closing bracket") << "Color(0xff589ff9" << quint32(0xFF589FF9);
    QTest::newRow("word") << "blue" << kDefaultThemeColor;
    QTest::newRow("empty") << "" << kDefaultThemeColor;
    QTest::newRow("not hex") << "Color(0xzz)" << kDefaultThemeColor;
    // Eleven hex digits do not fit in 32 bits. The result must be the default colour, not a value
    // cut down to size.
    QTest::newRow("too long") << "Color(0x1ff212121ff)" << kDefaultThemeColor;
}

void TstStore::colorText() {
    QFETCH(QString, text);
    QFETCH(quint32, argb);
    QCOMPARE(colorConvert(text), argb);
}

// Reader table of the provider configurations inside the profile.
void TstStore::paymentConfigs_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected"); // a summary, or "!" + failing path
    QTest::newRow("anz empty") << "anzPosStoreConfig" << QByteArray("{}") << "anz:";
    QTest::newRow("anz null surcharges")
        << "anzPosStoreConfig" << QByteArray(R"({"surcharges":null})") << "anz:";
    // An empty row is accepted with defaults: two empty names and the value 0, which the summary
    // joins as "anz:" + "/" + ":0".
    QTest::newRow("anz defaults") << "anzPosStoreConfig" << QByteArray(R"({"surcharges":[{}]})") << "anz:/:0";
    QTest::newRow("anz row") << "anzPosStoreConfig"
                             << QByteArray(
                                    R"({"surcharges":[{"anzType":"VISA","type":"PERCENTAGE","value":150}]})")
                             << "anz:VISA/PERCENTAGE:150";
    QTest::newRow("anz value as text")
        << "anzPosStoreConfig" << QByteArray(R"({"surcharges":[{"value":"1"}]})")
        << "!anzPosStoreConfig.surcharges[0].value";
    QTest::newRow("anz row not object")
        << "anzPosStoreConfig" << QByteArray(R"({"surcharges":["x"]})") << "!anzPosStoreConfig.surcharges[0]";
    // Blanks are removed inside the id as well, so " 12 34 " gives 1234, and the null and blank
    // ids are dropped. "eftpos" matches in lower case and keeps its 120, while the H5 row with 5
    // is left out. The summary is therefore "windcave:1234|120".
    QTest::newRow("windcave stations and eftpos rows")
        << "windcaveStoreConfig"
        << QByteArray(R"({"terminalConfig":[{"stationId":" 12 34 "},{"stationId":null},{"stationId":"  "}],)"
                      R"("surcharges":[{"windcaveType":"eftpos","type":"Percentage","value":120},)"
                      R"({"windcaveType":"H5","type":"UNIT","value":5}]})")
        << "windcave:1234|120";
    QTest::newRow("windcave unknown type")
        << "windcaveStoreConfig"
        << QByteArray(R"({"surcharges":[{"windcaveType":"EFTPOS","type":"FLAT",)"
                      R"("value":1}]})")
        << "!windcaveStoreConfig.surcharges[0].type";
    // Unlike the anz rows, where a missing value becomes 0, a windcave surcharge must have one.
    QTest::newRow("windcave value missing")
        << "windcaveStoreConfig" << QByteArray(R"({"surcharges":[{"windcaveType":"EFTPOS","type":"UNIT"}]})")
        << "!windcaveStoreConfig.surcharges[0].value";
}

void TstStore::paymentConfigs() {
    QFETCH(QString, member);
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    QJsonObject o = profile();
    // Puts one provider configuration into an otherwise valid profile, so error paths start at
    // that member's name.
    o[member] = object(json);
    try {
        const StoreDetail d = readProfile(o);
        QString summary;
        if (d.anzPosStoreConfig) {
            summary = QStringLiteral("anz:");
            QStringList rows;
            for (const AnzPosSurcharge &s : d.anzPosStoreConfig->surcharges)
                rows << s.anzType + u'/' + s.type + u':' + QString::number(s.value);
            summary += rows.join(u',');
            // Also writes the configuration and reads it back, so a member lost in either
            // direction fails the row.
            QCOMPARE(AnzPosStoreConfig::fromJson(JsonReader(d.anzPosStoreConfig->toJson().toJsonObject())),
                     *d.anzPosStoreConfig);
        }
        if (d.windcaveStoreConfig) {
            QStringList values;
            for (const WindcaveSurcharge &s : d.windcaveStoreConfig->surcharges)
                values << QString::number(s.value);
            summary = QStringLiteral("windcave:") + d.windcaveStoreConfig->stationIds.join(u',') + u'|' +
                      values.join(u',');
        }
        QCOMPARE(summary, expected);
    } catch (const JsonReadError &e) {
        // The "!" keeps errors apart from summaries: a path can never match a row that expects
        // "anz:" or "windcave:".
        QCOMPARE(u'!' + e.path(), expected);
    }
}

// Both wallet readers get the same object. Incomplete or unsuitable data must make isValid() false
// without throwing, as walletConfigs() catches nothing.
void TstStore::walletConfigs_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("pyngValid");
    QTest::addColumn<bool>("huepayValid");
    QTest::newRow("complete") << QByteArray(
                                     R"({"username":"u","password":"p","siteId":"site-1","merchantId":"m",)"
                                     R"("accessCode":"a","secretKey":"k"})")
                              << true << true;
    // Numbers are taken in their text form, so the password 12 must be stored as "12".
    QTest::newRow("numbers by text form")
        << QByteArray(
               R"({"username":"u","password":12,"siteId":7,"merchantId":1,"accessCode":2,"secretKey":3})")
        << true << true;
    // This row and the next two put a slash, a blank and a colon in the site id. They also lack
    // the merchant members, and neither configuration may be valid.
    QTest::newRow("site id with slash")
        << QByteArray(R"({"username":"u","password":"p","siteId":"abc/def"})") << false << false;
    QTest::newRow("site id with blank")
        << QByteArray(R"({"username":"u","password":"p","siteId":"abc def"})") << false << false;
    QTest::newRow("site id with colon")
        << QByteArray(R"({"username":"u","password":"p","siteId":"a:b"})") << false << false;
    QTest::newRow("empty secret key")
        << QByteArray(R"({"merchantId":"m","accessCode":"a","secretKey":""})") << false << false;
    QTest::newRow("nulls") << QByteArray(R"({"username":null,"merchantId":null})") << false << false;
}

void TstStore::walletConfigs() {
    QFETCH(QByteArray, json);
    QFETCH(bool, pyngValid);
    QFETCH(bool, huepayValid);
    const JsonReader r(object(json));
    QCOMPARE(PyngStoreConfig::fromJson(r).isValid(), pyngValid);
    QCOMPARE(HuepayStoreConfig::fromJson(r).isValid(), huepayValid);
    // Applies to the row with a numeric password; the others have text or none.
    if (object(json).contains("password") && object(json)["password"].isDouble())
        QCOMPARE(PyngStoreConfig::fromJson(r).password, QStringLiteral("12"));
}

void TstStore::windcaveMeta() {
    // Most members are null, and the byte comparison requires them to be written as null, not left
    // out.
    const QByteArray text =
        R"({"B1":"OK","B2":null,"Complete":1,"DL1":"Present card","DL2":null,"Rcpt":"R","RcptW":"20","ReCo":null,)"
        R"("Result":{"AC":null,"AP":null,"AmtA":null,"CH":null,"CN":null,"CT":null,"DBID":null,"DS":null,)"
        R"("DS_TZ":null,"DT":null,"DT_TZ":null,"PIX":null,"RC":null,"RID":null,"RRN":null,"RT":"DECLINED",)"
        R"("RTT":null,"ST":null,"TR":null},"StatusId":2,"Tmo":null,"TxnRef":"x","TxnStatusId":7,"TxnType":"Purchase"})";
    const WindcaveMeta m = WindcaveMeta::fromJson(JsonReader(object(text)));
    QCOMPARE(m.toJson().toJson(), text);
    QCOMPARE(m.Result->RT, QStringLiteral("DECLINED"));
    QCOMPARE(m.receiptWidth(), 20);

    const auto width = [](const QJsonValue &w) {
        return WindcaveMeta::fromJson(JsonReader(QJsonObject{{"RcptW", w}})).receiptWidth();
    };
    // Widths that cannot be used fall back to 27: null, "0", text that is not a number, and 201.
    // Since 200 is accepted below, the upper limit is inclusive.
    QCOMPARE(width(QJsonValue::Null), 27);
    QCOMPARE(width("0"), 27);
    QCOMPARE(width("201"), 27);
    QCOMPARE(width(".*"), 27);
    QCOMPARE(width("200"), 200);

    // Wrong types are errors in both directions, a number for text and text for a number. The
    // transaction type is case-sensitive: "Purchase" reads above, "purchase" must throw.
    QVERIFY_THROWS_EXCEPTION(JsonReadError, WindcaveMeta::fromJson(JsonReader(object(R"({"DL1":5})"))));
    QVERIFY_THROWS_EXCEPTION(JsonReadError,
                             WindcaveMeta::fromJson(JsonReader(object(R"({"TxnStatusId":"7"})"))));
    QVERIFY_THROWS_EXCEPTION(JsonReadError,
                             WindcaveMeta::fromJson(JsonReader(object(R"({"TxnType":"purchase"})"))));
}

void TstStore::advertisements_data() {
    QTest::addColumn<QJsonObject>("record");
    QTest::addColumn<bool>("eligible");
    QTest::newRow("released image") << ad("RELEASED", "IMAGE", "http://a") << true;
    QTest::newRow("names ignore case") << ad("released", "image", "http://a") << true;
    // A video must read without an exception and simply not be eligible. The unknown status "LIVE"
    // below is treated the same way.
    QTest::newRow("video reads as text") << ad("RELEASED", "VIDEO", "http://a") << false;
    QTest::newRow("draft") << ad("DRAFT", "IMAGE", "http://a") << false;
    QTest::newRow("unknown status") << ad("LIVE", "IMAGE", "http://a") << false;
    QTest::newRow("empty source") << ad("RELEASED", "IMAGE", "") << false;
}

void TstStore::advertisements() {
    QFETCH(QJsonObject, record);
    QFETCH(bool, eligible);
    QCOMPARE(Advertisement::fromJson(JsonReader(record)).isEligible(), eligible);
    // The same record goes through the list filter, which must agree with isEligible(): one entry
    // or none.
    QCOMPARE(Advertisement::eligibleFrom(QJsonArray{record}).size(), eligible ? 1 : 0);
}

void TstStore::malformedAdvertisementIsSkipped() {
    QJsonObject noAgency = ad("RELEASED", "IMAGE", "http://bad");
    // toObject() returns a copy, so the changed inner object has to be stored back into the record
    // below.
    QJsonObject inner = noAgency["advertisement"].toObject();
    inner.remove("agency");
    noAgency["advertisement"] = inner;
    QJsonObject textFrequency = ad("RELEASED", "IMAGE", "http://bad2");
    textFrequency["frequency"] = "2";

    // Expected warnings must be registered before the call that logs them, and one that never
    // arrives fails the test. The numbers are positions in the input list: noAgency is 1,
    // textFrequency is 2.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("advertisement skipped.*records\\[1\\]"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("advertisement skipped.*records\\[2\\]"));
    // Bad entries stand between two good ones, to show that one failure does not stop the rest.
    // The bare 42 at position 3 is not an object and must be dropped too.
    const QList<Advertisement> ads =
        Advertisement::eligibleFrom({ad("RELEASED", "IMAGE", "http://1"), noAgency, textFrequency, 42,
                                     ad("RELEASED", "IMAGE", "http://2")});
    QCOMPARE(ads.size(), 2);
    // The survivors keep their input order.
    QCOMPARE(ads[0].source, QStringLiteral("http://1"));
    QCOMPARE(ads[1].source, QStringLiteral("http://2"));
}

void TstStore::thumbnail() {
    const StoreThumbnail t =
        StoreThumbnail::fromJson(JsonReader(object(R"({"id":"s1","name":"Shop","phone":null})")));
    QCOMPARE(t.name, QStringLiteral("Shop"));
    // A null phone and an absent logoImgUrl must both read as unset, whereas the missing name
    // below must throw.
    QVERIFY(!t.phone && !t.logoImgUrl);
    QVERIFY_THROWS_EXCEPTION(JsonReadError, StoreThumbnail::fromJson(JsonReader(object(R"({"id":"s1"})"))));
}

// Provides a main() without a GUI application, so no display is needed. The moc include after it
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstStore)
#include "tst_store.moc"
