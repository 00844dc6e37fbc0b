/*
 * Exercises the settings record in three layers: its JSON form, the protection of its PIN, and the
 * AppState calls that change it and save it to Preferences. Rows carry callables, so one test body
 * can apply many changes and then run a check specific to the row. Saved results are read back
 * from the preferences and not from the live object, which shows what a restart would find.
 * Reading is lenient about some fields and strict about others, and loading a record that cannot
 * be read falls back to a default one with a warning.
 */
#include "models/PinCode.h"
#include "models/Setting.h"
#include "states/AppState.h"
#include "utils/Preferences.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {
using Check = std::function<void(const Setting &)>;
using Change = std::function<void(AppState &)>;

// Text that is not a JSON object gives an empty object here; in mutators the key count then fails.
QJsonObject object(const QByteArray &text) {
    return QJsonDocument::fromJson(text).object();
}

// The three keys a stored record cannot do without, plus `extra`.
QJsonObject minimal(const QJsonObject &extra = {}) {
    QJsonObject o{
        {"menuView", "GRID"}, {"themeColor", "Color(0xff3e71b2)"}, {"clearTableAfterOrderPlaced", false}};
    // Inserting replaces an existing key, so a row can also override one of the three required
    // values.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// Goes through the saved text and not through AppState::setting(), so a change made in memory but
// not saved does not show up here.
Setting storedSetting(const Preferences &prefs) {
    return Setting::fromJson(
        JsonReader::parse(prefs.getString(AppState::kSettingKey).value_or(QString()).toUtf8()));
}

// Shared by the call that assigns the table and the check that compares it, so both see equal
// values.
StoreTable table() {
    return StoreTable{QStringLiteral("t1"), QStringLiteral("A1"), 4, true, 1, false, QStringLiteral("v")};
}
} // namespace

// Makes the two callable types known to Qt's meta-type system, by which the test table stores them
// and QFETCH gets them back.
Q_DECLARE_METATYPE(Check)
Q_DECLARE_METATYPE(Change)

class TstSetting : public QObject {
    Q_OBJECT

private slots:
    void readTable_data();
    void readTable();
    void newRecord();
    void roundTrip();
    void pbkdf2KnownAnswer();
    void pinForms_data();
    void pinForms();
    void mutators_data();
    void mutators();
    void legacyPinIsRewrittenOnce();
    void orientation_data();
    void orientation();
    void loadSetting_data();
    void loadSetting();
};

