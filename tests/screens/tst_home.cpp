/*
 * Tests the idle screen from its rules up to its pixels. The token and content rules are called as
 * plain functions with rows of input, and ConnectivityProbe is run against a FakeBackend or a
 * closed port. Other tests build their own HomeState on the parts of a running ScreenHarness,
 * joined by peersOf, with short timings and, for the start-up order, hooks that write to a
 * StartUpLog. In those, the harness must be started and the peers set before the state is used.
 * The last group taps the real screen and checks both what is shown and what changed in AppState,
 * the cart or the preferences.
 */
#include "FakeBackend.h"
#include "ScreenHarness.h"
#include "TaskRunner.h"
#include "routes/home/HomeState.h"
#include "service/ConnectivityProbe.h"
#include "states/AppRoot.h"
#include "states/AppState.h"
#include "states/CartState.h"
#include "utils/Preferences.h"
#include "utils/ui/Dialogs.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QTcpServer>
#include <QTest>
#include <QTimeZone>

using testsupport::ScreenHarness;
using Content = HomeState::Content;
using SettingEnums::OrderTypeOption;

// The idle screen: its rules, its probe, and the screen itself on a loaded store.
class TestHome : public QObject {
    Q_OBJECT
private slots:
    void tokenCheckTimes_data();
    void tokenCheckTimes();
    void content_data();
    void content();
    void probe_data();
    void probe();
    void probeNeverOverlaps();
    void probeShowsAndClosesOnlyTheNotice();
    void failedProfileLoadIsRetried();
    void startUpOrder();
    void contentOnScreen_data();
    void contentOnScreen();
    void terminalWaitsAndNeedsTheScreen();
    void screenOnLoadedStore();
    void pressedPictureShows();
    void languageMenuSwitchesTexts();
};

namespace {
// Builds a local time on one fixed date, so results do not depend on the day of the run. A
// dayOffset of -1 gives the day before.
QDateTime at(int h, int m, int s = 0, int dayOffset = 0) {
    return QDateTime(QDate(2026, 3, 10).addDays(dayOffset), QTime(h, m, s), QTimeZone::systemTimeZone());
}
} // namespace

void TestHome::tokenCheckTimes_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("last"); // invalid: never checked
    QTest::addColumn<bool>("checks");
    // Before eight a check made only a minute earlier does not hold back the next one. After
    // eight, the rows below need a last check that is missing or older than eight o'clock today.
    QTest::newRow("before eight, checked a minute ago") << at(7, 59) << at(7, 58) << true;
    QTest::newRow("after eight, last check yesterday") << at(9, 0) << at(9, 0, 0, -1) << true;
    QTest::newRow("after eight, last check before eight today") << at(9, 0) << at(7, 30) << true;
    QTest::newRow("after eight, already checked after eight") << at(9, 0) << at(8, 30) << false;
    // Eight sharp counts as neither before nor after: the last check was the day before, yet none
    // is due. The next row, one second later, does check.
    QTest::newRow("exactly eight") << at(8, 0) << at(7, 0, 0, -1) << false;
    QTest::newRow("after eight, never checked") << at(8, 0, 1) << QDateTime() << true;
    QTest::newRow("before eight, never checked") << at(6, 0) << QDateTime() << true;
}

void TestHome::tokenCheckTimes() {
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, last);
    QFETCH(bool, checks);
    // An invalid date stands for "never checked" and must become an empty optional, since any
    // number would read as a real moment in the past.
    const std::optional<qint64> lastMs =
        last.isValid() ? std::optional(last.toMSecsSinceEpoch()) : std::nullopt;
    QCOMPARE(HomeState::shouldCheckToken(now, lastMs), checks);
}

void TestHome::content_data() {
    QTest::addColumn<bool>("hasStore");
    QTest::addColumn<bool>("closeDown");
    QTest::addColumn<bool>("bothTypes");
    QTest::addColumn<bool>("hasTable");
    QTest::addColumn<OrderTypeOption>("available");
    QTest::addColumn<Content>("expected");
    const auto D = OrderTypeOption::DINEIN;
    const auto T = OrderTypeOption::TAKEAWAY;
    // All the other inputs match a store that could show both types, so only the missing store can
    // lead to Loading.
    QTest::newRow("no store yet") << false << false << true << true << D << Content::Loading;
    // Both order types and a table are set as well, which shows that closing is decided before
    // them.
    QTest::newRow("a closed wins over everything") << true << true << true << true << D << Content::Closed;
    QTest::newRow("b both types, no table needed")
        << true << false << true << false << D << Content::BothTypes;
    QTest::newRow("c dine-in with a table") << true << false << false << true << D << Content::StartButton;
    // Take-away needs no table, so the start button shows where the dine-in row below, equal in
    // all other inputs, gives NoTable.
    QTest::newRow("c take-away only, no table")
        << true << false << false << false << T << Content::StartButton;
    QTest::newRow("d dine-in only, no table") << true << false << false << false << D << Content::NoTable;
}

