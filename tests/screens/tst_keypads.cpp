/*
 * Drives the state objects by calling their handlers directly, and two dialogs by tapping named
 * items in a window. The key tests mostly share one shape: a table row gives a starting state, a
 * string in which each character is one key press, and the expected result, and the test body
 * replays the string and compares signals and properties. PIN tests go through PinRig, where the
 * guard's clock is a number the test moves by hand. The repeat and countdown tests run on real
 * timers with shortened intervals.
 */
#include "FakeBackend.h"
#include "ScreenHarness.h"
#include "TaskRunner.h"
#include "components/keypad/NumberInputState.h"
#include "components/keypad/StringNumberPadState.h"
#include "components/keypad/VirtualKeyboardState.h"
#include "components/pin/PinPadState.h"
#include "components/staff/ConnectionStatusState.h"
#include "components/staff/StaffChoicesState.h"
#include "routes/setting/SettingPageState.h"
#include "states/AppRoot.h"
#include "states/AppState.h"
#include "states/PinAttemptGuard.h"
#include "utils/Preferences.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using testsupport::ScreenHarness;

// The pads, the keyboard, the PIN pad and the staff choices: key tables on the state classes, and
// the components on the real window.
class TestKeypads : public QObject {
    Q_OBJECT
private slots:
    // QtTest pairs these by name: dash3_data fills the table, then dash3 runs once per row.
    // Renaming one without the other leaves the test without its rows.
    void dash3_data();
    void dash3();
    void stringPad_data();
    void stringPad();
    void numberInput_data();
    void numberInput();
    void keyboard_data();
    void keyboard();
    void heldBackspaceRepeats();
    void pinKeys_data();
    void pinKeys();
    void pinWaitsAfterFiveWrong();
    void pinCountdownCloses();
    void settingsChip_data();
    void settingsChip();
    void tablesSortStably();
    void themeChoice();
    void cloudCheck_data();
    void cloudCheck();
    void pinDialogOnScreen();
    void keyboardDialogOnScreen();
};

void TestKeypads::dash3_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("nine digits") << "123456789"
                                 << "123-456-789";
    QTest::newRow("four digits") << "1234"
                                 << "123-4";
    QTest::newRow("two digits") << "12"
                                << "12";
    QTest::newRow("dashes already there") << "123-456"
                                          << "123-456";
    // Dashes follow the digit count, not their old places: 1234567 in groups of three becomes
    // 123-456-7.
    QTest::newRow("dashes moved") << "123-4567"
                                  << "123-456-7";
    QTest::newRow("empty") << ""
                           << "";
}

void TestKeypads::dash3() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(StringNumberPadState::toDash3Format(text), shown);
}

// Keys: digits, "." point, "<" backspace.
void TestKeypads::stringPad_data() {
    QTest::addColumn<QString>("initial");
    QTest::addColumn<bool>("dash3");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("reported");
    QTest::addColumn<QString>("shown");
    QTest::newRow("address gets a digit") << "192.168.1.1" << false << "0"
                                          << "192.168.1.10"
                                          << "192.168.1.10";
    // The text already has 15 characters, the most the pad keeps, so the 6 is dropped. The key
    // still produces a report, with the unchanged text.
    QTest::newRow("sixteenth character cut") << "123456789012345" << false << "6"
                                             << "123456789012345"
                                             << "123456789012345";
    QTest::newRow("backspace on empty") << "" << false << "<"
                                        << ""
                                        << "";
    QTest::newRow("points unlimited") << "" << false << "1..2"
                                      << "1..2"
                                      << "1..2";
    QTest::newRow("serial typed") << "" << true << "1234567"
                                  << "1234567"
                                  << "123-456-7";
    // The reported text and the shown text differ. The 7 is appended to the raw text, giving
    // 123-4567 with the old dash in place, and only the display is regrouped to 123-456-7.
    QTest::newRow("serial with dashes kept") << "123-456" << true << "7"
                                             << "123-4567"
                                             << "123-456-7";
}

