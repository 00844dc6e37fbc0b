/*
 * Checks how products, options, menus and categories are read from JSON, written back in several
 * forms, and asked about price, name and availability. Most slots take a fixture text, change a
 * few keys, read it through JsonReader, and compare the result or the path carried by the
 * JsonReadError. The catalogue, order line, stored, request, reply and sync forms differ in keys
 * and strictness, so each has its own expectations. The slots share no state: each parses its
 * fixtures afresh.
 */
#include "CatalogueFixtures.h"

#include "models/Category.h"
#include "models/Menu.h"
#include "models/OptionState.h"
#include "models/Product.h"

#include <QJsonArray>
#include <QTest>
#include <QTimeZone>

#include <functional>

using fixtures::object;

namespace {
using Mutation = std::function<void(QJsonObject &)>;

// The reader is made on the product itself, so failing paths start at the product's own keys, as
// in "options[0].optionValues[0].name".
Product readProduct(const QJsonObject &o) {
    return Product::fromJson(JsonReader(o));
}

// 2026-03-02 is a Monday; the kiosk's zone is a fixed UTC+10.
QDateTime at(int dayOfMonth, int h, int m, int s = 0, int ms = 0) {
    // The offset is given in seconds: 10 * 3600 = 36000. Only the day varies, so 2 is a Monday, 3
    // a Tuesday and 8 a Sunday.
    return QDateTime(QDate(2026, 3, dayOfMonth), QTime(h, m, s, ms), QTimeZone(10 * 3600));
}

// Starts from the bare product, so the windows are the only thing that differs between
// availability cases.
Product withWindows(const QJsonArray &windows) {
    QJsonObject o = object(fixtures::kBareProduct);
    o[QStringLiteral("availableTimes")] = windows;
    return readProduct(o);
}

// Takes the times as plain text, so callers can also build windows that cannot be read, such as
// "lunch" or "25:00".
QJsonObject window(const QJsonArray &days, const QString &start, const QString &end) {
    return QJsonObject{{"daysOfWeek", days}, {"start", start}, {"end", end}};
}
} // namespace

// Makes the function type usable as a test data column, so that a row can carry its own change and
// its own check.
Q_DECLARE_METATYPE(Mutation)

class TstCatalogue : public QObject {
    Q_OBJECT

private slots:
    void catalogueFormRoundTrips_data();
    void catalogueFormRoundTrips();
    void catalogueReadRules_data();
    void catalogueReadRules();
    void orderLineForm_data();
    void orderLineForm();
    void syncForm();
    void orderable_data();
    void orderable();
    void available_data();
    void available();
    void unreadableWindowIsLoggedNotFatal();
    void nameByLocale_data();
    void nameByLocale();
    void optionPrices();
    void chosenOptionStoredForm();
    void chosenOptionRequestAndReply();
    void chosenOptionSyncForm();
    void optionFormsNeedValues();
    void menuForms();
    void categoryActive_data();
    void categoryActive();
};

void TstCatalogue::catalogueFormRoundTrips_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("full product") << fixtures::kProduct;
    QTest::newRow("bare product") << fixtures::kBareProduct;
}

void TstCatalogue::catalogueFormRoundTrips() {
    QFETCH(QByteArray, text);
    const Product p = readProduct(object(text));
    // Compares bytes, not parsed values, so a moved key or a null that was left out fails too.
    QCOMPARE(p.toJson().toJson(), text);
    QVERIFY(p.animationKey != 0);
    // The same text read twice must give two different keys, so the key cannot be derived from the
    // product's content.
    QVERIFY(readProduct(object(text)).animationKey != p.animationKey);
}

