/*
 * Drives the application's screens through a ScreenHarness, with Qt Test running a test once for
 * each row of its data slot. Two of the tests take their rows from ScreenTable, so a new dialog,
 * or a new route without an argument, is covered with no edit here. The control test has
 * handwritten rows instead: a start, the taps, and the item and text to expect. Each run builds
 * its own harness and must start it before reaching for a screen, so rows share no harness state.
 * The order is then to reach the screen, act, wait for the result, and run the clean check last.
 */
#include "FakeBackend.h"
#include "ScreenHarness.h"
#include "states/AppRoot.h"
#include "states/AppState.h"
#include "states/CartState.h"
#include "states/ScreenTable.h"
#include "utils/Preferences.h"
#include "utils/ui/Navigator.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using testsupport::ScreenHarness;

// Every route and dialog of the tables loads without a QML warning on a loaded store, and its main
// control answers a press.
class TestEveryScreen : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs slots by name: a slot ending in _data fills the table for the slot without the
    // ending, so the two must be renamed together.
    void everyRoute_data();
    void everyRoute();
    void everyDialog_data();
    void everyDialog();
    void mainControls_data();
    void mainControls();
    void storeRefreshShowsItsStatus();
};

void TestEveryScreen::everyRoute_data() {
    QTest::addColumn<QString>("route");
    for (const RouteEntry &route : ScreenTable::routes()) {
        // A valid argumentType marks a route that needs an argument. A row carries only the
        // route's name, so such routes are left out.
        if (!route.argumentType.isValid())
            QTest::newRow(route.name) << QString::fromLatin1(route.name);
    }
}

void TestEveryScreen::everyRoute() {
    QFETCH(QString, route);
    ScreenHarness h;
    QVERIFY(h.start());
    // On failure the collected QML warnings become the message, which usually tells more than the
    // bare false.
    QVERIFY2(h.showRoute(route), qPrintable(h.warnings().join(QLatin1Char('\n'))));
    if (route == QLatin1String("/home")) {
        // The idle screen as customers see it: the store loaded, the first advertisement drawn.
        QVERIFY(h.waitForItem(QStringLiteral("home.eatIn")));
        // The item is looked up again on each poll because it may not exist yet, and the null test
        // must come before the property is read.
        QVERIFY(h.waitUntil([&] {
            const QQuickItem *picture = h.item(QStringLiteral("ads.picture:0"));
            return picture && picture->property("status").toInt() == 1; // Image.Ready
        }));
    }
    // Taken after the home wait, so the picture of the idle screen includes its advertisement.
    h.shot(route);
    SCREEN_VERIFY_CLEAN(h);
}

void TestEveryScreen::everyDialog_data() {
    QTest::addColumn<QString>("dialog");
    for (const DialogEntry &dialog : ScreenTable::dialogs())
        QTest::newRow(dialog.name) << QString::fromLatin1(dialog.name);
}

void TestEveryScreen::everyDialog() {
    QFETCH(QString, dialog);
    ScreenHarness h;
    QVERIFY(h.start());
    // Over the loaded idle screen, as staff and customers meet them.
    QVERIFY(h.waitForItem(QStringLiteral("home.eatIn")));
    // A result of 0 means the dialog did not open.
    QVERIFY2(h.openDialog(dialog) != 0, qPrintable(h.warnings().join(QLatin1Char('\n'))));
    h.shot(dialog);
    SCREEN_VERIFY_CLEAN(h);
}