void TstSetting::readTable_data() {
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<QString>("failingPath"); // empty: reads
    QTest::addColumn<Check>("check");
    // Placeholder for rows that must fail: the exception leaves the test before the check is
    // called.
    const Check none = [](const Setting &) {
    };
    // These are the values for keys missing from an older record, and they are not those of a new
    // Setting. A missing suboptionMode reads as OLD and missing disabledScanningOptions as empty,
    // while newRecord expects NEW and two disabled options.
    QTest::newRow("defaults") << minimal() << QString() << Check([](const Setting &s) {
        QCOMPARE(s.orderMode, OrderMode::FLAT);
        QCOMPARE(s.photoMode, PhotoMode::SHOW);
        QCOMPARE(s.optionPhotoMode, PhotoMode::HIDE);
        QCOMPARE(s.suboptionMode, SuboptionMode::OLD);
        QVERIFY(s.disabledScanningOptions.isEmpty());
        QVERIFY(s.disabledPaymentMethods.isEmpty() && s.disabledOrderOptions.isEmpty());
        QCOMPARE(s.dataSyncMode, DataSyncMode::ONE_MIN);
        QVERIFY(!s.table && !s.pinCode && !s.defaultDiscount && !s.displayingMenu);
        QVERIFY(!s.isLocalMode && !s.standaloneMode && !s.offlineMode);
        QCOMPARE(s.defaultSurcharge, 0);
        QCOMPARE(s.orientationAngle, 0);
    });
    QTest::newRow("legacy socket mode") << minimal({{"isSocketMode", true}}) << QString()
                                        << Check([](const Setting &s) { QVERIFY(s.isLocalMode); });
    // isLocalMode takes precedence whenever it has a value, even false. The older isSocketMode
    // counts only when the newer key is missing or null, as the rows around this one show.
    QTest::newRow("local mode wins") << minimal({{"isSocketMode", true}, {"isLocalMode", false}}) << QString()
                                     << Check([](const Setting &s) { QVERIFY(!s.isLocalMode); });
    QTest::newRow("null local mode falls back")
        << minimal({{"isSocketMode", true}, {"isLocalMode", QJsonValue()}}) << QString()
        << Check([](const Setting &s) { QVERIFY(s.isLocalMode); });
    // Names in a stored record are matched without regard to case, also inside lists:
    // "LinklyCloud" reads as LINKLYCLOUD.
    QTest::newRow("lower-case names")
        << minimal({{"menuView", "list"},
                    {"orderMode", "step"},
                    {"photoMode", "Hide"},
                    {"suboptionMode", "new"},
                    {"dataSyncMode", "on_4am"},
                    {"disabledPaymentMethods", QJsonArray{"cash", "LinklyCloud"}},
                    {"disabledScanningOptions", QJsonArray{"takeaway"}}})
        << QString() << Check([](const Setting &s) {
               QCOMPARE(s.menuView, MenuView::LIST);
               QCOMPARE(s.orderMode, OrderMode::STEP);
               QCOMPARE(s.photoMode, PhotoMode::HIDE);
               QCOMPARE(s.suboptionMode, SuboptionMode::NEW);
               QCOMPARE(s.dataSyncMode, DataSyncMode::ON_4AM);
               QCOMPARE(s.disabledPaymentMethods,
                        (QList<PaymentMethod>{PaymentMethod::CASH, PaymentMethod::LINKLYCLOUD}));
               QCOMPARE(s.disabledScanningOptions, QList<ScanningTypeOption>{ScanningTypeOption::TAKEAWAY});
           });
    // An unknown name is forgiven for this field alone among the enumerations tested here; an
    // unknown menuView, orderMode or payment method makes the read fail.
    QTest::newRow("unknown sync mode is one minute")
        << minimal({{"dataSyncMode", "HOURLY"}}) << QString()
        << Check([](const Setting &s) { QCOMPARE(s.dataSyncMode, DataSyncMode::ONE_MIN); });
    QTest::newRow("theme colour") << minimal({{"themeColor", "Color(0xff212121)"}}) << QString()
                                  << Check([](const Setting &s) { QCOMPARE(s.themeColor, 0xFF212121u); });
    // Text in an unexpected form gives the default colour instead of an error. A themeColor that
    // is not text at all does fail, as a later row shows.
    QTest::newRow("theme colour without (0x")
        << minimal({{"themeColor", "#212121"}}) << QString()
        << Check([](const Setting &s) { QCOMPARE(s.themeColor, 0xFF3E71B2u); });
    // Reading leaves an old plain PIN as it is and usable, and merely reports that it needs
    // protection. The rewriting happens in AppState, see legacyPinIsRewrittenOnce.
    QTest::newRow("plain PIN") << minimal({{"pinCode", "1234"}}) << QString() << Check([](const Setting &s) {
        QVERIFY(s.hasPin());
        QVERIFY(s.pinNeedsProtection());
        QVERIFY(s.pinMatches(QStringLiteral("1234")));
    });
    QTest::newRow("empty PIN is none")
        << minimal({{"pinCode", ""}}) << QString() << Check([](const Setting &s) { QVERIFY(!s.hasPin()); });
    QTest::newRow("menu view unknown") << minimal({{"menuView", "TILES"}}) << "menuView" << none;
    QTest::newRow("menu view missing")
        << QJsonObject{{"themeColor", "x"}, {"clearTableAfterOrderPlaced", false}} << "menuView" << none;
    QTest::newRow("theme colour not text") << minimal({{"themeColor", 4282545586.0}}) << "themeColor" << none;
    QTest::newRow("clear table missing")
        << QJsonObject{{"menuView", "GRID"}, {"themeColor", "x"}} << "clearTableAfterOrderPlaced" << none;
    QTest::newRow("order mode unknown") << minimal({{"orderMode", "WIZARD"}}) << "orderMode" << none;
    // One unknown entry rejects the whole record; it is not dropped from the list. The path names
    // the entry by its zero-based index.
    QTest::newRow("unknown disabled method")
        << minimal({{"disabledPaymentMethods", QJsonArray{"CASH", "GOLD"}}}) << "disabledPaymentMethods[1]"
        << none;
    QTest::newRow("surcharge as text") << minimal({{"defaultSurcharge", "5"}}) << "defaultSurcharge" << none;
    QTest::newRow("bad table") << minimal({{"table", QJsonObject{{"id", "t"}}}}) << "table.code" << none;
}