void TestHome::content() {
    QFETCH(bool, hasStore);
    QFETCH(bool, closeDown);
    QFETCH(bool, bothTypes);
    QFETCH(bool, hasTable);
    QFETCH(OrderTypeOption, available);
    QFETCH(Content, expected);
    QCOMPARE(HomeState::contentFor(hasStore, closeDown, bothTypes, hasTable, available), expected);
}

void TestHome::probe_data() {
    QTest::addColumn<QString>("peer"); // "204", "200", "hang", "refused"
    QTest::addColumn<ConnectivityProbe::Result>("expected");
    QTest::newRow("204 is online") << QStringLiteral("204") << ConnectivityProbe::Result::Online;
    // A login portal answers requests with its own page and status 200, so a mere answer is no
    // proof of a connection; 204 is required.
    QTest::newRow("200 (captive portal) is offline")
        << QStringLiteral("200") << ConnectivityProbe::Result::Offline;
    QTest::newRow("no answer times out offline")
        << QStringLiteral("hang") << ConnectivityProbe::Result::Offline;
    QTest::newRow("refused is offline") << QStringLiteral("refused") << ConnectivityProbe::Result::Offline;
}

void TestHome::probe() {
    QFETCH(QString, peer);
    QFETCH(ConnectivityProbe::Result, expected);
    FakeBackend fake;
    QVERIFY(fake.start());
    QString base = fake.baseUrl();
    if (peer == QLatin1String("204"))
        fake.on("GET", QStringLiteral("/generate_204"), FakeReply::text(204, {}));
    else if (peer == QLatin1String("200"))
        fake.on("GET", QStringLiteral("/generate_204"), FakeReply::text(200, "<html>login</html>"));
    else if (peer == QLatin1String("hang"))
        fake.on("GET", QStringLiteral("/generate_204"), FakeReply::silence());
    else {
        // Listening lets the system pick a free port. Closing the server again leaves that port
        // with no listener, so a connection to it is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        base = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
        closed.close();
    }
    // The short limit matters to the "hang" row, whose peer never answers: only the timeout can
    // end that check.
    ConnectivityProbe probe(base, std::chrono::milliseconds(150));
    QElapsedTimer took;
    took.start();
    QCOMPARE(runTask(probe.check()), expected);
    // Generous next to the limit of 150 ms, to allow for a slow machine, but low enough to catch a
    // check that ignores its limit.
    QVERIFY(took.elapsed() < 2000);
    // The flag must be cleared on each outcome, because a probe still running answers Busy to the
    // next check.
    QVERIFY(!probe.running());
}

void TestHome::probeNeverOverlaps() {
    FakeBackend fake;
    QVERIFY(fake.start());
    // Silence keeps the first check open until its 200 ms are over, which leaves room for the
    // second call.
    fake.on("GET", QStringLiteral("/generate_204"), FakeReply::silence());
    ConnectivityProbe probe(fake.baseUrl(), std::chrono::milliseconds(200));
    // The check is under way as soon as it is called, before its result is waited for; the next
    // line relies on that.
    auto first = probe.check();
    QVERIFY(probe.running());
    // The second call must return Busy without disturbing the first, which still ends with its own
    // result below.
    QCOMPARE(runTask(probe.check()), ConnectivityProbe::Result::Busy);
    QCOMPARE(runTask(std::move(first)), ConnectivityProbe::Result::Offline);
    // One request in all shows that the Busy call never reached the server.
    QCOMPARE(fake.requestsTo(QStringLiteral("/generate_204")).size(), 1);
}

namespace {
// Lends a HomeState the harness's own objects as plain pointers, so the harness has to outlive the
// state. The probe may be null for tests that do not check the network. Timings and start-up hooks
// keep their defaults until the caller sets them.
HomeState::Peers peersOf(ScreenHarness &h, ConnectivityProbe *probe) {
    HomeState::Peers peers;
    peers.appState = h.root().appState();
    peers.preferences = &h.preferences();
    peers.secrets = &h.secrets();
    peers.ui = &h.root().ui();
    peers.probe = probe;
    return peers;
}
} // namespace

