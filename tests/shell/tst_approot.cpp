/*
 * Builds an AppRoot over fresh preferences and an in-memory secret store and checks what the root
 * decides at start-up. The tests that need stored values write them before they construct the
 * root, so the root finds them whenever it reads. Most slots are data-driven: a _data slot lists
 * the rows and its partner runs once per row with new stores and a new root, so nothing carries
 * over between rows. The state objects are a theme throughout: several tests check createdStates()
 * before asking for one, to prove that start-up work did not create it.
 */
#include "TestSupport.h"
#include "models/Setting.h"
#include "states/AppRoot.h"
#include "states/AppState.h"
#include "states/RouteArguments.h"

#include <QTest>
#include <QWindow>

// The root's start-up rules: first route, language, automatic printing, lazy states.
class TestAppRoot : public QObject {
    Q_OBJECT
private slots:
    // Qt Test finds the rows for a slot by its name plus _data, so the two names must be changed
    // together.
    void firstRoute_data();
    void firstRoute();
    void language_data();
    void language();
    void autoPrintReceipt_data();
    void autoPrintReceipt();
    void statesAreMadeOnFirstUse();
    void routeTableRefusesUnknownAndWrongArguments();
    void unreadableSettingStartsWithDefaults_data();
    void unreadableSettingStartsWithDefaults();
    void windowFollowsTheScreenAngle_data();
    void windowFollowsTheScreenAngle();
};

void TestAppRoot::unreadableSettingStartsWithDefaults_data() {
    QTest::addColumn<QString>("stored");
    // Three different ways to fail: this text breaks off after the colon and does not parse, the
    // next parses but is no object, and the last is an object whose orderMode is a number.
    QTest::newRow("not json") << QStringLiteral("{\"orderMode\": ");
    QTest::newRow("array") << QStringLiteral("[1,2]");
    QTest::newRow("wrong type") << QStringLiteral("{\"orderMode\": 12}");
}

void TestAppRoot::unreadableSettingStartsWithDefaults() {
    QFETCH(QString, stored);
    Preferences prefs;
    MemorySecretStore secrets;
    prefs.setString(QStringLiteral("setting"), stored);
    AppRoot root(prefs, secrets, {});
    // The unreadable text is already stored, yet constructing the root has not made AppState; the
    // appState() call below does.
    QVERIFY(root.createdStates().isEmpty());
    AppState *state = root.appState();
    QVERIFY(state);
    // Comparing the serialised text covers whatever toJson() writes, so a default that differs in
    // one written field shows up here.
    QCOMPARE(state->setting().toJson().toJson(), Setting().toJson().toJson());
    QVERIFY(root.createdStates().contains(QStringLiteral("AppState")));
}

void TestAppRoot::firstRoute_data() {
    QTest::addColumn<bool>("token");
    QTest::addColumn<bool>("store");
    QTest::addColumn<QString>("route");
    // Both the token and the store are needed for /home; with one of them missing the kiosk starts
    // at /login.
    QTest::newRow("neither") << false << false << QStringLiteral("/login");
    QTest::newRow("store only") << false << true << QStringLiteral("/login");
    QTest::newRow("token only") << true << false << QStringLiteral("/login");
    QTest::newRow("both") << true << true << QStringLiteral("/home");
}

void TestAppRoot::firstRoute() {
    QFETCH(bool, token);
    QFETCH(bool, store);
    QFETCH(QString, route);
    Preferences prefs;
    MemorySecretStore secrets;
    // A false column leaves the key unwritten, so the row tests absence and not an empty value.
    if (token)
        secrets.set(AppRoot::kAccessToken, QStringLiteral("tok"));
    if (store)
        prefs.setString(QStringLiteral("storeId"), QStringLiteral("7"));
    AppRoot root(prefs, secrets, {});
    // The decision is read before start() and its effect on the navigator after it, so the two
    // cannot drift apart.
    QCOMPARE(root.firstRoute(), route);
    root.start();
    QCOMPARE(root.navigator()->currentRoute(), route);
    // Depth 1 means that no other page lies under the first route.
    QCOMPARE(root.navigator()->depth(), 1);
}

void TestAppRoot::language_data() {
    QTest::addColumn<QString>("startLocale");
    QTest::addColumn<QString>("stored"); // empty: absent
    QTest::addColumn<QString>("language");
    QTest::newRow("default") << QStringLiteral("en_AU") << QString() << QStringLiteral("en");
    QTest::newRow("stored zh") << QStringLiteral("en_AU") << QStringLiteral("zh") << QStringLiteral("zh");
    QTest::newRow("stored en over zh start")
        << QStringLiteral("zh_CN") << QStringLiteral("en") << QStringLiteral("en");
    // An absent value and an unknown one differ. With zh_CN as the start locale, nothing stored
    // gives en, while a stored fr is passed over and the start locale gives zh.
    QTest::newRow("start zh, nothing stored") << QStringLiteral("zh_CN") << QString() << QStringLiteral("en");
    QTest::newRow("unknown stored keeps start")
        << QStringLiteral("zh_CN") << QStringLiteral("fr") << QStringLiteral("zh");
    QTest::newRow("unknown stored, en start")
        << QStringLiteral("en_AU") << QStringLiteral("de") << QStringLiteral("en");
}

void TestAppRoot::language() {
    QFETCH(QString, startLocale);
    QFETCH(QString, stored);
    QFETCH(QString, language);
    Preferences prefs;
    MemorySecretStore secrets;
    // The empty column means that the key is not written at all.
    if (!stored.isEmpty())
        prefs.setString(QStringLiteral("locale"), stored);
    AppRoot root(prefs, secrets, {}, startLocale);
    QCOMPARE(root.language(), language);
}