void TestKeypads::stringPad() {
    QFETCH(QString, initial);
    QFETCH(bool, dash3);
    QFETCH(QString, keys);
    QFETCH(QString, reported);
    QFETCH(QString, shown);
    StringNumberPadState pad;
    pad.setInitialText(initial);
    // setProperty looks the name up at run time. A name the class does not declare becomes a
    // dynamic property without stopping the test, so a renamed property shows up only in the rows
    // that depend on it.
    pad.setProperty("useDash3Format", dash3);
    QSignalSpy edited(&pad, &StringNumberPadState::edited);
    for (const QChar k : keys) {
        if (k == u'.')
            pad.handlePointButton();
        else if (k == u'<')
            pad.handleDeleteButton();
        else
            pad.handleNumberButton(k.digitValue());
    }
    // One report per key, even for a key that changes nothing, such as backspace on an empty text.
    // Every row presses at least one key, so last() below has an entry to read.
    QCOMPARE(edited.size(), keys.size());
    QCOMPARE(edited.last().first().toString(), reported);
    QCOMPARE(pad.displayText(), shown);
}

void TestKeypads::numberInput_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("max");
    QTest::addColumn<bool>("isFull");
    QTest::addColumn<bool>("plus");
    QTest::addColumn<int>("requested"); // -1: refused
    QTest::addColumn<QString>("toast");
    QTest::newRow("minus at 0") << 0 << 3 << false << false << -1 << "Over min value limit (0)";
    QTest::newRow("minus") << 2 << 3 << false << false << 1 << "";
    QTest::newRow("plus at max") << 3 << 3 << false << true << -1 << "Over max value limit (3)";
    QTest::newRow("plus below max") << 2 << 3 << false << true << 3 << "";
    // A max of 0 means no upper limit, so 40 may go to 41.
    QTest::newRow("no max") << 40 << 0 << false << true << 41 << "";
    // isFull refuses the plus by itself, whatever max is. The message still quotes max, which is
    // why it names 0 here.
    QTest::newRow("full without max") << 1 << 0 << true << true << -1 << "Over max value limit (0)";
}

void TestKeypads::numberInput() {
    QFETCH(int, value);
    QFETCH(int, max);
    QFETCH(bool, isFull);
    QFETCH(bool, plus);
    QFETCH(int, requested);
    QFETCH(QString, toast);
    NumberInputState input;
    input.setProperty("value", value);
    input.setProperty("max", max);
    input.setProperty("isFull", isFull);
    QSignalSpy asked(&input, &NumberInputState::requested);
    QSignalSpy refused(&input, &NumberInputState::refused);
    plus ? input._handlePlus() : input._handleMinus();
    // value(0) gives an empty default when no signal came, where first() would assert or read out
    // of range. A missing signal then fails the comparison, since every refused row expects a
    // message and every accepted row a number above 0.
    if (requested < 0) {
        QCOMPARE(asked.size(), 0);
        QCOMPARE(refused.value(0).value(0).toString(), toast);
    } else {
        QCOMPARE(refused.size(), 0);
        QCOMPARE(asked.value(0).value(0).toInt(), requested);
    }
}

// Keys: letters, "^" shift, "<" backspace, "_" space, "|" return. Reports: one line per report.
void TestKeypads::keyboard_data() {
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("reports");
    // Two presses empty the text and the third reports nothing. This differs from the number pad,
    // where a backspace on empty text is reported.
    QTest::newRow("backspace to empty, then nothing") << "ab"
                                                      << "<<<" << QStringList{"a", ""};
    // Shift is a toggle that lasts over several letters: on before a and b, off again before c.
    // Each shift press also reports the current text unchanged, hence the leading empty report and
    // the second AB.
    QTest::newRow("shift stays on") << ""
                                    << "^ab^c" << QStringList{"", "A", "AB", "AB", "ABc"};
    QTest::newRow("return changes nothing") << "x"
                                            << "|" << QStringList{"x"};
    QTest::newRow("space appends a blank") << "a"
                                           << "_b" << QStringList{"a ", "a b"};
}

// Each letter key hands over both its plain and its upper-case form, and the keyboard picks one by
// its own shift state. The reports are compared as a whole list, so an extra, missing or misplaced
// one fails the row.
void TestKeypads::keyboard() {
    QFETCH(QString, initial);
    QFETCH(QString, keys);
    QFETCH(QStringList, reports);
    VirtualKeyboardState kb;
    kb.setInitialText(initial);
    QSignalSpy edited(&kb, &VirtualKeyboardState::edited);
    using A = VirtualKeyboardState::Action;
    for (const QChar k : keys) {
        if (k == u'^')
            kb.pressAction(A::Shift);
        else if (k == u'<')
            kb.pressAction(A::Backspace);
        else if (k == u'_')
            kb.pressAction(A::Space);
        else if (k == u'|')
            kb.pressAction(A::Return);
        else
            kb.pressCharacter(QString(k), QString(k).toUpper());
    }
    QStringList got;
    for (const auto &args : edited)
        got << args.first().toString();
    QCOMPARE(got, reports);
}