// Each row starts from a route ("/x") or a dialog, taps the controls in order and waits for what
// they must bring: an item ("!name": until it is gone), and with `text`, that item's text.
void TestEveryScreen::mainControls_data() {
    // Rows stream their values in the order of these columns, and mainControls fetches them by
    // these names and types.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("taps");
    QTest::addColumn<QString>("expect");
    QTest::addColumn<QString>("text");
    // Marks a row whose text is not compared.
    const QString none;
    QTest::newRow("home eat in") << "/home" << QStringList{"home.eatIn"} << "/menu" << none;
    QTest::newRow("home take away") << "/home" << QStringList{"home.takeAway"} << "/menu" << none;
    QTest::newRow("home language menu")
        << "/home" << QStringList{"home.language"} << "home.language:zh" << none;
    QTest::newRow("home language chosen")
        << "/home" << QStringList{"home.language", "home.language:zh"} << "!home.languageMenu" << none;
    // One key is pressed, yet the field must read "+61 4": the prefix is part of the shown value.
    QTest::newRow("login mobile field")
        << "/login" << QStringList{"login.mobile", "keyboard.key:4"} << "login.mobile.value"
        << "+61 4";
    // Two typed letters must appear as two bullets (U+2022), not as "ab".
    QTest::newRow("login password field")
        << "/login" << QStringList{"login.password", "keyboard.key:a", "keyboard.key:b"}
        << "login.password.value" << QString(2, QChar(0x2022));
    QTest::newRow("login empty submit") << "/login" << QStringList{"login.submit"} << "toastText"
                                        << "Oops! can not submit.";
    QTest::newRow("setting back") << "/setting" << QStringList{"setting.back"} << "/home" << none;
    QTest::newRow("setting logout asks")
        << "/setting" << QStringList{"setting.logout"} << "dialog:MessageDialog" << none;
    QTest::newRow("setting logout cancelled")
        << "/setting" << QStringList{"setting.logout", "message.cancel"} << "!dialog:MessageDialog" << none;
    QTest::newRow("setting close-down tap") << "/setting" << QStringList{"setting.closeDown"} << "toastText"
                                            << "Press and hold to change setting";
    const QList<std::pair<const char *, const char *>> entries = {
        {"setTable", "dialog:AssignTableDialog"},
        {"menuView", "dialog:MenuViewDialog"},
        {"setMenu", "dialog:AssignMenuDialog"},
        {"history", "/history"},
        {"themeColor", "dialog:ThemeDialog"},
        {"pincode", "dialog:PincodeDialog"},
        {"advancedSetting", "dialog:AdvancedSettingDialog"},
        {"printing", "/printing"},
        {"eftpos", "/eftposSetting"},
        {"connectionStatus", "dialog:ConnectionStatusDialog"},
    };
    // Each pair gives one row. For example, "setTable" taps setting.entry.setTable and expects
    // dialog:AssignTableDialog. addRow formats the name, so a failure tells which entry it was.
    for (const auto &[entry, opens] : entries)
        QTest::addRow("setting entry %s", entry)
            << "/setting" << QStringList{QStringLiteral("setting.entry.") + QLatin1String(entry)}
            << QString::fromLatin1(opens) << none;
    // After 1, 2, delete and 7 the digits held are 1 and 7, and the box with index 1 must show a
    // star instead of its digit.
    QTest::newRow("pin keys") << "PincodeDialog"
                              << QStringList{"pin.key:1", "pin.key:2", "pin.delete", "pin.key:7"}
                              << "pin.box:1"
                              << "*";
    QTest::newRow("pin close") << "PincodeDialog" << QStringList{"pin.close"} << "!dialog:PincodeDialog"
                               << none;
    // Shift and a give "A", the second shift goes back to lower case, then space and b make "A b".
    // The return key must leave that text as it is.
    QTest::newRow("keyboard keys") << "TextEditingDialog"
                                   << QStringList{"keyboard.shift",     "keyboard.key:a", "keyboard.shift",
                                                  "keyboard.key:space", "keyboard.key:b", "keyboard.return"}
                                   << "textEditing.text"
                                   << "A b";
    QTest::newRow("keyboard closes") << "TextEditingDialog" << QStringList{"textEditing.close"}
                                     << "!dialog:TextEditingDialog" << none;
    // The local connection is chosen before the address is touched. The keys then build "1.9",
    // delete leaves "1.", and 2 makes "1.2".
    QTest::newRow("number pad") << "AdvancedSettingDialog"
                                << QStringList{"advancedSetting.connection:local",
                                               "advancedSetting.address",
                                               "pad.key:1",
                                               "pad.point",
                                               "pad.key:9",
                                               "pad.delete",
                                               "pad.key:2"}
                                << "advancedSetting.addressText"
                                << "1.2";
    QTest::newRow("advanced ok") << "AdvancedSettingDialog" << QStringList{"advancedSetting.ok"}
                                 << "!dialog:AdvancedSettingDialog" << none;
    QTest::newRow("table tile") << "AssignTableDialog" << QStringList{"assignTable.tile:T5"}
                                << "!dialog:AssignTableDialog" << none;
    QTest::newRow("theme colour") << "ThemeDialog" << QStringList{"theme.color:1"} << "!dialog:ThemeDialog"
                                  << none;
    QTest::newRow("menu view") << "MenuViewDialog" << QStringList{"menuView.list"} << "!dialog:MenuViewDialog"
                               << none;
    QTest::newRow("connection ok") << "ConnectionStatusDialog" << QStringList{"connectionStatus.ok"}
                                   << "!dialog:ConnectionStatusDialog" << none;
    QTest::newRow("timeout continue") << "OrderingTimeoutDialog" << QStringList{"timeout.continue"}
                                      << "!dialog:OrderingTimeoutDialog" << none;
}

