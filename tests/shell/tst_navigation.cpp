/*
 * Drives the navigator and the dialog service without any QML: pages are pushed and popped by
 * name, and a test plays the part of the view by answering dialogs itself. Dialogs puts its
 * dialogs on the navigator's stack, so observers see them as routes, and show() suspends a
 * coroutine until finish() is called or the service is destroyed. Coroutines are started with
 * detach() and report back through local variables. Some of them resume later, from the event
 * loop, so those tests wait with QTRY_VERIFY.
 */
#include "utils/Task.h"
#include "utils/ui/Dialogs.h"
#include "utils/ui/Navigator.h"

#include <QCoroTimer>
#include <QTest>

namespace {
// Writes each push and pop as one line of text, so a test can compare the whole sequence, order
// included. A dash stands for no route underneath.
struct RecordingObserver : RouteObserver {
    QStringList events;
    void didPush(const RouteInfo &route, const RouteInfo *previous) override {
        events << QStringLiteral("push %1 over %2")
                      .arg(route.name, previous ? previous->name : QStringLiteral("-"));
    }
    void didPop(const RouteInfo &route, const RouteInfo *previous) override {
        events << QStringLiteral("pop %1 to %2")
                      .arg(route.name, previous ? previous->name : QStringLiteral("-"));
    }
};

// The name is taken by value because a coroutine copies its parameters into its frame; a reference
// to the caller's temporary string could dangle after the first suspension. The dialogs reference
// is not protected in that way.
QCoro::Task<QVariant> awaitDialog(Dialogs &dialogs, QString name) {
    QVariantMap args;
    args.insert(QStringLiteral("note"), QStringLiteral("n"));
    co_return co_await dialogs.show(name, args);
}

QCoro::Task<> failing() {
    // Suspends first, so the exception is thrown from the event loop after detach() has returned,
    // when no caller is left to catch it.
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    throw std::runtime_error("boom");
}
} // namespace

// Navigator stack, observers, and awaitable dialogs.
class TestNavigation : public QObject {
    Q_OBJECT
private slots:
    void stackOperations();
    void dialogsAreRoutesForObservers();
    void dialogResultReachesTheAwaiter();
    void unknownDialogAnswersAtOnce();
    void closingTheServiceReleasesWaiters();
    void dialogClosedWhileOpeningStillAnswers();
    void detachedTaskLogsItsFailure();
};

void TestNavigation::stackOperations() {
    Navigator nav;
    for (const char *r : {"/home", "/menu", "/cart", "/order_complete"})
        nav.registerRoute(QString::fromLatin1(r), QUrl(QStringLiteral("qrc:/x.qml")));
    RecordingObserver obs;
    nav.addObserver(&obs);
    QVERIFY(nav.setInitialRoute(QStringLiteral("/home")));
    QVERIFY(nav.pushNamed(QStringLiteral("/menu")));
    QVERIFY(nav.pushNamed(QStringLiteral("/cart")));
    // Replacing takes /cart off and puts the new page in its place, so the depth stays 3.
    // Observers hear the pop first and then a push over /menu.
    QVERIFY(nav.pushReplacementNamed(QStringLiteral("/order_complete")));
    QCOMPARE(nav.depth(), 3);
    QCOMPARE(nav.currentRoute(), QStringLiteral("/order_complete"));
    // Unwinds from the top one page at a time, and observers are told of both pops.
    nav.popUntilFirst();
    QCOMPARE(nav.currentRoute(), QStringLiteral("/home"));
    // The refused pop also leaves no event: the list below ends with the return to /home.
    QVERIFY(!nav.pop()); // the first page stays
    QCOMPARE(obs.events, QStringList({
                             QStringLiteral("push /home over -"),
                             QStringLiteral("push /menu over /home"),
                             QStringLiteral("push /cart over /menu"),
                             QStringLiteral("pop /cart to /menu"),
                             QStringLiteral("push /order_complete over /menu"),
                             QStringLiteral("pop /order_complete to /menu"),
                             QStringLiteral("pop /menu to /home"),
                         }));
}

void TestNavigation::dialogsAreRoutesForObservers() {
    Navigator nav;
    nav.registerRoute(QStringLiteral("/cart"), QUrl(QStringLiteral("qrc:/x.qml")));
    nav.setInitialRoute(QStringLiteral("/cart"));
    Dialogs dialogs(nav);
    dialogs.registerDialog(QStringLiteral("Pay"), QUrl(QStringLiteral("qrc:/pay.qml")));
    RecordingObserver obs;
    // Added after the first page was set, so the record holds the dialog's events alone.
    nav.addObserver(&obs);
    const int id = dialogs.open(QStringLiteral("Pay"));
    QVERIFY(id > 0);
    QCOMPARE(nav.top()->kind, RouteInfo::Kind::Dialog);
    QCOMPARE(nav.currentRoute(), QStringLiteral("/cart")); // pages only
    dialogs.finish(id);
    QCOMPARE(obs.events,
             QStringList({QStringLiteral("push Pay over /cart"), QStringLiteral("pop Pay to /cart")}));
    QCOMPARE(nav.depth(), 1);
}