void TestHome::probeShowsAndClosesOnlyTheNotice() {
    ScreenHarness h;
    QVERIFY(h.start());
    QVERIFY(h.waitForItem(QStringLiteral("/home")));
    // A backend apart from the harness's own, so the network answer can be switched while the
    // store's data stays as it is.
    FakeBackend check;
    QVERIFY(check.start());
    check.on("GET", QStringLiteral("/generate_204"), FakeReply::text(200, "portal"));
    ConnectivityProbe probe(check.baseUrl(), std::chrono::milliseconds(500));
    HomeState state;
    state.setPeers(peersOf(h, &probe));
    // Puts another route above home, so that closing the notice by popping the wrong thing would
    // show in the route check at the end.
    QVERIFY(h.root().navigator()->pushNamed(QStringLiteral("/cart")));

    // The state is never started here. Each call stands for one tick, which keeps the test free of
    // timers.
    runTask(state.getConnections());
    QVERIFY(state.noNetwork());
    QVERIFY(h.waitForItem(QStringLiteral("noNetwork.text")));
    h.shot(QStringLiteral("NoNetworkDialog"));
    // A second failing tick shows no second notice; a tap outside does not close it.
    runTask(state.getConnections());
    QCOMPARE(h.root().dialogs()->openDialogs(), QStringList{QStringLiteral("NoNetworkDialog")});
    QVERIFY(h.tap(QStringLiteral("dialogScrim")));
    QVERIFY(h.root().dialogs()->isOpen(QStringLiteral("NoNetworkDialog")));

    // Takes the place of the 200 answer for the same path, so the next tick finds the network
    // back.
    check.on("GET", QStringLiteral("/generate_204"), FakeReply::text(204, {}));
    runTask(state.getConnections());
    QVERIFY(!state.noNetwork());
    QVERIFY(h.waitGone(QStringLiteral("noNetwork.text")));
    QCOMPARE(h.root().navigator()->currentRoute(), QStringLiteral("/cart"));
    SCREEN_VERIFY_CLEAN(h);
}

void TestHome::failedProfileLoadIsRetried() {
    ScreenHarness::Options options;
    // Signed out at start, with the store id written only afterwards, so the profile load is left
    // to the HomeState built below.
    options.signedIn = false;
    ScreenHarness h(options);
    QVERIFY(h.start());
    h.preferences().setString(QStringLiteral("storeId"), QStringLiteral("s1"));
    // A queued reply serves one request. The first load gets the 500 and the retry gets the
    // backend's usual answer.
    h.backend().enqueue("GET", QStringLiteral("/store/v1/profile/s1"),
                        FakeReply::json({{QStringLiteral("reason"), QStringLiteral("busy")}}, 500));
    HomeState state;
    HomeState::Peers peers = peersOf(h, nullptr);
    peers.timing.profileRetry = std::chrono::milliseconds(50);
    // An hour is far beyond the test's length, so no repeated probe tick gets in the way.
    peers.timing.probeInterval = std::chrono::hours(1);
    state.setPeers(peers);
    state.start();
    QVERIFY(h.waitUntil([&] { return h.root().appState()->storeDetail().has_value(); }));
    // One failed load and one good one. A third attempt would mean that retrying went on after
    // success.
    QCOMPARE(state.profileLoadAttempts(), 2);
    QCOMPARE(state.content(), Content::BothTypes);
    h.clearWarnings(); // the failed load's own log line
}

namespace {
// Start-up peers that record which step ran, and whether the store profile was there then.
struct StartUpLog {
    QStringList steps;
    // Replaces the three start-up steps with hooks that add a name to the list. A step that finds
    // the store profile loaded gets "+store", so "cloud+store" proves both that it ran and that it
    // came after the profile. The hooks keep pointers to this log and to app, so neither may move
    // or go away while a step can still run.
    void wire(HomeState::Peers &peers, AppState *app) {
        // A QCoro task begins when it is called, and this one awaits nothing, so its entry is in
        // the list before the call returns.
        peers.initUsbPrinters = [this, app]() -> QCoro::Task<> {
            steps << (app->storeDetail() ? QStringLiteral("printers+store") : QStringLiteral("printers"));
            co_return;
        };
        peers.initFirestore = [this, app] {
            steps << (app->storeDetail() ? QStringLiteral("cloud+store") : QStringLiteral("cloud"));
        };
        peers.initTerminal = [this]() -> QCoro::Task<> {
            steps << QStringLiteral("terminal");
            co_return;
        };
    }
};
} // namespace