void TstSetting::readTable() {
    QFETCH(QJsonObject, json);
    QFETCH(QString, failingPath);
    QFETCH(Check, check);
    try {
        const Setting s = Setting::fromJson(JsonReader(json));
        // Reached only if nothing was thrown. For a row that expects a failure this stops the test
        // before the placeholder check could let it pass.
        QVERIFY2(failingPath.isEmpty(), "the record must not read");
        // A failing comparison inside the check returns from the check alone, but Qt Test has
        // already marked the row as failed.
        check(s);
    } catch (const JsonReadError &e) {
        // For a row that should read, failingPath is empty, so the mismatch message shows which
        // field caused the unexpected error.
        QCOMPARE(e.path(), failingPath);
    }
}

// Covers a Setting that was constructed, not read. The writer emits 22 keys even when fields such
// as table have no value; standaloneMode and the old isSocketMode are not among them. The number
// 22 is checked again in mutators, so a new key has to be added in both places.
void TstSetting::newRecord() {
    const Setting s;
    QCOMPARE(s.disabledScanningOptions,
             (QList<ScanningTypeOption>{ScanningTypeOption::DINEIN, ScanningTypeOption::TAKEAWAY}));
    QCOMPARE(s.suboptionMode, SuboptionMode::NEW);
    const OrderedJson json = s.toJson();
    QCOMPARE(json.keys(), (QStringList{"table",
                                       "menuView",
                                       "themeColor",
                                       "pinCode",
                                       "clearTableAfterOrderPlaced",
                                       "orderMode",
                                       "photoMode",
                                       "optionPhotoMode",
                                       "suboptionMode",
                                       "disabledPaymentMethods",
                                       "disabledOrderOptions",
                                       "disabledScanningOptions",
                                       "closeDown",
                                       "defaultSurcharge",
                                       "defaultDiscount",
                                       "excludeDiscountItems",
                                       "displayingMenu",
                                       "offlineMode",
                                       "isLocalMode",
                                       "dataSyncMode",
                                       "inputUserName",
                                       "orientationAngle"}));
    // The colour is written in the same wrapped hexadecimal form that the reader looks for; any
    // other form would come back as the default colour.
    QCOMPARE(json["themeColor"].toString(), QStringLiteral("Color(0xff3e71b2)"));
    QCOMPARE(json["disabledScanningOptions"].toJson(), QByteArray(R"(["DINEIN","TAKEAWAY"])"));
}

void TstSetting::roundTrip() {
    Setting s;
    s.table = table();
    s.menuView = MenuView::LIST;
    s.themeColor = 0xFF212121;
    s.pinCode = PinCode::protect(QStringLiteral("2468"), 10);
    s.disabledPaymentMethods = {PaymentMethod::PYNG};
    s.disabledOrderOptions = {OrderTypeOption::TAKEAWAY};
    s.defaultDiscount = 5;
    s.standaloneMode = true;
    Menu m;
    m.name = QStringLiteral("Main");
    m.uuid = QStringLiteral("m1");
    m.store = QStringLiteral("s1");
    s.displayingMenu = m;
    s.dataSyncMode = DataSyncMode::ON_9PM;
    s.orientationAngle = 90;
    const QByteArray text = s.toJson().toJson();
    const Setting back = Setting::fromJson(JsonReader::parse(text));
    // Comparing text with text covers all written fields at once, but it cannot reveal a field the
    // writer leaves out. That is why standaloneMode, set to true above, is checked separately
    // below.
    QCOMPARE(back.toJson().toJson(), text);
    QVERIFY(!back.standaloneMode);
    QVERIFY(back.pinMatches(QStringLiteral("2468")));
}