// Each row changes the full product and says which key path fails, or that it still reads.
void TstCatalogue::catalogueReadRules_data() {
    QTest::addColumn<Mutation>("mutate");
    QTest::addColumn<QString>("failingPath");
    QTest::addColumn<Mutation>("check");
    const Mutation none = [](QJsonObject &) {
    };
    // The lambda keeps the key as a bare pointer until the row runs, so callers must pass string
    // literals, which live that long.
    const auto set = [](const char *key, QJsonValue v) {
        return Mutation([key, v](QJsonObject &o) { o[QString::fromLatin1(key)] = v; });
    };
    const auto drop = [](const char *key) {
        return Mutation([key](QJsonObject &o) { o.remove(QString::fromLatin1(key)); });
    };

    // Rows with a failing path pass none as their check, because the slot runs the check only when
    // the path is empty.
    QTest::newRow("id missing") << drop("id") << "id" << none;
    QTest::newRow("price as text") << set("price", "900") << "price" << none;
    // 1e300 is a valid JSON number but far outside the range of an integer. It must be refused,
    // not clamped.
    QTest::newRow("price huge") << set("price", 1e300) << "price" << none;
    QTest::newRow("config missing") << drop("config") << "config" << none;
    QTest::newRow("type lower case") << set("type", "basic") << "type" << none;
    QTest::newRow("status unknown") << set("status", "LIVE") << "status" << none;
    // List elements are checked one by one, and the path names the index of the one that fails.
    QTest::newRow("menus with number") << set("menus", QJsonArray{1}) << "menus[0]" << none;
    QTest::newRow("bad translation code")
        << set("translations", QJsonArray{QJsonObject{{"languageId", "zh"}, {"languageCode", "zh_cn"}}})
        << "translations[0].languageCode" << none;
    // toArray() and toObject() return copies, so each level has to be put back into its parent,
    // innermost first. Without those assignments the removal would be lost and the product would
    // still read.
    QTest::newRow("option value without name") << Mutation([](QJsonObject &o) {
        QJsonArray options = o["options"].toArray();
        QJsonObject option = options[0].toObject();
        QJsonArray values = option["optionValues"].toArray();
        QJsonObject value = values[0].toObject();
        value.remove("name");
        values[0] = value;
        option["optionValues"] = values;
        options[0] = option;
        o["options"] = options;
    }) << "options[0].optionValues[0].name" << none;
    QTest::newRow("day as text") << set("availableTimes", QJsonArray{window({"1"}, "10:00", "11:00")})
                                 << "availableTimes[0].daysOfWeek[0]" << none;

    // The catalogue form cuts a fraction off, so 12.9 becomes 12 and is not rounded to 13. The
    // order line form refuses a fraction instead.
    QTest::newRow("price fraction kept whole")
        << set("price", 12.9) << QString()
        << Mutation([](QJsonObject &o) { QCOMPARE(readProduct(o).price, 12); });
    // A null list reads as an empty one, except productMenuTags, which stays absent so that null
    // and empty remain distinct.
    QTest::newRow("null lists read empty") << Mutation([](QJsonObject &o) {
        o["options"] = QJsonValue::Null;
        o["translations"] = QJsonValue::Null;
        o["availableTimes"] = QJsonValue::Null;
        o["productMenuTags"] = QJsonValue::Null;
    }) << QString() << Mutation([](QJsonObject &o) {
        const Product p = readProduct(o);
        QVERIFY(p.options.isEmpty() && p.translations.isEmpty() && p.availableTimes.isEmpty());
        QVERIFY(!p.productMenuTags);
    });
    // A missing price on an option value means no extra charge, while a product's own price has to
    // be a usable number.
    QTest::newRow("value without price costs 0") << Mutation([](QJsonObject &o) {
        QJsonArray options = o["options"].toArray();
        QJsonObject option = options[0].toObject();
        QJsonArray values = option["optionValues"].toArray();
        QJsonObject value = values[0].toObject();
        value.remove("price");
        values[0] = value;
        option["optionValues"] = values;
        options[0] = option;
        o["options"] = options;
    }) << QString() << Mutation([](QJsonObject &o) {
        QCOMPARE(readProduct(o).options[0].optionValues[0].price, 0);
    });
}

void TstCatalogue::catalogueReadRules() {
    QFETCH(Mutation, mutate);
    QFETCH(QString, failingPath);
    QFETCH(Mutation, check);
    // Parsed afresh for each row, so one row's change cannot leak into the next.
    QJsonObject o = object(fixtures::kProduct);
    mutate(o);
    if (failingPath.isEmpty()) {
        check(o);
        return;
    }
    try {
        (void)readProduct(o);
        // Reached only if the read did not throw.
        QFAIL("the product must not read");
    } catch (const JsonReadError &e) {
        QCOMPARE(e.path(), failingPath);
    }
}

