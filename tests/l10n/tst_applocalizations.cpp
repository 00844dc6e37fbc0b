/*
 * Checks the table of interface texts and the lookup on top of it. A lookup tries the map of the
 * chosen language, then the English map, and at last returns the key itself, so a missing text is
 * still visible on screen. Some tests pin single texts, while others compare the two maps as a
 * whole, so that a key added to one language alone or a text left untranslated is noticed. The
 * last test ties the typed getters to the keys they read. No state is shared between tests: each
 * builds its own AppLocalizations from a language code or reads the constant table.
 */
#include "l10n/AppLocalizations.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

// The tests need only the texts and no window or event handling. Each _data slot supplies the rows
// for the slot of the same name and must keep that exact name, or Qt Test will not pair them.
class TestAppLocalizations : public QObject {
    Q_OBJECT
private slots:
    void lookup_data();
    void lookup();
    void isSupported_data();
    void isSupported();
    void keyCounts();
    void chineseTexts_data();
    void chineseTexts();
    void typedGettersReadTheirKeys_data();
    void typedGettersReadTheirKeys();
};

// Each row gives a language code, a key and the text the lookup must return. The expected texts
// are literals instead of values read from the table, so a changed text shows up here and has to
// be changed in both places.
void TestAppLocalizations::lookup_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // Keys held by one language only fall back to English, or to themselves.
    QTest::newRow("zh PYNG falls back to English") << u"zh"_s << u"PYNG"_s << u"Pyng"_s;
    QTest::newRow("zh dataSyncMode falls back to English") << u"zh"_s << u"dataSyncMode"_s << u"Data Sync"_s;
    // The fallback runs one way only. This key has a Chinese text, yet English does not borrow it
    // and returns the key.
    QTest::newRow("en DELIVERY is its own name") << u"en"_s << u"DELIVERY"_s << u"DELIVERY"_s;
    QTest::newRow("en delivery is its own name") << u"en"_s << u"delivery"_s << u"delivery"_s;
    QTest::newRow("zh DELIVERY") << u"zh"_s << u"DELIVERY"_s << u"快送"_s;
    QTest::newRow("zh delivery") << u"zh"_s << u"delivery"_s << u"快送"_s;
    // An empty text is shown empty, not replaced by English.
    QTest::newRow("zh congratulations is empty") << u"zh"_s << u"congratulations"_s << QString();
    // The counterpart of the row above: the same key has a real English text, which shows that the
    // empty Chinese one is taken as an answer and does not trigger the fallback.
    QTest::newRow("en congratulations") << u"en"_s << u"congratulations"_s << u"Congratulations!"_s;
    QTest::newRow("en unknown value name") << u"en"_s << u"DINEIN"_s << u"DINEIN"_s;
    QTest::newRow("zh unknown value name") << u"zh"_s << u"DINEIN"_s << u"DINEIN"_s;
    QTest::newRow("en WINDCAVE") << u"en"_s << u"WINDCAVE"_s << u"WINDCAVE"_s;
    // An empty key is in neither map, so the last step returns the key, which is again an empty
    // string.
    QTest::newRow("en empty key") << u"en"_s << QString() << QString();
    QTest::newRow("en refresh") << u"en"_s << u"refresh"_s << u"Refresh"_s;
    QTest::newRow("zh refresh") << u"zh"_s << u"refresh"_s << u"刷新"_s;
    // The space before the line break is part of the text. Trimming it in the table would make
    // this row fail.
    QTest::newRow("en noNetwork keeps its space before the break")
        << u"en"_s << u"noNetwork"_s
        << u"Sorry, the Service is temporarily unavailable \nPlease order from the counter, thanks"_s;
    // English texts are kept as written, slips included.
    QTest::newRow("en orderFailed") << u"en"_s << u"orderFailed"_s << u"Order failed, please try agian."_s;
    QTest::newRow("en itemNA double space")
        << u"en"_s << u"itemNA"_s << u"Oops!  Item not available right now."_s;
    // The question mark is the full-width character, not the ASCII one, and the two do not compare
    // equal.
    QTest::newRow("en attemptingToCancel wide mark")
        << u"en"_s << u"attemptingToCancel"_s << u"Cancel Payment？"_s;
    QTest::newRow("en takeReceiptReminder")
        << u"en"_s << u"takeReceiptReminder"_s
        << u"Please take your receipt\n(If your receipt is not printed,\nplease remember this order number)"_s;
    QTest::newRow("en closeDownMainMessage")
        << u"en"_s << u"closeDownMainMessage"_s << u"We're Closed,\nSee You Tomorrow"_s;
    // Here "zh" is a key, not the language of the lookup. The name of a language is written in
    // that language, so that its readers can find it.
    QTest::newRow("en zh names Chinese in Chinese") << u"en"_s << u"zh"_s << u"简体中文"_s;
    // Keys differ by case only.
    QTest::newRow("en logOut") << u"en"_s << u"logOut"_s << u"Logout"_s;
    QTest::newRow("en ORDERMODE") << u"en"_s << u"ORDERMODE"_s << u"Order Mode"_s;
    // Lookup is case sensitive: ORDERMODE has a text, but this spelling misses both maps and comes
    // back unchanged.
    QTest::newRow("en ordermode is no key") << u"en"_s << u"ordermode"_s << u"ordermode"_s;
    // Any country or script of Chinese reads the Chinese map; any other language reads English.
    QTest::newRow("zh_TW") << u"zh_TW"_s << u"exitConfirm"_s << u"确认退出Vornex吗?"_s;
    QTest::newRow("zh_Hant") << u"zh_Hant"_s << u"refresh"_s << u"刷新"_s;
    QTest::newRow("zh_Hans_CN") << u"zh_Hans_CN"_s << u"eatIn"_s << u"堂食"_s;
    QTest::newRow("en_AU") << u"en_AU"_s << u"eatIn"_s << u"Eat In"_s;
    QTest::newRow("fr reads English") << u"fr"_s << u"eatIn"_s << u"Eat In"_s;
    QTest::newRow("empty code reads English") << QString() << u"eatIn"_s << u"Eat In"_s;
    // The code has to be parsed as a locale name; finding "zh" somewhere inside the string is not
    // enough to select Chinese.
    QTest::newRow("garbage code reads English") << u"../zh"_s << u"eatIn"_s << u"Eat In"_s;
}