void TestKeypads::heldBackspaceRepeats() {
    VirtualKeyboardState kb;
    kb.setInitialText(QStringLiteral("0123456789"));
    kb.setRepeatIntervalMs(10); // 250 ms on the kiosk, scaled down
    QSignalSpy edited(&kb, &VirtualKeyboardState::edited);
    // One hold has to delete all ten characters by repeating. QTRY_COMPARE runs the event loop
    // while it waits, which is what lets the repeat timer fire.
    kb.holdBackspace(true);
    QTRY_COMPARE(kb.text(), QString());
    // Stays held for about five more intervals, so that a repeat that went on reporting on empty
    // text would push the count past ten.
    QTest::qWait(50);
    kb.holdBackspace(false);
    QCOMPARE(edited.size(), 10); // nothing more once empty
}

namespace {
// One PIN pad wired to its own settings, app state and guard. Member order matters: app is built
// from prefs, and pad comes last so that it is destroyed before the app and guard it points to.
// The guard's clock captures this, so a copied or moved rig would go on reading the old object's
// time.
struct PinRig {
    Preferences prefs;
    AppState app{prefs, Setting{}, QStringLiteral("en"), true};
    // Time in milliseconds as the guard sees it. Tests add to it to get past a wait without really
    // waiting.
    qint64 now = 1000;
    PinAttemptGuard guard{[this] {
        return now;
    }};
    PinPadState pad;
    explicit PinRig(bool setMode, const QString &stored = {}) {
        // An empty PIN means none is stored, so setPincode is skipped rather than called with an
        // empty text.
        if (!stored.isEmpty())
            app.setPincode(stored);
        pad.setProperty("setMode", setMode);
        pad.setProperty("appState", QVariant::fromValue(&app));
        pad.setProperty("guard", QVariant::fromValue(&guard));
    }
    // Digits, "<" delete, "k" OK.
    void press(const QString &keys) {
        for (const QChar k : keys) {
            if (k == u'<')
                pad.handleDeleteButton();
            else if (k == u'k')
                pad.handleOKButton();
            else
                pad.handleNumberButton(k.digitValue());
        }
    }
};
} // namespace

void TestKeypads::pinKeys_data() {
    QTest::addColumn<bool>("setMode");
    QTest::addColumn<QString>("stored"); // "" none; "legacy:1234" a plain stored PIN
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("wrong");
    QTest::addColumn<int>("successes");
    QTest::newRow("fifth digit ignored") << false << "1234"
                                         << "12345"
                                         << "1234" << QStringList{"*", "*", "*", "*"} << false << 0;
    QTest::newRow("right pin") << false << "1234"
                               << "1234k"
                               << "1234" << QStringList{"*", "*", "*", "*"} << false << 1;
    // A wrong OK empties the entry. If 1111 stayed, the pad would be full and the next four digits
    // would be ignored as in the first row. After the right PIN the digits stay, and the wrong
    // mark is gone.
    QTest::newRow("wrong then right") << false << "1234"
                                      << "1111k1234k"
                                      << "1234" << QStringList{"*", "*", "*", "*"} << false << 1;
    // The entry is already empty after the wrong OK, so the delete has nothing to remove, and it
    // does not take the message away either.
    QTest::newRow("wrong shows message, delete keeps it") << false << "1234"
                                                          << "9999k<"
                                                          << "" << QStringList{"", "", "", ""} << true << 0;
    QTest::newRow("legacy plain pin accepted") << false << "legacy:4321"
                                               << "4321k"
                                               << "4321" << QStringList{"*", "*", "*", "*"} << false << 1;
    QTest::newRow("set mode shows digits") << true << ""
                                           << "12"
                                           << "12" << QStringList{"1", "2", "", ""} << false << 0;
    // Set mode accepts fewer than four digits: OK after 12 stores a two-digit PIN.
    QTest::newRow("set mode stores two digits") << true << ""
                                                << "12k"
                                                << "12" << QStringList{"1", "2", "", ""} << false << 1;
}