void TstSetting::pbkdf2KnownAnswer() {
    // RFC 7914, section 11: PBKDF2-HMAC-SHA256, P = "passwd", S = "salt", c = 1, dkLen = 64.
    QCOMPARE(PinCode::pbkdf2Sha256("passwd", "salt", 1, 64).toHex(),
             QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                        "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"));
    // The first vector uses one iteration, so the repeated hashing is not exercised there; this
    // one runs it 80000 times. At 64 bytes both outputs span two SHA-256 blocks of 32 bytes, which
    // also covers the block counter and the joining of blocks.
    QCOMPARE(PinCode::pbkdf2Sha256("Password", "NaCl", 80000, 64).toHex(),
             QByteArray("4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
                        "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"));
}

void TstSetting::pinForms_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<bool>("isProtected");
    QTest::addColumn<bool>("matches");
    // Made once with the default iteration count and shared by the rows below.
    const QString digested = PinCode::protect(QStringLiteral("1234"));
    QTest::newRow("digest, right PIN") << digested << "1234" << true << true;
    QTest::newRow("digest, wrong PIN") << digested << "1235" << true << false;
    // The stored text itself must not work as a PIN; a plain comparison before the digest check
    // would let it through.
    QTest::newRow("digest text is not the PIN") << digested << digested << true << false;
    QTest::newRow("plain, right PIN") << "1234"
                                      << "1234" << false << true;
    QTest::newRow("plain, wrong PIN") << "1234"
                                      << "12345" << false << false;
    // The prefix is not enough to count as protected. A text with malformed parts is treated as a
    // plain PIN, which would then match only itself.
    QTest::newRow("broken digest is plain text") << "pbkdf2-sha256$x$y$z"
                                                 << "1234" << false << false;
    // With the count changed from 60000 to 1 the text is still well formed, hence protected, but
    // the derived digest differs and the right PIN no longer matches. If the default count
    // changed, the replacement would find nothing and this row would fail.
    QTest::newRow("tampered iterations")
        << QString(digested).replace(QStringLiteral("$60000$"), QStringLiteral("$1$")) << "1234" << true
        << false;
}

void TstSetting::pinForms() {
    QFETCH(QString, stored);
    QFETCH(QString, entered);
    QFETCH(bool, isProtected);
    QFETCH(bool, matches);
    QCOMPARE(PinCode::isProtected(stored), isProtected);
    QCOMPARE(PinCode::matches(stored, entered), matches);
    QVERIFY(!stored.contains(QStringLiteral("$1234")));
}