// The object is built anew for each row, so the language is fixed at construction and no row can
// influence the next.
void TestAppLocalizations::lookup() {
    QFETCH(QString, language);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(AppLocalizations(language).getByKey(key), expected);
}

// Only the language part of the locale decides the result. Country and script are ignored, which
// is why zh_Hant_HK counts as supported although the table holds a single Chinese map.
void TestAppLocalizations::isSupported_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("supported");
    QTest::newRow("en") << u"en"_s << true;
    QTest::newRow("en_AU") << u"en_AU"_s << true;
    QTest::newRow("zh") << u"zh"_s << true;
    QTest::newRow("zh_TW") << u"zh_TW"_s << true;
    QTest::newRow("zh_Hant") << u"zh_Hant"_s << true;
    QTest::newRow("zh_Hant_HK") << u"zh_Hant_HK"_s << true;
    // Being unsupported does not stop a lookup: AppLocalizations built with "fr" still answers in
    // English. A caller that needs to know whether the language is really offered has to ask
    // isSupported.
    QTest::newRow("fr") << u"fr"_s << false;
    QTest::newRow("de_DE") << u"de_DE"_s << false;
    // The C locale is a language of its own in QLocale and is not treated as English.
    QTest::newRow("C") << u"C"_s << false;
}

void TestAppLocalizations::isSupported() {
    QFETCH(QString, locale);
    QFETCH(bool, supported);
    QCOMPARE(AppLocalizations::isSupported(QLocale(locale)), supported);
}