void TestKeypads::pinKeys() {
    QFETCH(bool, setMode);
    QFETCH(QString, stored);
    QFETCH(QString, keys);
    QFETCH(QString, digits);
    QFETCH(QStringList, boxes);
    QFETCH(bool, wrong);
    QFETCH(int, successes);
    // For a legacy row the rig starts without a PIN, because setPincode would not leave the plain
    // text these rows need.
    PinRig rig(setMode, stored.startsWith(u"legacy:") ? QString() : stored);
    if (stored.startsWith(u"legacy:")) {
        // Puts the plain PIN straight into the stored settings JSON; mid(7) drops the seven
        // characters of "legacy:". This has to come before legacyApp is built, since that loads
        // its setting from the same preferences.
        Setting legacy;
        legacy.pinCode = stored.mid(7);
        rig.prefs.setString(AppState::kSettingKey, QString::fromUtf8(legacy.toJson().toJson()));
    }
    // Built for every row, but the pad is pointed at it only for a legacy one. The other rows keep
    // the rig's own app.
    AppState legacyApp(rig.prefs, AppState::loadSetting(rig.prefs), QStringLiteral("en"), true);
    if (stored.startsWith(u"legacy:"))
        rig.pad.setProperty("appState", QVariant::fromValue(&legacyApp));
    QSignalSpy succeeded(&rig.pad, &PinPadState::succeeded);
    rig.press(keys);
    QCOMPARE(rig.pad.digits(), digits);
    QCOMPARE(rig.pad.boxes(), boxes);
    QCOMPARE(rig.pad.wrongPin(), wrong);
    QCOMPARE(succeeded.size(), successes);
    if (stored.startsWith(u"legacy:")) // rewritten digested
        QVERIFY(legacyApp.setting().pinCode != stored.mid(7));
    // The stored PIN must match exactly what was typed: 12 is accepted and 129 is not, so a check
    // that compared only the beginning would fail here.
    if (setMode && successes) {
        QVERIFY(rig.app.checkPincode(digits));
        QVERIFY(!rig.app.checkPincode(digits + u'9'));
    }
}

void TestKeypads::pinWaitsAfterFiveWrong() {
    PinRig rig(false, QStringLiteral("1234"));
    QSignalSpy succeeded(&rig.pad, &PinPadState::succeeded);
    for (int i = 0; i < 5; ++i)
        rig.press(QStringLiteral("0000k"));
    // A try made during a wait is not counted, so reaching 5 also shows that the first four wrong
    // tries started no wait.
    QCOMPARE(rig.guard.wrongInARow(), 5);
    QCOMPARE(rig.pad.waitSeconds(), 2);
    // A try during the wait is not taken, even the right PIN.
    rig.press(QStringLiteral("1234k"));
    QCOMPARE(succeeded.size(), 0);
    QCOMPARE(rig.pad.digits(), QStringLiteral("1234"));
    // Moves the clock by exactly the two-second wait; a try at that very moment is taken again.
    // The refused 1234 is still in the pad, so the next line deletes four digits before typing.
    rig.now += 2000;
    rig.press(QStringLiteral("<<<<0000k")); // sixth wrong: 4 s
    QCOMPARE(rig.pad.waitSeconds(), 4);
    // The sixth try gave 4 s, so these give 8, 16 and 32, then 60 in place of 64, and 60 from
    // there on. Moving the clock by 60 s each time clears even the longest wait, so that each try
    // is counted.
    for (int i = 0; i < 10; ++i) { // the wait doubles up to 60 s and stays there
        rig.now += 60000;
        rig.press(QStringLiteral("0000k"));
    }
    QCOMPARE(rig.pad.waitSeconds(), 60);
    rig.now += 60000;
    rig.press(QStringLiteral("1234k"));
    QCOMPARE(succeeded.size(), 1);
    // A right PIN clears both the count and the wait, so the next wrong tries start from zero.
    QCOMPARE(rig.guard.wrongInARow(), 0);
    QCOMPARE(rig.guard.remainingMs(), 0);
}