void TestAppRoot::autoPrintReceipt_data() {
    QTest::addColumn<QString>("stored"); // "<absent>" for none
    QTest::addColumn<bool>("on");
    QTest::newRow("absent") << QStringLiteral("<absent>") << true;
    QTest::newRow("true") << QStringLiteral("true") << true;
    QTest::newRow("capitals") << QStringLiteral("TRUE") << true;
    QTest::newRow("mixed") << QStringLiteral("True") << true;
    QTest::newRow("false") << QStringLiteral("false") << false;
    QTest::newRow("other") << QStringLiteral("yes") << false;
    // An empty stored value is off although an absent one is on, so the rows need a separate
    // marker for absence.
    QTest::newRow("empty") << QString() << false;
}

void TestAppRoot::autoPrintReceipt() {
    QFETCH(QString, stored);
    QFETCH(bool, on);
    Preferences prefs;
    MemorySecretStore secrets;
    // The marker itself is not stored; every other text, the empty one included, goes in as it
    // stands.
    if (stored != QLatin1String("<absent>"))
        prefs.setString(QStringLiteral("autoPrintReceipt"), stored);
    AppRoot root(prefs, secrets, {});
    QCOMPARE(root.autoPrintReceiptAtStart(), on);
}

void TestAppRoot::statesAreMadeOnFirstUse() {
    Preferences prefs;
    MemorySecretStore secrets;
    AppRoot root(prefs, secrets, {});
    root.start();
    // start() has already chosen and pushed the first route, and that must work without any state
    // object.
    QVERIFY(root.createdStates().isEmpty());
    auto *cart = root.cartState();
    // A second request returns the same object, not a new cart.
    QCOMPARE(root.cartState(), cart);
    // The cart brings what it works with, and nothing is made twice.
    QVERIFY(root.createdStates().contains(QStringLiteral("CartState")));
    // Making the cart must not pull in states it has no use for; MessageModel stands for those.
    QVERIFY(!root.createdStates().contains(QStringLiteral("MessageModel")));
    QCOMPARE(root.createdStates().count(QStringLiteral("CartState")), 1);
    QCOMPARE(AppRoot::current(), &root);
}

void TestAppRoot::routeTableRefusesUnknownAndWrongArguments() {
    Preferences prefs;
    MemorySecretStore secrets;
    AppRoot root(prefs, secrets, {});
    root.start();
    Navigator &nav = *root.navigator();
    // The expected warning has to be announced before the call that logs it. Qt Test also fails
    // the test if the warning does not come, so this checks the log as well as silencing it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unknown route refused.*/nowhere")));
    QVERIFY(!nav.pushNamed(QStringLiteral("/nowhere")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("/category.*needs an argument")));
    // The bare string "12" is refused, while the same "12" inside CategoryArguments is accepted
    // below: the type held by the variant decides.
    QVERIFY(!nav.pushNamed(QStringLiteral("/category"), QStringLiteral("12")));
    // Neither refusal changed the stack, which still holds the first route alone.
    QCOMPARE(nav.depth(), 1);
    QVERIFY(nav.pushNamed(QStringLiteral("/category"),
                          QVariant::fromValue(CategoryArguments{QStringLiteral("12")})));
    QCOMPARE(nav.currentRoute(), QStringLiteral("/category"));
    // The typed argument stays with the route entry, where the page can read it back.
    QCOMPARE(nav.top()->arguments.value<CategoryArguments>().categoryId, QStringLiteral("12"));
}

void TestAppRoot::windowFollowsTheScreenAngle_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<Qt::ScreenOrientation>("orientation");
    QTest::newRow("0") << 0 << Qt::PortraitOrientation;
    QTest::newRow("90") << 90 << Qt::LandscapeOrientation;
    QTest::newRow("180") << 180 << Qt::InvertedPortraitOrientation;
    QTest::newRow("270") << 270 << Qt::InvertedLandscapeOrientation;
    // An angle outside the four quarter turns falls back to portrait instead of being rounded to
    // the nearest one.
    QTest::newRow("45 reads as 0") << 45 << Qt::PortraitOrientation;
}

void TestAppRoot::windowFollowsTheScreenAngle() {
    QFETCH(int, stored);
    QFETCH(Qt::ScreenOrientation, orientation);
    Preferences prefs;
    MemorySecretStore secrets;
    Setting setting;
    setting.orientationAngle = stored;
    // The angle goes in through the same JSON text that Setting writes, so the test also depends
    // on toJson() including it.
    prefs.setString(QStringLiteral("setting"), QString::fromUtf8(setting.toJson().toJson()));
    AppRoot root(prefs, secrets, {});
    QWindow window;
    root.attachWindow(&window);
    QCOMPARE(window.contentOrientation(), orientation);
    QVERIFY(root.createdStates().isEmpty()); // the window did not need the state objects
    // A change from the settings reaches the window at once.
    root.appState()->applyOrientationAngle(stored == 270 ? 90 : 270, false);
    // The new angle is picked to differ from the stored one, so the old orientation cannot satisfy
    // the check. Stored 90 becomes 270 and expects inverted landscape; stored 270 becomes 90 and
    // expects landscape.
    QCOMPARE(window.contentOrientation(),
             stored == 270 ? Qt::LandscapeOrientation : Qt::InvertedLandscapeOrientation);
}

// QWindow needs a GUI application object, which this main creates and the guiless variant would
// not.
QTEST_MAIN(TestAppRoot)
#include "tst_approot.moc"