void TstCatalogue::orderLineForm_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected"); // "<absent>" for none, "!" + path for a failure
    // Left without its closing brace so that each row can append keys; row() adds the brace.
    const QByteArray base = R"({"uuid":"p1","name":"Noodle","price":900,"type":"BASIC")";
    const auto row = [&](const char *tag, const QByteArray &extra, const char *field, const char *expected) {
        QTest::newRow(tag) << QByteArray(base + extra + "}") << QString::fromLatin1(field)
                           << QString::fromUtf8(expected);
    };
    row("uuid becomes id", "", "id", "p1");
    // Three rows fix the order of choice: categoryId if it has a value, then menuCategoryUuid,
    // also when categoryId is present but null.
    row("category id wins", R"(,"categoryId":"c1","menuCategoryUuid":"c2")", "categoryId", "c1");
    row("menu category uuid fallback", R"(,"menuCategoryUuid":"c2")", "categoryId", "c2");
    row("null category id falls back", R"(,"categoryId":null,"menuCategoryUuid":"c2")", "categoryId", "c2");
    row("no category", "", "categoryId", "<absent>");
    // Only the first of the ids is kept, so ["a","b"] gives "a", and an empty list gives no
    // category at all.
    row("first menu category", R"(,"menuCategoryIds":["a","b"])", "menuCategoryId", "a");
    row("empty menu categories", R"(,"menuCategoryIds":[])", "menuCategoryId", "<absent>");
    // Measure type is lenient: "kg" reads as KG and an unknown word as absent. The product type is
    // strict, and "Basic" fails the read.
    row("measure type any case", R"(,"measureType":"kg")", "measureType", "KG");
    row("unknown measure type", R"(,"measureType":"litre")", "measureType", "<absent>");
    // Absent tags become an empty list, while absent menu ids stay absent; the two must not be
    // treated alike.
    row("tags absent read empty", "", "productMenuTags", "");
    row("menu ids absent stay absent", "", "menuIds", "<absent>");
    row("menu ids", R"(,"menuIds":["m1","m2"])", "menuIds", "m1,m2");
    // The appended price replaces the 900 of the base, so the reader sees 900.5 and must name
    // "price" as the failing key.
    row("price must be whole", R"(,"price":900.5)", "id", "!price");
    row("stock must be whole", R"(,"stock":1.5)", "id", "!stock");
    row("type exact", R"(,"type":"Basic")", "id", "!type");
}

void TstCatalogue::orderLineForm() {
    QFETCH(QByteArray, text);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    // A later duplicate key wins in the parser, which lets rows override the base.
    const QJsonObject o = object(text);
    // A row whose text is not valid JSON parses to an empty object; this stops it before the
    // result could be mistaken for a reading rule.
    QVERIFY(!o.isEmpty());
    if (expected.startsWith(u'!')) {
        try {
            (void)Product::fromApiJson(JsonReader(o));
            QFAIL("the product must not read");
        } catch (const JsonReadError &e) {
            QCOMPARE(e.path(), expected.mid(1));
        }
        return;
    }
    const Product p = Product::fromApiJson(JsonReader(o));
    // Spells out absence, so that a missing value and an empty string cannot compare equal.
    const auto show = [](const std::optional<QString> &s) {
        return s.value_or(QStringLiteral("<absent>"));
    };
    // A field name used in a row needs a branch below, or this stays empty.
    QString got;
    if (field == u"id")
        got = p.id;
    else if (field == u"categoryId")
        got = show(p.categoryId);
    else if (field == u"menuCategoryId")
        got = show(p.menuCategoryId);
    else if (field == u"measureType")
        got = p.config.measureType ? enumName(*p.config.measureType) : QStringLiteral("<absent>");
    else if (field == u"productMenuTags")
        got = p.productMenuTags ? p.productMenuTags->join(u',') : QStringLiteral("<absent>");
    else if (field == u"menuIds")
        got = p.menuIds ? p.menuIds->join(u',') : QStringLiteral("<absent>");
    QCOMPARE(got, expected);
    // The line's product carries no accept switches.
    QVERIFY(!p.config.acceptDineIn && !p.config.dynamicPrice);
}

void TstCatalogue::syncForm() {
    const OrderedJson sync = readProduct(object(fixtures::kBareProduct)).toSyncJson();
    // The list is compared in order, so the sync form's key sequence is part of what is checked,
    // not just its set of keys.
    QCOMPARE(sync.keys(),
             (QStringList{"uuid",    "name",       "imgUrl",          "description",   "abbreviation",
                          "barcode", "stock",      "price",           "originalPrice", "sortOrder",
                          "config",  "options",    "translations",    "type",          "printZone",
                          "cost",    "categoryId", "productMenuTags", "status",        "menuCategoryIds",
                          "menuIds", "gstOption"}));
    QCOMPARE(sync["imgUrl"].toString(), QString());
    // The product's null image URL goes out as an empty string; checking the kind rules out a JSON
    // null.
    QCOMPARE(sync["imgUrl"].kind(), OrderedJson::Kind::String);
    // The cost is 0 although this product's price is 300, so it is not taken from the price.
    QCOMPARE(sync["cost"].toInteger(), 0);
    // A product without a menu category still sends a list of one element, which is null, and not
    // an empty list.
    QCOMPARE(sync["menuCategoryIds"].toJson(), QByteArray("[null]"));
    QCOMPARE(readProduct(object(fixtures::kProduct)).toSyncJson()["menuCategoryIds"].toJson(),
             QByteArray(R"(["mc1"])"));
}