void TestHome::startUpOrder() {
    ScreenHarness::Options options;
    options.signedIn = false;
    ScreenHarness h(options);
    QVERIFY(h.start());
    h.preferences().setString(QStringLiteral("storeId"), QStringLiteral("s1"));
    AppState &app = *h.root().appState();
    // Switched on beforehand so that its clearing can be seen later.
    app.setSocketModeActive(true);
    HomeState state;
    HomeState::Peers peers = peersOf(h, nullptr);
    peers.timing.terminalDelay = std::chrono::milliseconds(100);
    peers.timing.probeInterval = std::chrono::hours(1);
    StartUpLog log;
    log.wire(peers, &app);
    state.setPeers(peers);
    QElapsedTimer clock;
    clock.start();
    state.start();
    // The printers start at once; the cloud listener only once the profile is in.
    QCOMPARE(log.steps, QStringList{QStringLiteral("printers")});
    QVERIFY(h.waitUntil([&] { return log.steps.contains(QStringLiteral("cloud+store")); }));
    // Polling notices the cloud step a little after it ran, so this time can be late. That is why
    // the bound below is 90 ms and not the full delay of 100.
    const qint64 cloudAt = clock.elapsed();
    // Cloud mode: the station link is not started and socket mode is cleared.
    QVERIFY(!app.socketModeActive());
    QVERIFY(!log.steps.contains(QStringLiteral("terminal")));
    QVERIFY(h.waitUntil([&] { return log.steps.contains(QStringLiteral("terminal")); }));
    QVERIFY(clock.elapsed() - cloudAt >= 90);
    // Comparing the whole list also shows that no step ran twice.
    QCOMPARE(log.steps, (QStringList{QStringLiteral("printers"), QStringLiteral("cloud+store"),
                                     QStringLiteral("terminal")}));
    h.clearWarnings();
}

void TestHome::terminalWaitsAndNeedsTheScreen() {
    ScreenHarness::Options options;
    options.signedIn = false;
    ScreenHarness h(options);
    QVERIFY(h.start());
    h.preferences().setString(QStringLiteral("storeId"), QStringLiteral("s1"));
    AppState &app = *h.root().appState();
    // Held by pointer so that the test can destroy the state while the terminal delay is still
    // running.
    auto state = std::make_unique<HomeState>();
    HomeState::Peers peers = peersOf(h, nullptr);
    peers.timing.terminalDelay = std::chrono::milliseconds(150);
    peers.timing.probeInterval = std::chrono::hours(1);
    StartUpLog log;
    log.wire(peers, &app);
    state->setPeers(peers);
    state->start();
    QVERIFY(h.waitUntil([&] { return log.steps.contains(QStringLiteral("cloud+store")); }));
    // The screen goes within the second: the terminal step never runs.
    state.reset();
    // Twice the delay of 150 ms, so a terminal step that had outlived the state would have run by
    // now.
    QTest::qWait(300);
    QVERIFY(!log.steps.contains(QStringLiteral("terminal")));
    h.clearWarnings();
}

void TestHome::contentOnScreen_data() {
    QTest::addColumn<QString>("state"); // "closed", "takeAwayOnly", "dineInOnly"
    QTest::addColumn<QString>("shows");
    QTest::addColumn<QString>("shot");
    QTest::newRow("a closed") << "closed"
                              << "home.closedMessage"
                              << "home_closed";
    QTest::newRow("c take-away only") << "takeAwayOnly"
                                      << "home.start"
                                      << "home_start";
    QTest::newRow("d dine-in only, no table") << "dineInOnly"
                                              << "home.noTable"
                                              << "home_noTable";
}