void TestKeypads::pinCountdownCloses() {
    PinRig rig(false, QStringLiteral("1234"));
    // A short tick lets the whole countdown run out within the five seconds QTRY_COMPARE allows by
    // default.
    rig.pad.setTickMs(5);
    QSignalSpy expired(&rig.pad, &PinPadState::expired);
    rig.pad.start();
    QTRY_COMPARE(expired.size(), 1);
    QCOMPARE(rig.pad.secondsLeft(), 0);
    // About six more ticks. A timer still running would move the count away from 0 or fire again.
    QTest::qWait(30);
    QCOMPARE(rig.pad.secondsLeft(), 0); // the timer stopped
    PinRig set(true);
    set.pad.start();
    QTest::qWait(30);
    QCOMPARE(set.pad.secondsLeft(), PinPadState::kSeconds); // set mode has no time limit
}

void TestKeypads::settingsChip_data() {
    QTest::addColumn<bool>("localMode");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<SettingPageState::ConnectionStatus>("status");
    using S = SettingPageState::ConnectionStatus;
    QTest::newRow("cloud, never checked") << false << false << S::CloudConnected;
    // The station link counts only in local mode. In cloud mode both values of connected give
    // CloudConnected, so the chip does not turn Offline there.
    QTest::newRow("cloud ignores the station") << false << true << S::CloudConnected;
    QTest::newRow("local and linked") << true << true << S::LocalConnected;
    QTest::newRow("local, station unreachable") << true << false << S::Offline;
}

void TestKeypads::settingsChip() {
    QFETCH(bool, localMode);
    QFETCH(bool, connected);
    QFETCH(SettingPageState::ConnectionStatus, status);
    QCOMPARE(SettingPageState::_resolveStatus(localMode, connected), status);
}

// a and a2 share sort order 1 and arrive in that sequence, with b between them. Tables with equal
// order must keep their order of arrival, so a stays ahead of a2.
void TestKeypads::tablesSortStably() {
    auto table = [](const char *code, int order) {
        StoreTable t;
        t.id = QString::fromLatin1(code);
        t.code = QString::fromLatin1(code);
        t.sortOrder = order;
        return t;
    };
    const QList<StoreTable> sorted =
        StaffChoicesState::sortedTables({table("c", 3), table("a", 1), table("b", 2), table("a2", 1)});
    QStringList codes;
    for (const auto &t : sorted)
        codes << t.code;
    QCOMPARE(codes, (QStringList{"a", "a2", "b", "c"}));
}

void TestKeypads::themeChoice() {
    Preferences prefs;
    AppState app(prefs, Setting{}, QStringLiteral("en"), true);
    StaffChoicesState choices;
    choices.setAppState(&app);
    // Collects the index of every colour marked as current, not just the first, so a double mark
    // fails the comparisons as much as a missing one.
    auto checked = [&] {
        QList<int> on;
        const QVariantList colours = choices.themeColors();
        for (int i = 0; i < colours.size(); ++i)
            if (colours[i].toMap().value(QStringLiteral("current")).toBool())
                on << i;
        return on;
    };
    QCOMPARE(checked(), QList<int>{0}); // the default colour
    choices.chooseThemeColor(1);
    QCOMPARE(app.setting().themeColor, 0xFF212121u);
    QCOMPARE(checked(), QList<int>{1});
    // A colour from outside the offered list is legal in the settings. No entry is then marked,
    // instead of falling back to the default.
    app.setThemeColor(quint32(0xFF123456));
    QCOMPARE(checked(), QList<int>{}); // not one of the five
    choices.chooseMenuView(true);
    QCOMPARE(app.menuView(), SettingEnums::MenuView::LIST);
}

void TestKeypads::cloudCheck_data() {
    QTest::addColumn<QString>("peer");
    QTest::addColumn<ConnectionStatusState::CheckState>("cloud");
    using C = ConnectionStatusState::CheckState;
    // What counts is that the server answers, not what it says, so an error status still means
    // Connected. This row registers no reply for the path.
    QTest::newRow("404 is an answer") << "404" << C::Connected;
    QTest::newRow("500 is an answer") << "500" << C::Connected;
    QTest::newRow("no answer in time") << "hang" << C::Offline;
    QTest::newRow("refused") << "refused" << C::Offline;
}