void TstCatalogue::orderable_data() {
    QTest::addColumn<QJsonObject>("config");
    QTest::addColumn<QJsonValue>("stock");
    QTest::addColumn<OrderType>("orderType");
    QTest::addColumn<bool>("orderable");
    const QJsonObject both{{"acceptDineIn", "AVAILABLE"}, {"acceptTakeaway", "AVAILABLE"}};
    const QJsonObject takeawayOnly{{"acceptDineIn", "UNAVAILABLE"}, {"acceptTakeaway", "AVAILABLE"}};
    // The switches count only in the exact upper-case spelling; "available" reads without an error
    // but does not accept orders.
    const QJsonObject lowerCase{{"acceptDineIn", "available"}, {"acceptTakeaway", "available"}};
    QJsonObject dynamic = both;
    dynamic["dynamicPrice"] = true;
    // Null stock means there is no limit.
    const QJsonValue unlimited(QJsonValue::Null);
    QTest::newRow("dine in accepted") << both << unlimited << OrderType::DINEIN << true;
    QTest::newRow("dine in refused") << takeawayOnly << unlimited << OrderType::DINEIN << false;
    QTest::newRow("takeaway still fine") << takeawayOnly << unlimited << OrderType::TAKEAWAY << true;
    QTest::newRow("lower case is not accepted") << lowerCase << unlimited << OrderType::DINEIN << false;
    // DELIVERY and ALLTYPE do not need an accept switch, so a product with an empty config passes
    // for them but not for DINEIN.
    QTest::newRow("no switches, delivery") << QJsonObject{} << unlimited << OrderType::DELIVERY << true;
    QTest::newRow("no switches, all types") << QJsonObject{} << unlimited << OrderType::ALLTYPE << true;
    QTest::newRow("no switches, dine in") << QJsonObject{} << unlimited << OrderType::DINEIN << false;
    // Exactly 0 means sold out. A negative count such as -1 does not block the order.
    QTest::newRow("sold out") << both << QJsonValue(0) << OrderType::DINEIN << false;
    QTest::newRow("negative stock") << both << QJsonValue(-1) << OrderType::DINEIN << true;
    // A dynamic price blocks the order even with stock left and the switch on, and also for
    // DELIVERY, which needs no switch.
    QTest::newRow("dynamic price") << dynamic << QJsonValue(10) << OrderType::TAKEAWAY << false;
    QTest::newRow("dynamic price, delivery") << dynamic << unlimited << OrderType::DELIVERY << false;
}

void TstCatalogue::orderable() {
    QFETCH(QJsonObject, config);
    QFETCH(QJsonValue, stock);
    QFETCH(OrderType, orderType);
    QFETCH(bool, orderable);
    QJsonObject o = object(fixtures::kBareProduct);
    // Replaces the whole config, so a switch the row leaves out is absent and not inherited from
    // the fixture.
    o["config"] = config;
    o["stock"] = stock;
    QCOMPARE(readProduct(o).isOrderable(orderType), orderable);
}