// Each row makes a change on a fresh AppState, gives the number of changed signals expected from
// it, and then checks the saved record.
void TstSetting::mutators_data() {
    QTest::addColumn<Change>("change");
    QTest::addColumn<int>("notifications");
    QTest::addColumn<Check>("check"); // on the record read back from the preferences
    // The typed parameters turn the lambdas into Change and Check. Streamed directly, a lambda
    // would have its own type and not match the column.
    const auto row = [](const char *tag, Change c, int n, Check k) {
        QTest::newRow(tag) << c << n << k;
    };
    row(
        "assignTable", [](AppState &a) { a.assignTable(table()); }, 1,
        [](const Setting &s) { QCOMPARE(s.table, table()); });
    row(
        "assign no table", [](AppState &a) { a.assignTable(std::nullopt); }, 1,
        [](const Setting &s) { QVERIFY(!s.table); });
    // Changing the PIN emits no changed signal but does save the record, and what is saved is the
    // digest, not the digits.
    row(
        "setPincode", [](AppState &a) { a.setPincode(QStringLiteral("9876")); }, 0,
        [](const Setting &s) {
            QVERIFY(PinCode::isProtected(*s.pinCode));
            QVERIFY(s.pinMatches(QStringLiteral("9876")));
        });
    // An empty string removes the PIN; it is not digested as an empty one.
    row(
        "clear PIN", [](AppState &a) { a.setPincode(QString()); }, 0,
        [](const Setting &s) { QVERIFY(!s.hasPin()); });
    row(
        "setMenuView", [](AppState &a) { a.setMenuView(MenuView::LIST); }, 1,
        [](const Setting &s) { QCOMPARE(s.menuView, MenuView::LIST); });
    // QColor built from three components is opaque, so 0x21 three times becomes 0xFF212121 with
    // the alpha in the top byte.
    row(
        "setThemeColor", [](AppState &a) { a.setThemeColor(QColor(0x21, 0x21, 0x21)); }, 1,
        [](const Setting &s) { QCOMPARE(s.themeColor, 0xFF212121u); });
    row(
        "setCloseDown", [](AppState &a) { a.setCloseDown(true); }, 1,
        [](const Setting &s) { QVERIFY(s.closeDown); });
    row(
        "setOrderMode", [](AppState &a) { a.setOrderMode(OrderMode::STEP); }, 1,
        [](const Setting &s) { QCOMPARE(s.orderMode, OrderMode::STEP); });
    row(
        "setPhotoMode", [](AppState &a) { a.setPhotoMode(PhotoMode::HIDE); }, 1,
        [](const Setting &s) { QCOMPARE(s.photoMode, PhotoMode::HIDE); });
    row(
        "setOptionPhotoMode", [](AppState &a) { a.setOptionPhotoMode(PhotoMode::SHOW); }, 1,
        [](const Setting &s) { QCOMPARE(s.optionPhotoMode, PhotoMode::SHOW); });
    row(
        "setSuboptionMode", [](AppState &a) { a.setSuboptionMode(SuboptionMode::OLD); }, 1,
        [](const Setting &s) { QCOMPARE(s.suboptionMode, SuboptionMode::OLD); });
    row(
        "setInputUserName", [](AppState &a) { a.setInputUserName(true); }, 1,
        [](const Setting &s) { QVERIFY(s.inputUserName); });
    // The live state changes and the signal is sent, but the saved record has no key for this
    // mode, so it reads back as false.
    row(
        "setStandaloneMode is not kept", [](AppState &a) { a.setStandaloneMode(true); }, 1,
        [](const Setting &s) { QVERIFY(!s.standaloneMode); });
    row(
        "setClearTableAfterOrderPlaced", [](AppState &a) { a.setClearTableAfterOrderPlaced(true); }, 1,
        [](const Setting &s) { QVERIFY(s.clearTableAfterOrderPlaced); });
    row(
        "setDisplayingMenu",
        [](AppState &a) {
            Menu m;
            m.uuid = QStringLiteral("m9");
            // Set to true first, so that the false seen afterwards must come from
            // setDisplayingMenu. The two calls together may emit changed only once.
            a.setMenuCategoriesLoaded(true);
            a.setDisplayingMenu(m);
            QVERIFY(!a.menuCategoriesLoaded());
        },
        1, [](const Setting &s) { QCOMPARE(s.displayingMenu->uuid, QStringLiteral("m9")); });
    row(
        "applyOrientationAngle", [](AppState &a) { a.applyOrientationAngle(180); }, 1,
        [](const Setting &s) { QCOMPARE(s.orientationAngle, 180); });
}

void TstSetting::mutators() {
    QFETCH(Change, change);
    QFETCH(int, notifications);
    QFETCH(Check, check);
    Preferences prefs;
    AppState state(prefs, Setting{}, QStringLiteral("en"), true);
    QVERIFY(!prefs.contains(AppState::kSettingKey)); // start-up writes nothing
    // Attached after construction, so that it counts just the signals caused by the row's change.
    QSignalSpy spy(&state, &AppState::changed);
    change(state);
    QCOMPARE(spy.count(), notifications);
    // The whole record is stored, all 22 keys, and reads back to the live one.
    const QJsonObject stored = object(prefs.getString(AppState::kSettingKey).value_or(QString()).toUtf8());
    QCOMPARE(stored.size(), 22);
    check(storedSetting(prefs));
    // Compares the saved record with the live one in full, so a change that disturbs an unrelated
    // field is caught too. standaloneMode is reset in a copy first, to match the saved record,
    // which does not hold it.
    QCOMPARE(storedSetting(prefs).toJson().toJson(), [&] {
        Setting live = state.setting();
        live.standaloneMode = false;
        return live.toJson().toJson();
    }());
}