// Compares the key sets of the two maps, independent of their texts. A new key has to be added to
// both languages, or the exact differences at the end no longer hold.
void TestAppLocalizations::keyCounts() {
    // The table is held by const reference, so looking up a language below cannot insert an empty
    // entry for it.
    const auto &table = AppLocalizations::localizedValues();
    // Offering a third language means changing this set as well.
    QCOMPARE(QSet<QString>(table.keyBegin(), table.keyEnd()), QSet<QString>({u"en"_s, u"zh"_s}));
    const AppLocalizations::Texts &en = table[u"en"_s];
    const AppLocalizations::Texts &zh = table[u"zh"_s];
    // The original 320 keys of each language, plus the kiosk's own keys, which exist in both.
    QVERIFY(en.size() >= 320);
    // Equal sizes alone would not prove equal keys, since each side has two keys the other lacks.
    // The sets below name them.
    QCOMPARE(zh.size(), en.size());
    const QSet<QString> enKeys(en.keyBegin(), en.keyEnd());
    const QSet<QString> zhKeys(zh.keyBegin(), zh.keyEnd());
    // The union is the English keys plus the two that only Chinese has. With 320 keys on each
    // side, 318 would be shared and the union would hold 322.
    QCOMPARE((enKeys | zhKeys).size(), en.size() + 2);
    QCOMPARE(enKeys - zhKeys, QSet<QString>({u"PYNG"_s, u"dataSyncMode"_s}));
    QCOMPARE(zhKeys - enKeys, QSet<QString>({u"delivery"_s, u"DELIVERY"_s}));
}

// These rows pin Chinese texts that a maintainer might be tempted to tidy up, such as the one
// wording shared by four payment keys or the ASCII question mark in exitConfirm.
void TestAppLocalizations::chineseTexts_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("scanQrcode") << u"scanQrcode"_s << u"请使用微信或支付宝扫码完成支付"_s;
    QTest::newRow("HUEPAY") << u"HUEPAY"_s << u"扫码支付"_s;
    QTest::newRow("SUPERPAY") << u"SUPERPAY"_s << u"扫码支付"_s;
    QTest::newRow("CHINAPAY") << u"CHINAPAY"_s << u"扫码支付"_s;
    QTest::newRow("OMIPAY") << u"OMIPAY"_s << u"扫码支付"_s;
    QTest::newRow("checkEFTPOS") << u"checkEFTPOS"_s << u"请在刷卡机上确认结果后"_s;
    QTest::newRow("backToHomeAfter") << u"backToHomeAfter"_s << u"返回首页"_s;
    QTest::newRow("seconds") << u"seconds"_s << u"秒后"_s;
    QTest::newRow("network") << u"network"_s << u"无线"_s;
    QTest::newRow("usb") << u"usb"_s << u"有线"_s;
    QTest::newRow("exitConfirm") << u"exitConfirm"_s << u"确认退出Vornex吗?"_s;
}

// The quoted Chinese texts are exact; a few keys keep the English text; every other shared key is translated.
void TestAppLocalizations::chineseTexts() {
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(AppLocalizations(u"zh"_s).getByKey(key), expected);

    // This list is checked in both directions. An unlisted key whose Chinese text equals the
    // English one is reported, and so is a listed key once it has been translated. Translating one
    // of these texts therefore means removing its key here.
    static const QSet<QString> keptEnglish = {u"flatMode"_s,
                                              u"stepMode"_s,
                                              u"selectCategory"_s,
                                              u"selectProduct"_s,
                                              u"addToCartSuccess"_s,
                                              u"invalidPin"_s,
                                              u"pincode"_s,
                                              u"posSocketIp"_s,
                                              u"eftpos"_s,
                                              u"ANZPOS"_s,
                                              u"LINKLYCLOUD"_s,
                                              u"MPAY"_s,
                                              u"en"_s,
                                              u"zh"_s};
    const auto &table = AppLocalizations::localizedValues();
    const AppLocalizations::Texts &en = table[u"en"_s];
    const AppLocalizations::Texts &zh = table[u"zh"_s];
    // The keys are collected first and judged after the loop, so one run names every offending key
    // in the failure message instead of stopping at the first.
    QStringList wrong;
    for (auto it = zh.constBegin(); it != zh.constEnd(); ++it) {
        // Two kinds of key are left out: those without an English text to compare with, delivery
        // and DELIVERY, and congratulations, whose Chinese text is meant to be empty and would
        // fail the emptiness check. It is verified on its own after the loop.
        if (!en.contains(it.key()) || it.key() == u"congratulations"_s)
            continue;
        const bool same = it.value() == en.value(it.key());
        // For refresh, same is false and the key is not listed, so the two agree and it passes.
        // For invalidPin both are true and it passes too. Only a disagreement or an empty text
        // adds the key to the list.
        if (same != keptEnglish.contains(it.key()) || it.value().isEmpty())
            wrong << it.key();
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u", "_s)));
    // Presence is checked separately because value() also returns an empty string for a missing
    // key, which would let the next line pass after the entry was deleted.
    QVERIFY(zh.contains(u"congratulations"_s));
    QVERIFY(zh.value(u"congratulations"_s).isEmpty());
}