void TstCatalogue::available_data() {
    QTest::addColumn<QJsonArray>("windows");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("available");
    const QJsonArray monday{window({1}, "11:30", "14:00")};
    // A product without windows is not limited in time.
    QTest::newRow("no windows") << QJsonArray{} << at(2, 3, 0) << true;
    QTest::newRow("inside") << monday << at(2, 12, 0) << true;
    // Both ends are exclusive: 11:30:00.000 is still outside, one millisecond later is inside, and
    // 14:00 is outside again.
    QTest::newRow("at start") << monday << at(2, 11, 30) << false;
    QTest::newRow("just after start") << monday << at(2, 11, 30, 0, 1) << true;
    QTest::newRow("at end") << monday << at(2, 14, 0) << false;
    QTest::newRow("other weekday") << monday << at(3, 12, 0) << false;
    // Both times are taken on the same day, so 22:00 to 02:00 ends before it starts and no moment
    // fits, not even 23:00.
    QTest::newRow("over midnight never")
        << QJsonArray{window({1}, "22:00", "02:00")} << at(2, 23, 0) << false;
    // Days run from Monday as 1 to Sunday as 7, as in QDate. A 0 is not another name for Sunday
    // and matches nothing.
    QTest::newRow("sunday is 7") << QJsonArray{window({7}, "00:00", "23:59")} << at(8, 12, 0) << true;
    QTest::newRow("day 0 never") << QJsonArray{window({0}, "00:00", "23:59")} << at(8, 12, 0) << false;
    QTest::newRow("seconds form") << QJsonArray{window({1}, "11:30:00", "11:30:30")} << at(2, 11, 30, 10)
                                  << true;
    // One matching window is enough: 18:00 misses the first and falls inside the second.
    QTest::newRow("second window matches")
        << QJsonArray{window({1}, "08:00", "09:00"), window({1, 2}, "17:00", "21:00")} << at(2, 18, 0)
        << true;
    // QTime cannot hold 24:00, so the end of the day needs its own handling; 23:59 must still be
    // inside.
    QTest::newRow("until the end of the day")
        << QJsonArray{window({1}, "20:00", "24:00")} << at(2, 23, 59) << true;
    // Sydney skips 02:00-03:00 on Sunday 4 October 2026: a boundary in that hour is 03:00.
    const QTimeZone sydney("Australia/Sydney");
    const QDate skipDay(2026, 10, 4);
    const auto inSydney = [&](int h, int m) {
        return QDateTime(skipDay, QTime(h, m), sydney);
    };
    // 02:00 does not exist that day and counts as 03:00. Since the start is exclusive, 03:00
    // itself is outside and 03:30 is inside.
    const QJsonArray fromSkipped{window({7}, "02:00", "04:00")};
    // The end of 02:30 also moves to 03:00, so 01:30 is inside and 03:00, now the exclusive end,
    // is outside.
    const QJsonArray untilSkipped{window({7}, "01:00", "02:30")};
    QTest::newRow("start in the skipped hour, before it") << fromSkipped << inSydney(0, 30) << false;
    QTest::newRow("start in the skipped hour, at 03:00") << fromSkipped << inSydney(3, 0) << false;
    QTest::newRow("start in the skipped hour, after it") << fromSkipped << inSydney(3, 30) << true;
    QTest::newRow("end in the skipped hour, before it") << untilSkipped << inSydney(1, 30) << true;
    QTest::newRow("end in the skipped hour, after it") << untilSkipped << inSydney(3, 0) << false;
}

void TstCatalogue::available() {
    QFETCH(QJsonArray, windows);
    QFETCH(QDateTime, now);
    QFETCH(bool, available);
    QCOMPARE(withWindows(windows).isAvailable(now), available);
}

void TstCatalogue::unreadableWindowIsLoggedNotFatal() {
    const Product p = withWindows({window({1}, "lunch", "14:00"), window({1}, "11:00", "13:00")});
    // Must be set before the call that logs. Each call covers one message, and the test fails if
    // that message does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("unreadable time"));
    // The "lunch" window is passed over, and the 11:00 to 13:00 window still makes the product
    // available at 12:00.
    QVERIFY(p.isAvailable(at(2, 12, 0)));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("unreadable time"));
    // 25:00 is unreadable, unlike 24:00. With no other window left the product is unavailable,
    // rather than free of limits.
    QVERIFY(!withWindows({window({1}, "11:00", "25:00")}).isAvailable(at(2, 12, 0)));
}

void TstCatalogue::nameByLocale_data() {
    QTest::addColumn<QJsonArray>("translations");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    // The languageCode decides the match. Only the exact locale "zh" asks for ZH_CN; others, even
    // "zh_CN", ask for EN_US.
    const QJsonObject zh{{"name", "面"}, {"languageId", "zh"}, {"languageCode", "ZH_CN"}};
    const QJsonObject en{{"name", "Noodles"}, {"languageId", "en"}, {"languageCode", "EN_US"}};
    const QJsonObject zhNoName{{"languageId", "zh"}, {"languageCode", "ZH_CN"}};
    QTest::newRow("zh picks ZH_CN") << QJsonArray{en, zh} << "zh" << QString::fromUtf8("面");
    QTest::newRow("en picks EN_US") << QJsonArray{zh, en} << "en"
                                    << "Noodles";
    QTest::newRow("other code picks EN_US") << QJsonArray{zh, en} << "ja"
                                            << "Noodles";
    QTest::newRow("zh_CN is not zh") << QJsonArray{zh, en} << "zh_CN"
                                     << "Noodles";
    QTest::newRow("no match gives own name") << QJsonArray{zh} << "en"
                                             << "Rice";
    // The first entry with the right code settles it. As that one has no name, the product's own
    // name is used and the later entry with "面" is not tried.
    QTest::newRow("match without name gives own name") << QJsonArray{zhNoName, zh} << "zh"
                                                       << "Rice";
}