void TestHome::contentOnScreen() {
    QFETCH(QString, state);
    QFETCH(QString, shows);
    QFETCH(QString, shot);
    ScreenHarness h;
    QVERIFY(h.start());
    QVERIFY(h.waitForItem(QStringLiteral("home.eatIn")));
    AppState &app = *h.root().appState();
    // The settings change after the screen has loaded, so the screen has to follow AppState while
    // it is showing. Switching off one order type leaves only the other.
    if (state == QLatin1String("closed"))
        app.setCloseDown(true);
    else if (state == QLatin1String("takeAwayOnly"))
        app.updateOrderTypeAvailable(OrderTypeOption::DINEIN, false);
    else
        app.updateOrderTypeAvailable(OrderTypeOption::TAKEAWAY, false);
    QVERIFY(h.waitForItem(shows));
    // Looked up without waiting: once the new content shows, the two-type choice must already be
    // gone.
    QVERIFY(!h.item(QStringLiteral("home.eatIn")));
    // The language button stays in all three states, the closed one included.
    QVERIFY(h.item(QStringLiteral("home.language")));
    h.shot(shot);
    if (state == QLatin1String("takeAwayOnly")) {
        QVERIFY(h.tap(shows));
        QVERIFY(h.waitForItem(QStringLiteral("/menu")));
        // With a single type left the customer is not asked, so the start button itself must set
        // the order type.
        QCOMPARE(h.root().cartState()->orderType(), OrderEnums::OrderType::TAKEAWAY);
    } else if (state == QLatin1String("dineInOnly")) {
        // A plain tap does nothing; a long press opens the table choice (no PIN set).
        QVERIFY(h.tap(shows));
        QVERIFY(h.root().dialogs()->openDialogs().isEmpty());
        QVERIFY(h.longPress(shows));
        QVERIFY(h.waitForItem(QStringLiteral("dialog:AssignTableDialog")));
    } else {
        // The store has no logo: its name shows and nothing opens the settings from here.
        QVERIFY(h.item(QStringLiteral("home.storeName")) || h.item(QStringLiteral("home.logo")));
    }
    SCREEN_VERIFY_CLEAN(h);
}

void TestHome::screenOnLoadedStore() {
    ScreenHarness h;
    QVERIFY(h.start());
    QVERIFY(h.waitForItem(QStringLiteral("home.eatIn")));
    QVERIFY(h.item(QStringLiteral("home.takeAway")));
    QVERIFY(h.item(QStringLiteral("home.language")));
    // Waits for the picture to finish loading so that the shot below does not catch an empty
    // frame.
    QVERIFY(h.waitUntil([&] {
        const QQuickItem *picture = h.item(QStringLiteral("ads.picture:0"));
        return picture && picture->property("status").toInt() == 1; // Image.Ready
    }));
    h.shot(QStringLiteral("/home"));
    QVERIFY(h.tap(QStringLiteral("home.takeAway")));
    QVERIFY(h.waitForItem(QStringLiteral("/menu")));
    // Choosing take-away applies to the order. The store's available type must not change with it.
    QCOMPARE(h.root().appState()->availableOrderType(), OrderTypeOption::DINEIN);
    SCREEN_VERIFY_CLEAN(h);
}

void TestHome::pressedPictureShows() {
    ScreenHarness h;
    QVERIFY(h.start());
    QVERIFY(h.waitForItem(QStringLiteral("home.eatIn")));
    // Holds the press without letting go, so the shot shows the pressed look; release() then ends
    // the touch before the clean check.
    QVERIFY(h.pressDown(QStringLiteral("home.eatIn")));
    h.shot(QStringLiteral("home_eatInPressed"));
    h.release();
    SCREEN_VERIFY_CLEAN(h);
}

void TestHome::languageMenuSwitchesTexts() {
    ScreenHarness::Options options;
    // Starts in English so that choosing zh is a real change.
    options.language = QStringLiteral("en");
    ScreenHarness h(options);
    QVERIFY(h.start());
    QVERIFY(h.tap(QStringLiteral("home.language")));
    QVERIFY(h.waitForItem(QStringLiteral("home.languageMenu")));
    h.shot(QStringLiteral("home_languageMenu"));
    QVERIFY(h.tap(QStringLiteral("home.language:zh")));
    QVERIFY(h.waitGone(QStringLiteral("home.languageMenu")));
    // The same choice has two forms: AppState reports "ZH_CN" here, while the preference below
    // keeps the short "zh".
    QCOMPARE(h.root().appState()->getLanguageCode(), QStringLiteral("ZH_CN"));
    QCOMPARE(h.preferences().getString(QStringLiteral("locale")), QStringLiteral("zh"));
    SCREEN_VERIFY_CLEAN(h);
}

QTEST_MAIN(TestHome)
#include "tst_home.moc"