void TestNavigation::dialogResultReachesTheAwaiter() {
    Navigator nav;
    Dialogs dialogs(nav);
    dialogs.registerDialog(QStringLiteral("TableScanDialog"), QUrl(QStringLiteral("qrc:/t.qml")));
    int openedId = 0;
    QVariantMap openedArgs;
    // show() hands back just the answer, so the id that finish() needs is taken from the signal.
    connect(&dialogs, &Dialogs::opened, this,
            [&](int id, const QString &, const QUrl &, const QVariantMap &args) {
                openedId = id;
                openedArgs = args;
            });
    QVariant result;
    bool done = false;
    // The lambda is kept in a named variable because the coroutine reaches its captures through
    // the lambda object, which must still exist when the coroutine resumes.
    auto task = [&]() -> QCoro::Task<> {
        result = co_await awaitDialog(dialogs, QStringLiteral("TableScanDialog"));
        done = true;
    };
    detach(task());
    // detach() runs the coroutine up to its first real wait, so the dialog has been announced by
    // now without a turn of the event loop.
    QVERIFY(openedId > 0);
    QCOMPARE(openedArgs.value(QStringLiteral("note")).toString(), QStringLiteral("n"));
    QVERIFY(!done);
    QVERIFY(dialogs.isOpen(QStringLiteral("TableScanDialog")));
    dialogs.finish(openedId, QStringLiteral("A12"));
    QTRY_VERIFY(done);
    QCOMPARE(result.toString(), QStringLiteral("A12"));
    QVERIFY(!dialogs.isOpen(QStringLiteral("TableScanDialog")));
}

void TestNavigation::unknownDialogAnswersAtOnce() {
    Navigator nav;
    Dialogs dialogs(nav);
    bool done = false;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unknown dialog refused")));
    auto task = [&]() -> QCoro::Task<> {
        const QVariant r = co_await dialogs.show(QStringLiteral("Nope"));
        done = !r.isValid();
    };
    detach(task());
    // A plain QVERIFY, not a QTRY one: the refused dialog must answer with an invalid value before
    // detach() returns, as no finish() will ever come for it.
    QVERIFY(done);
    QCOMPARE(nav.depth(), 0);
}

void TestNavigation::closingTheServiceReleasesWaiters() {
    Navigator nav;
    // Held by pointer so that the service can be destroyed in mid-test while the navigator it
    // refers to lives on.
    auto dialogs = std::make_unique<Dialogs>(nav);
    dialogs->registerDialog(QStringLiteral("D"), QUrl(QStringLiteral("qrc:/d.qml")));
    bool done = false;
    auto task = [&]() -> QCoro::Task<> {
        co_await dialogs->show(QStringLiteral("D"));
        done = true;
    };
    detach(task());
    QVERIFY(!done);
    dialogs.reset();
    // Without this release the coroutine would stay suspended for good, together with everything
    // its frame holds.
    QTRY_VERIFY(done);
}

// A listener may close the dialog inside `opened`, before show() reaches its wait.
void TestNavigation::dialogClosedWhileOpeningStillAnswers() {
    Navigator nav;
    Dialogs dialogs(nav);
    dialogs.registerDialog(QStringLiteral("D"), QUrl(QStringLiteral("qrc:/d.qml")));
    // Here finish() runs inside the signal, so the answer exists before anyone waits for it. It
    // must be kept for the awaiter, or show() would wait for a second finish().
    connect(&dialogs, &Dialogs::opened, this, [&](int id) { dialogs.finish(id, QStringLiteral("at once")); });
    QVariant result;
    bool done = false;
    auto task = [&]() -> QCoro::Task<> {
        result = co_await dialogs.show(QStringLiteral("D"));
        done = true;
    };
    detach(task());
    QTRY_VERIFY(done);
    QCOMPARE(result.toString(), QStringLiteral("at once"));
    QVERIFY(!dialogs.isOpen(QStringLiteral("D")));
}

namespace {
// File-level variables, because a Qt message handler is a plain function and cannot carry
// captures.
QtMessageHandler previousHandler = nullptr;
bool failureLogged = false;
void noteFailure(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (message.contains(QStringLiteral("sync pass failed: boom")))
        failureLogged = true;
    // Passing the message on keeps Qt Test's own handler in the chain; it has to see the warning
    // to match it with the expected one.
    previousHandler(type, context, message);
}
} // namespace

void TestNavigation::detachedTaskLogsItsFailure() {
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("sync pass failed: boom")));
    failureLogged = false;
    previousHandler = qInstallMessageHandler(noteFailure);
    // The label begins the logged text, followed by the exception's message: "sync pass" and
    // "boom" give "sync pass failed: boom".
    detach(failing(), "sync pass");
    // Waits for the log line itself, not a guess of how long a loaded machine takes to get there.
    const bool logged = QTest::qWaitFor([] { return failureLogged; }, 5000);
    // Put back before the check, since a failing QVERIFY returns at once and would leave this
    // handler installed for later tests.
    qInstallMessageHandler(previousHandler);
    QVERIFY(logged);
}

// No window is needed, but the timer and the waits need the event loop of a core application.
QTEST_GUILESS_MAIN(TestNavigation)
#include "tst_navigation.moc"