void TstCatalogue::nameByLocale() {
    QFETCH(QJsonArray, translations);
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    QJsonObject o = object(fixtures::kBareProduct);
    o["translations"] = translations;
    QCOMPARE(readProduct(o).getNameByLocale(locale), expected);
    // Products and categories must follow the same rule. The category is also called "Rice", so
    // one expected value serves both.
    QJsonObject category{{"name", "Rice"}, {"id", "c"}, {"sortOrder", 0}, {"translations", translations}};
    QCOMPARE(Category::fromJson(JsonReader(category)).getNameByLocale(locale), expected);
}

void TstCatalogue::optionPrices() {
    OptionState s;
    OptionValue a;
    a.price = 150;
    OptionValue b;
    b.price = 0;
    // 150 * 2 + 0 * 1 = 300.
    s.optionValuesState = QList<OptionValueState>{{a, 2}, {b, 1}};
    QCOMPARE(s.optionTotalPrice(), 300);
    // A list that is present but empty costs 0, whereas a list that was never set makes the total
    // throw.
    s.optionValuesState = QList<OptionValueState>{};
    QCOMPARE(s.optionTotalPrice(), 0);
}

void TstCatalogue::chosenOptionStoredForm() {
    const Option option = Option::fromJson(JsonReader(object(fixtures::kOption)));
    OptionState s;
    s.option = option;
    s.quantity = 2;
    s.reachMaxLimit = false;
    s.optionValuesState = QList<OptionValueState>{{option.optionValues[0], 2}};
    const OrderedJson stored = s.toJson();
    // The stored form is compared in key order as well.
    QCOMPARE(stored.keys(), (QStringList{"quantity", "reachMaxLimit", "optionValuesState", "option"}));
    QCOMPARE(stored["optionValuesState"].at(0).keys(), (QStringList{"value", "quantity"}));

    // Goes through a QJsonObject, as the reader takes one; its sorted keys do no harm because
    // reading goes by name.
    const OptionState back = OptionState::fromJson(JsonReader(stored.toJsonObject()));
    QCOMPARE(back.quantity, 2);
    QCOMPARE(back.reachMaxLimit, false);
    // The option itself comes back in full, its own list of values included. Only the chosen
    // values are cut down.
    QCOMPARE(back.option.toJson().toJson(), fixtures::kOption);
    QVERIFY(back.optionValuesState);
    const OptionValue &v = back.optionValuesState->at(0).optionValue;
    // Only name, abbreviation, key and price survive.
    QCOMPARE(v.name, QStringLiteral("Large"));
    QCOMPARE(v.abbreviation, QStringLiteral("L"));
    QCOMPARE(v.value, QStringLiteral("large"));
    QCOMPARE(v.price, 150);
    QVERIFY(!v.description && !v.max && !v.sortOrder && !v.imgUrl && v.translations.isEmpty());

    // No key is required in the stored form: an empty object gives zero, false and absent values.
    const OptionState bare = OptionState::fromJson(JsonReader(QJsonObject{}));
    QCOMPARE(bare.quantity, 0);
    QCOMPARE(bare.reachMaxLimit, false);
    QVERIFY(!bare.optionValuesState);
    QVERIFY(!bare.option.name && !bare.option.code && !bare.option.min && !bare.option.max);

    // Quantity may be missing but must be a number when present. The path names the element of the
    // chosen list, so a bad entry can be found.
    try {
        (void)OptionState::fromJson(
            JsonReader(object(R"({"optionValuesState":[{"value":{"name":"x"},"quantity":"1"}]})")));
        QFAIL("a text quantity must not read");
    } catch (const JsonReadError &e) {
        QCOMPARE(e.path(), QStringLiteral("optionValuesState[0].quantity"));
    }
}