using Getter = QString (AppLocalizations::*)() const;
// Lets the member pointer be stored in a test data column and fetched again by QFETCH. The macro
// has to stand at global scope, after the alias and before the first use of the type as a column.
Q_DECLARE_METATYPE(Getter)

void TestAppLocalizations::typedGettersReadTheirKeys_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<Getter>("getter");
    // Pairs a key with the getter that should read it. The key doubles as the row name, so a
    // failure names the getter concerned.
    struct Row {
        const char *key;
        Getter getter;
    };
    // The name and the getter match in every row but the last, where networkMsg reads noNetwork. A
    // key has to exist in both languages to be listed, because the test looks for it in each map.
    static const Row rows[] = {
        {"accountNotSetup", &AppLocalizations::accountNotSetup},
        {"remove", &AppLocalizations::remove},
        {"note", &AppLocalizations::note},
        {"printZone", &AppLocalizations::printZone},
        {"quantity", &AppLocalizations::quantity},
        {"syncSuccess", &AppLocalizations::syncSuccess},
        {"syncingStoreData", &AppLocalizations::syncingStoreData},
        {"takeAway", &AppLocalizations::takeAway},
        {"advancedSetting", &AppLocalizations::advancedSetting},
        {"standaloneMode", &AppLocalizations::standaloneMode},
        {"suboptionMode", &AppLocalizations::suboptionMode},
        {"optionPhoto", &AppLocalizations::optionPhoto},
        {"productPhoto", &AppLocalizations::productPhoto},
        {"orderMode", &AppLocalizations::orderMode},
        {"clearTableAfterOrderPlaced", &AppLocalizations::clearTableAfterOrderPlaced},
        {"noMenus", &AppLocalizations::noMenus},
        {"selectMenu", &AppLocalizations::selectMenu},
        {"confirm", &AppLocalizations::confirm},
        {"cancel", &AppLocalizations::cancel},
        {"confirmRemoveItem", &AppLocalizations::confirmRemoveItem},
        {"logoutConfirm", &AppLocalizations::logoutConfirm},
        {"invalidPin", &AppLocalizations::invalidPin},
        {"surcharge", &AppLocalizations::surcharge},
        {"total", &AppLocalizations::total},
        {"save", &AppLocalizations::save},
        {"add", &AppLocalizations::add},
        {"checkOptions", &AppLocalizations::checkOptions},
        {"next", &AppLocalizations::next},
        {"prev", &AppLocalizations::prev},
        {"dialogWillBeClose", &AppLocalizations::dialogWillBeClose},
        {"enterPincode", &AppLocalizations::enterPincode},
        {"setPincode", &AppLocalizations::setPincode},
        {"updatedSuccessfully", &AppLocalizations::updatedSuccessfully},
        {"printNoZoneItems", &AppLocalizations::printNoZoneItems},
        {"editPrinter", &AppLocalizations::editPrinter},
        {"addPrinter", &AppLocalizations::addPrinter},
        {"eftposStatus", &AppLocalizations::eftposStatus},
        {"unpair", &AppLocalizations::unpair},
        {"pair", &AppLocalizations::pair},
        {"refresh", &AppLocalizations::refresh},
        {"eftposUnpairedMessage", &AppLocalizations::eftposUnpairedMessage},
        {"emptyCartConfirm", &AppLocalizations::emptyCartConfirm},
        {"serialNumber", &AppLocalizations::serialNumber},
        {"EFTPOSAddress", &AppLocalizations::EFTPOSAddress},
        {"setting", &AppLocalizations::setting},
        {"resetSuccess", &AppLocalizations::resetSuccess},
        {"history", &AppLocalizations::history},
        {"noOrdersFound", &AppLocalizations::noOrdersFound},
        {"allPaymentStatus", &AppLocalizations::allPaymentStatus},
        {"orderType", &AppLocalizations::orderType},
        {"allType", &AppLocalizations::allType},
        {"assignTableRequired", &AppLocalizations::assignTableRequired},
        {"closeDownMainMessage", &AppLocalizations::closeDownMainMessage},
        {"login", &AppLocalizations::login},
        {"password", &AppLocalizations::password},
        {"mobile", &AppLocalizations::mobile},
        {"enterPassword", &AppLocalizations::enterPassword},
        {"enterMobileName", &AppLocalizations::enterMobileName},
        {"viewCart", &AppLocalizations::viewCart},
        {"noProductsAvailable", &AppLocalizations::noProductsAvailable},
        {"callRequestSent", &AppLocalizations::callRequestSent},
        {"callRequestAlready", &AppLocalizations::callRequestAlready},
        {"backToHome", &AppLocalizations::backToHome},
        {"noPrinter", &AppLocalizations::noPrinter},
        {"inUse", &AppLocalizations::inUse},
        {"manualConnectPrinter", &AppLocalizations::manualConnectPrinter},
        {"selectTable", &AppLocalizations::selectTable},
        {"overMaxLimit", &AppLocalizations::overMaxLimit},
        {"overMinLimit", &AppLocalizations::overMinLimit},
        {"itemNA", &AppLocalizations::itemNA},
        {"continueOrder", &AppLocalizations::continueOrder},
        {"seconds", &AppLocalizations::seconds},
        {"backToHomeAfter", &AppLocalizations::backToHomeAfter},
        {"setMenuView", &AppLocalizations::setMenuView},
        {"items", &AppLocalizations::items},
        {"deliveryDetail", &AppLocalizations::deliveryDetail},
        {"pickupDetail", &AppLocalizations::pickupDetail},
        {"off", &AppLocalizations::off},
        {"on", &AppLocalizations::on},
        {"PAIRED_DISCONNECTED", &AppLocalizations::PAIRED_DISCONNECTED},
        {"reset", &AppLocalizations::reset},
        {"transactionFailed", &AppLocalizations::transactionFailed},
        {"transactionSuccess", &AppLocalizations::transactionSuccess},
        {"waitingCardPay", &AppLocalizations::waitingCardPay},
        {"setThemeColor", &AppLocalizations::setThemeColor},
        {"exitApp", &AppLocalizations::exitApp},
        {"closeDown", &AppLocalizations::closeDown},
        {"reOpen", &AppLocalizations::reOpen},
        {"pincode", &AppLocalizations::pincode},
        {"themeColor", &AppLocalizations::themeColor},
        {"setMenu", &AppLocalizations::setMenu},
        {"menuView", &AppLocalizations::menuView},
        {"setTable", &AppLocalizations::setTable},
        {"refreshStoreData", &AppLocalizations::refreshStoreData},
        {"reOpenSuccessful", &AppLocalizations::reOpenSuccessful},
        {"closeDownSuccessful", &AppLocalizations::closeDownSuccessful},
        {"language", &AppLocalizations::language},
        {"noNetwork", &AppLocalizations::networkMsg},
    };
    // Keeps a row from vanishing unnoticed. When a getter is added or removed, this number has to
    // change along with the list.
    QCOMPARE(std::size(rows), std::size_t(98));
    for (const Row &row : rows)
        QTest::newRow(row.key) << QString::fromLatin1(row.key) << row.getter;
}

// Each getter reads its own key (networkMsg reads noNetwork) in both languages.
void TestAppLocalizations::typedGettersReadTheirKeys() {
    // The getter is compared with a lookup by key instead of a literal text, so rewording an entry
    // does not touch this test, while a getter wired to another key with a different text fails.
    QFETCH(QString, key);
    QFETCH(Getter, getter);
    for (const QString &language : {u"en"_s, u"zh"_s}) {
        const AppLocalizations texts(language);
        // Without this check a misspelt key could pass: if the getter used the same wrong
        // spelling, both sides would fall back to the key and compare equal.
        QVERIFY(AppLocalizations::localizedValues()[language].contains(key));
        // The parentheses around texts.*getter are required, because the call operator binds more
        // tightly than the member pointer operator.
        QCOMPARE((texts.*getter)(), texts.getByKey(key));
    }
}

QTEST_GUILESS_MAIN(TestAppLocalizations)
#include "tst_applocalizations.moc"