void TstSetting::legacyPinIsRewrittenOnce() {
    Preferences prefs;
    Setting legacy;
    legacy.pinCode = QStringLiteral("1234");
    AppState state(prefs, legacy, QStringLiteral("en"), true);
    // A wrong PIN must leave the preferences untouched. The rewrite waits for a successful check,
    // so the next line still finds nothing saved.
    QVERIFY(!state.checkPincode(QStringLiteral("0000")));
    QVERIFY(!prefs.contains(AppState::kSettingKey));
    // The first correct entry returns true and, as a side effect, replaces the plain PIN with its
    // digest and saves the record.
    QVERIFY(state.checkPincode(QStringLiteral("1234")));
    const Setting stored = storedSetting(prefs);
    QVERIFY(PinCode::isProtected(*stored.pinCode));
    QVERIFY(!stored.pinCode->contains(QStringLiteral("1234")));
    QVERIFY(state.checkPincode(QStringLiteral("1234")));
    QCOMPARE(storedSetting(prefs).pinCode, stored.pinCode); // not rewritten again
    // A longer entry that begins with the right digits is refused, so no prefix match takes place.
    QVERIFY(!state.checkPincode(QStringLiteral("12340")));
}

// Only 0, 90, 180 and 270 survive. Other angles become 0 and are neither rounded nor wrapped: -90
// does not turn into 270.
void TstSetting::orientation_data() {
    QTest::addColumn<int>("angle");
    QTest::addColumn<int>("stored");
    QTest::addColumn<Qt::ScreenOrientation>("orientation");
    QTest::newRow("0") << 0 << 0 << Qt::PortraitOrientation;
    QTest::newRow("45 becomes 0") << 45 << 0 << Qt::PortraitOrientation;
    QTest::newRow("-90 becomes 0") << -90 << 0 << Qt::PortraitOrientation;
    QTest::newRow("90") << 90 << 90 << Qt::LandscapeOrientation;
    QTest::newRow("180") << 180 << 180 << Qt::InvertedPortraitOrientation;
    QTest::newRow("270") << 270 << 270 << Qt::InvertedLandscapeOrientation;
}

void TstSetting::orientation() {
    QFETCH(int, angle);
    QFETCH(int, stored);
    QFETCH(Qt::ScreenOrientation, orientation);
    Preferences prefs;
    Setting s;
    s.orientationAngle = angle;
    AppState state(prefs, s, QStringLiteral("en"), false);
    QCOMPARE(state.orientationAngle(), stored); // construction normalises without writing
    QVERIFY(!prefs.contains(AppState::kSettingKey));
    QCOMPARE(AppState::preferredOrientation(state.orientationAngle()), orientation);
    // With false as the second argument the angle is applied without being saved.
    state.applyOrientationAngle(angle, false);
    QVERIFY(!prefs.contains(AppState::kSettingKey));
    // By default the record is saved, even though the state already holds this angle: in the 90,
    // 180 and 270 rows the value read back can only come from this write.
    state.applyOrientationAngle(angle);
    QCOMPARE(storedSetting(prefs).orientationAngle, stored);
}

void TstSetting::loadSetting_data() {
    QTest::addColumn<QString>("text"); // empty: no key at all
    QTest::addColumn<bool>("warns");
    QTest::addColumn<MenuView>("menuView");
    // A missing record is the normal first start and gives the defaults without a warning.
    QTest::newRow("nothing stored") << QString() << false << MenuView::GRID;
    QTest::newRow("good record") << QString::fromUtf8(QJsonDocument(minimal({{"menuView", "LIST"}})).toJson())
                                 << false << MenuView::LIST;
    QTest::newRow("not JSON") << "{menuView:" << true << MenuView::GRID;
    QTest::newRow("not an object") << "[1]" << true << MenuView::GRID;
    // This is valid JSON but lacks two required keys. The result is GRID and not the LIST it
    // contains: an unreadable record is discarded as a whole, not salvaged field by field.
    QTest::newRow("unreadable record") << R"({"menuView":"LIST"})" << true << MenuView::GRID;
}

void TstSetting::loadSetting() {
    QFETCH(QString, text);
    QFETCH(bool, warns);
    QFETCH(MenuView, menuView);
    Preferences prefs;
    if (!text.isEmpty())
        prefs.setString(AppState::kSettingKey, text);
    // The expectation has to be registered before the call that logs the message, and the row
    // fails if the message does not come.
    if (warns)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("stored setting unreadable"));
    QCOMPARE(AppState::loadSetting(prefs).menuView, menuView);
}

// A QCoreApplication is enough, since the colours and screen orientations used here are plain
// values and no window is opened.
QTEST_GUILESS_MAIN(TstSetting)
#include "tst_setting.moc"