void TstCatalogue::chosenOptionRequestAndReply() {
    const Option option = Option::fromJson(JsonReader(object(fixtures::kOption)));
    OptionState none;
    none.option = option;
    // A value with quantity 0 counts as not chosen, so the request keeps the option's code and
    // leaves its value list empty.
    none.optionValuesState = QList<OptionValueState>{{option.optionValues[0], 0}};
    QCOMPARE(none.toApiJson().toJson(), QByteArray(R"({"code":"size","optionValues":[]})"));
    OptionState chosen = none;
    chosen.optionValuesState = QList<OptionValueState>{{option.optionValues[0], 2}};
    // The request identifies a value by its key and quantity alone; names and prices are not sent.
    QCOMPARE(chosen.toApiJson().toJson(),
             QByteArray(R"({"code":"size","optionValues":[{"value":"large","quantity":2}]})"));

    // The reply lists chosen values under "selections", with the quantity beside the value's own
    // fields instead of around a nested value.
    const QByteArray reply =
        R"({"name":"Size","abbreviation":"S","code":"size","min":1,"max":3,"sortOrder":9,"description":"d",)"
        R"("translations":[],"selections":[)"
        R"({"name":"A","value":"a","price":50,"quantity":1,"translations":[],"description":"dropped"},)"
        R"({"name":"B","value":"b","price":0,"quantity":1,"translations":[]},)"
        R"({"name":"C","value":"c","price":20,"quantity":2,"translations":[]}]})";
    const OptionState s = OptionState::fromApiJson(JsonReader(object(reply)));
    // The selections' quantities add up to 4 with a max of 3, yet quantity is 1 and reachMaxLimit
    // false, so neither follows from that sum.
    QCOMPARE(s.quantity, 1);
    QCOMPARE(s.reachMaxLimit, false);
    QCOMPARE(s.option.code, QStringLiteral("size"));
    QCOMPARE(s.option.max, 3);
    // The reply carries a sortOrder and a description, but this form does not take them over.
    QVERIFY(!s.option.sortOrder && !s.option.description && s.option.optionValues.isEmpty());
    QCOMPARE(s.optionValuesState->size(), 3);
    QVERIFY(!s.optionValuesState->at(0).optionValue.description);
    // 50 * 1 + 0 * 1 + 20 * 2 = 90.
    QCOMPARE(s.optionTotalPrice(), 90);

    // The first reply has no translations for the option; the second has them, but its selection
    // has none. Both must fail to read, unlike the stored form, which accepts missing keys.
    QVERIFY_THROWS_EXCEPTION(JsonReadError,
                             OptionState::fromApiJson(JsonReader(object(R"({"name":"x","selections":[]})"))));
    QVERIFY_THROWS_EXCEPTION(JsonReadError,
                             OptionState::fromApiJson(JsonReader(
                                 object(R"({"translations":[],"selections":[{"name":"x","quantity":1}]})"))));
}

void TstCatalogue::chosenOptionSyncForm() {
    const Option option = Option::fromJson(JsonReader(object(fixtures::kOption)));
    OptionState s;
    s.option = option;
    // A copy with its price set to 0, so that the list below holds one charged and one free value.
    OptionValue free = option.optionValues[0];
    free.price = 0;
    s.optionValuesState = QList<OptionValueState>{{option.optionValues[0], 2}, {free, 0}};
    const OrderedJson sync = s.toSyncJson();
    QCOMPARE(sync.keys(), (QStringList{"abbreviation", "code", "max", "min", "name", "selections",
                                       "translations", "extraCharge"}));
    // The request form drops such an entry, but the sync form keeps it.
    QCOMPARE(sync["selections"].size(), 2); // quantity 0 included
    QCOMPARE(sync["selections"].at(0).keys(),
             (QStringList{"quantity", "abbreviation", "cost", "name", "price", "translations", "value"}));
    // The cost is for one unit, 150, although two were chosen; the quantity enters only in
    // extraCharge: 150 * 2 + 0 * 0 = 300.
    QCOMPARE(sync["selections"].at(0)["cost"].toInteger(), 150);
    QCOMPARE(sync["extraCharge"].toInteger(), 300);
}

void TstCatalogue::optionFormsNeedValues() {
    // A fresh state has no list of chosen values. That is a caller's mistake here and not an empty
    // choice, so these three calls throw instead of giving 0 or an empty list.
    OptionState s;
    QVERIFY_THROWS_EXCEPTION(std::logic_error, (void)s.optionTotalPrice());
    QVERIFY_THROWS_EXCEPTION(std::logic_error, (void)s.toApiJson());
    QVERIFY_THROWS_EXCEPTION(std::logic_error, (void)s.toSyncJson());
}