void TestKeypads::cloudCheck() {
    QFETCH(QString, peer);
    QFETCH(ConnectionStatusState::CheckState, cloud);
    FakeBackend fake;
    QVERIFY(fake.start());
    QString base = fake.baseUrl() + QStringLiteral("/");
    if (peer == QLatin1String("500"))
        fake.on("GET", QStringLiteral("/"), FakeReply::text(500, "down"));
    else if (peer == QLatin1String("hang"))
        fake.on("GET", QStringLiteral("/"), FakeReply::silence());
    else if (peer == QLatin1String("refused")) {
        // Listening first makes the system hand out a free port, and closing it leaves a port with
        // no listener, so the connection is refused at once instead of running into the time
        // limit.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        base = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
        closed.close();
    }
    Preferences prefs;
    AppState app(prefs, Setting{}, QStringLiteral("en"), true);
    ConnectionStatusState checks;
    // The 200 ms limit keeps the silent peer's row short.
    checks.setPeers(&app, nullptr, base, std::chrono::milliseconds(200));
    // The states are read between this call and runTask, before the request has been given the
    // chance to finish. After runTask the Checking state would already be replaced by the result.
    auto running = checks._runChecks();
    QCOMPARE(checks.cloud(), ConnectionStatusState::CheckState::Checking);
    // Local mode off: the station row is offline at once, without asking anything.
    QCOMPARE(checks.local(), ConnectionStatusState::CheckState::Offline);
    runTask(std::move(running));
    QCOMPARE(checks.cloud(), cloud);
}

void TestKeypads::pinDialogOnScreen() {
    ScreenHarness h;
    QVERIFY(h.start());
    h.root().appState()->setPincode(QStringLiteral("2580"));
    QVERIFY(h.waitForItem(QStringLiteral("home.eatIn")));
    QVERIFY(h.openDialog(QStringLiteral("PincodeDialog"), {{QStringLiteral("setMode"), false}}));
    // The wrong try comes first, to show the message on screen and to check that the pad takes a
    // fresh PIN afterwards.
    QVERIFY(h.typeKeys(QStringLiteral("pin.key:"), QStringLiteral("1111")));
    QVERIFY(h.tap(QStringLiteral("pin.ok")));
    QVERIFY(h.waitForItem(QStringLiteral("pin.invalid")));
    h.shot(QStringLiteral("PincodeDialog_wrong"));
    QVERIFY(h.typeKeys(QStringLiteral("pin.key:"), QStringLiteral("258")));
    // The last digit of 2580 is held down so that the picture shows a pressed key. The release
    // must come before OK, as it completes the tap.
    QVERIFY(h.pressDown(QStringLiteral("pin.key:0")));
    h.shot(QStringLiteral("PincodeDialog_pressed"));
    h.release();
    QVERIFY(h.tap(QStringLiteral("pin.ok")));
    // Without a follow-up of its own, a right PIN opens the settings page.
    QVERIFY(h.waitForItem(QStringLiteral("/setting")));
    QVERIFY(!h.root().dialogs()->isOpen(QStringLiteral("PincodeDialog")));
    h.shot(QStringLiteral("/setting"));
    SCREEN_VERIFY_CLEAN(h);
}

void TestKeypads::keyboardDialogOnScreen() {
    ScreenHarness h;
    QVERIFY(h.start());
    Dialogs::Options bottom;
    bottom.alignBottom = true;
    // The id returned here comes back as the first value of each report, which is how the caller
    // tells this dialog's text from another's.
    const int id = h.root().dialogs()->open(QStringLiteral("TextEditingDialog"),
                                            {{QStringLiteral("text"), "ab"}}, bottom);
    QVERIFY(h.waitForItem(QStringLiteral("keyboard.key:q")));
    QSignalSpy reported(h.root().dialogs(), &Dialogs::reported);
    // Keys are named by their lower-case letter even with shift on. Shift stays on over the blank,
    // so c, blank, d adds "C D" to the starting "ab".
    QVERIFY(h.tap(QStringLiteral("keyboard.shift")));
    QVERIFY(h.typeKeys(QStringLiteral("keyboard.key:"), QStringLiteral("c d")));
    QCOMPARE(reported.last().value(0).toInt(), id);
    QCOMPARE(reported.last().value(1).toString(), QStringLiteral("abC D"));
    QCOMPARE(h.textOf(QStringLiteral("textEditing.text")), QStringLiteral("abC D"));
    h.shot(QStringLiteral("TextEditingDialog"));
    QVERIFY(h.tap(QStringLiteral("textEditing.close")));
    QVERIFY(h.waitGone(QStringLiteral("keyboard.key:q")));
    SCREEN_VERIFY_CLEAN(h);
}

// The test class is declared in this .cpp, so its generated moc code has to be included here,
// after the class.
QTEST_MAIN(TestKeypads)
#include "tst_keypads.moc"