void TestEveryScreen::mainControls() {
    QFETCH(QString, start);
    QFETCH(QStringList, taps);
    QFETCH(QString, expect);
    QFETCH(QString, text);
    ScreenHarness::Options options;
    // The expected toasts are English literals, so the language is fixed.
    options.language = QStringLiteral("en");
    ScreenHarness h(options);
    QVERIFY(h.start());
    QVERIFY(h.waitForItem(QStringLiteral("home.eatIn")));
    // The leading slash is what tells a route from a dialog, so a dialog name must not begin with
    // one.
    if (start.startsWith(QLatin1Char('/'))) {
        if (start != QLatin1String("/home")) {
            // Pushed above home, so a back action has somewhere to go.
            h.root().navigator()->pushNamed(start);
            QVERIFY(h.waitForItem(start));
        }
    } else {
        QVERIFY(h.openDialog(start) != 0);
    }
    for (const QString &control : taps) {
        // A frame first: positioners lay out on polish, and a finger aims at what is drawn.
        (void)h.window()->grabWindow();
        // The control's name is the failure message, since one row may tap several.
        QVERIFY2(h.tap(control), qPrintable(control));
    }
    // mid(1) drops the mark: "!dialog:PincodeDialog" waits until "dialog:PincodeDialog" is gone.
    if (expect.startsWith(QLatin1Char('!')))
        QVERIFY2(h.waitGone(expect.mid(1)), qPrintable(expect));
    else
        QVERIFY2(h.waitForItem(expect), qPrintable(expect));
    // Polled because the item can be there before its text has caught up. The full value of expect
    // is used as the item's name, so a row with a text must not use the "!" form.
    if (!text.isEmpty())
        QVERIFY(h.waitUntil([&] { return h.textOf(expect) == text; }));
    // What the taps must have changed in the application.
    const QByteArray tag = QTest::currentDataTag();
    // These checks are chosen by row name. A row renamed in mainControls_data but not here would
    // still pass, without its check.
    if (tag == "home take away")
        QCOMPARE(h.root().cartState()->orderType(), OrderEnums::OrderType::TAKEAWAY);
    if (tag == "home eat in")
        QCOMPARE(h.root().cartState()->orderType(), OrderEnums::OrderType::DINEIN);
    if (tag == "home language chosen")
        QCOMPARE(h.root().appState()->localeCode(), QStringLiteral("zh"));
    if (tag == "table tile")
        QCOMPARE(h.root().appState()->tableCode(), QStringLiteral("T5"));
    if (tag == "theme colour")
        QCOMPARE(h.root().appState()->setting().themeColor, 0xFF212121u);
    if (tag == "menu view")
        QCOMPARE(h.root().appState()->menuView(), SettingEnums::MenuView::LIST);
    // The dialog closes on cancel, but that alone would not show that the logout was dropped; the
    // stored store id does.
    if (tag == "setting logout cancelled")
        QVERIFY(h.preferences().getString(QStringLiteral("storeId")).has_value());
    SCREEN_VERIFY_CLEAN(h);
}

// The settings page's store refresh: the overlay with its status line while it runs, then the toast.
void TestEveryScreen::storeRefreshShowsItsStatus() {
    ScreenHarness::Options options;
    options.language = QStringLiteral("en");
    ScreenHarness h(options);
    QVERIFY(h.start());
    QVERIFY(h.waitForItem(QStringLiteral("home.eatIn")));
    h.root().navigator()->pushNamed(QStringLiteral("/setting"));
    QVERIFY(h.waitForItem(QStringLiteral("/setting")));
    // Queued before the tap so that the refresh meets it. The delay of 400 keeps the refresh
    // running while the overlay is found, read and photographed.
    h.backend().enqueue("GET", QStringLiteral("/store/s1/table"),
                        FakeReply::late(FakeReply::records({}), 400));
    (void)h.window()->grabWindow();
    QVERIFY(h.tap(QStringLiteral("setting.entry.refreshStoreData")));
    QVERIFY(h.waitForItem(QStringLiteral("loadingStatus")));
    QCOMPARE(h.textOf(QStringLiteral("loadingStatus")), QStringLiteral("Syncing Store Data..."));
    h.shot(QStringLiteral("setting_syncing"));
    // The reply is still pending here, so the toast is polled for and not compared at once.
    QVERIFY(h.waitUntil(
        [&] { return h.textOf(QStringLiteral("toastText")) == QLatin1String("Successful Sync"); }));
    QVERIFY(h.waitGone(QStringLiteral("loadingOverlay")));
    // The refresh must leave the user on the settings page.
    QCOMPARE(h.root().navigator()->currentRoute(), QStringLiteral("/setting"));
    SCREEN_VERIFY_CLEAN(h);
}

// Supplies main(). The .moc file is included below because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_MAIN(TestEveryScreen)
#include "tst_everyscreen.moc"