void TstCatalogue::menuForms() {
    // Lays out the keys in the writer's order with a product nested inside a category, so one
    // comparison covers all three levels. The category's translations are null and must come back
    // as null, not as an empty list.
    const QByteArray menuText =
        R"({"description":"Lunch","imgUrl":null,"name":"Main","sortOrder":1,"store":"s1","type":"DINE_IN",)"
        R"("uuid":"m1","menuCategories":[{"description":null,"menuIds":["m1"],"imgUrl":null,"name":"Hot",)"
        R"("products":[)" +
        fixtures::kBareProduct +
        R"(],"store":"s1","translations":null,"uuid":"mc1","sortOrder":3}],)"
        R"("translations":[{"description":null,"name":"主","languageId":"zh","languageCode":"ZH_CN"}]})";
    const Menu m = Menu::fromJson(JsonReader(object(menuText)));
    QCOMPARE(m.toJson().toJson(), menuText);

    // These four keys are enough for a menu. The description may be an empty string, but the next
    // read shows that it may not be missing.
    const Menu bare =
        Menu::fromJson(JsonReader(object(R"({"description":"","name":"n","uuid":"u","store":"s"})")));
    QVERIFY(!bare.translations);
    QVERIFY(bare.menuCategories.isEmpty());
    QVERIFY_THROWS_EXCEPTION(JsonReadError,
                             Menu::fromJson(JsonReader(object(R"({"name":"n","uuid":"u","store":"s"})"))));

    // A menu category requires no key at all, and its missing lists stay absent instead of turning
    // empty.
    const MenuCategory emptyCategory = MenuCategory::fromJson(JsonReader(QJsonObject{}));
    QVERIFY(!emptyCategory.products && !emptyCategory.translations && !emptyCategory.menuIds);

    const QByteArray categoryText = R"({"name":"Hot","id":"c1","imgUrl":null,"sortOrder":2,"products":[)" +
                                    fixtures::kBareProduct + R"(],"translations":[]})";
    QCOMPARE(Category::fromJson(JsonReader(object(categoryText))).toJson().toJson(), categoryText);
    // Null products read as an empty list, and the sort order of 4.9 is cut to 4, as with
    // catalogue prices.
    const Category noProducts =
        Category::fromJson(JsonReader(object(R"({"name":"n","id":"c","sortOrder":4.9,"products":null})")));
    QVERIFY(noProducts.products.isEmpty());
    QCOMPARE(noProducts.sortOrder, 4);
    // A name and an id alone do not make a category.
    QVERIFY_THROWS_EXCEPTION(JsonReadError,
                             Category::fromJson(JsonReader(object(R"({"name":"n","id":"c"})"))));
}

void TstCatalogue::categoryActive_data() {
    QTest::addColumn<QJsonArray>("configs");
    QTest::addColumn<QJsonValue>("stock");
    QTest::addColumn<OrderType>("orderType");
    QTest::addColumn<bool>("active");
    // Each config sets one switch and leaves the other absent, so a product accepts a single order
    // type.
    const QJsonObject dineIn{{"acceptDineIn", "AVAILABLE"}};
    const QJsonObject takeaway{{"acceptTakeaway", "AVAILABLE"}};
    QTest::newRow("empty category") << QJsonArray{} << QJsonValue() << OrderType::DINEIN << false;
    // One accepting product is enough, wherever it stands in the list; here it comes second.
    QTest::newRow("dine in product") << QJsonArray{takeaway, dineIn} << QJsonValue() << OrderType::DINEIN
                                     << true;
    QTest::newRow("takeaway product") << QJsonArray{takeaway} << QJsonValue() << OrderType::TAKEAWAY << true;
    QTest::newRow("takeaway only, dine in")
        << QJsonArray{takeaway} << QJsonValue() << OrderType::DINEIN << false;
    // No category is active for DELIVERY here, although isOrderable lets a product without
    // switches through for that type.
    QTest::newRow("delivery never") << QJsonArray{dineIn, takeaway} << QJsonValue() << OrderType::DELIVERY
                                    << false;
    // Stock plays no part in this check: a category whose only product is sold out stays active,
    // while that product cannot be ordered.
    QTest::newRow("sold out still active")
        << QJsonArray{dineIn} << QJsonValue(0) << OrderType::DINEIN << true;
}

void TstCatalogue::categoryActive() {
    QFETCH(QJsonArray, configs);
    QFETCH(QJsonValue, stock);
    QFETCH(OrderType, orderType);
    QFETCH(bool, active);
    Category c;
    // Builds one product per config, all with the row's stock, so an empty list leaves the
    // category without products.
    for (const QJsonValue &config : configs) {
        QJsonObject p = object(fixtures::kBareProduct);
        p["config"] = config;
        p["stock"] = stock;
        c.products << readProduct(p);
    }
    QCOMPARE(c.checkActive(orderType), active);
}

QTEST_GUILESS_MAIN(TstCatalogue)
#include "tst_catalogue.moc"
