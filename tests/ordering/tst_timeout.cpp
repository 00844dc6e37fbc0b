/*
 * Drives an inactivity countdown through a navigator and a dialog registry, with a counted second
 * shortened to two milliseconds. A test builds a Kiosk, pushes routes or opens dialogs, and reads
 * the observer's state and the number of timeouts. A route change takes effect in a later
 * event-loop step, so settle() comes before the count is read, whereas a payment dialog stops and
 * resumes it at once. A full count of 120 lasts about 240 ms, well inside the two-second waits.
 */
#include "states/TimeoutRouteObserver.h"
#include "utils/ui/Dialogs.h"
#include "utils/ui/Navigator.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {
// One scaled second; the observer counts 120 of them.
constexpr auto kTick = 2ms;

struct Kiosk {
    // Members are built in this order, and dialogs and observer are given the ones above them, so
    // the order must stay. They are destroyed in reverse, the observer first.
    Navigator nav;
    Dialogs dialogs{nav};
    TimeoutRouteObserver observer{nav, dialogs, kTick};
    int timeouts = 0;

    Kiosk() {
        for (const char *r : {"/home", "/menu", "/cart", "/setting", "/order_complete"})
            nav.registerRoute(QString::fromLatin1(r), QUrl(QStringLiteral("qrc:/page.qml")));
        // A route with a null name, for the "unnamed" row.
        nav.registerRoute(QString(), QUrl(QStringLiteral("qrc:/page.qml")));
        for (const char *d : {"OrderingTimeoutDialog", "ProductDialog", "EftposPaymentConfirmDialog"})
            dialogs.registerDialog(QString::fromLatin1(d), QUrl(QStringLiteral("qrc:/d.qml")));
        observer.setPausingDialogs({QStringLiteral("EftposPaymentConfirmDialog")});
        // The callback captures this, so a Kiosk has to stay where it was built.
        observer.setTimeoutAction([this] { ++timeouts; });
        // Comes last, so that the routes, the pausing dialogs and the timeout action are in place
        // before the first page appears.
        nav.setInitialRoute(QStringLiteral("/home"));
    }
    // Lets the after-frame step of a route change run.
    static void settle() { QCoreApplication::processEvents(); }
};
} // namespace

// The inactivity countdown on the ordering pages, with a scaled second.
class TestTimeout : public QObject {
    Q_OBJECT
private slots:
    void warnsThenHandsTheKioskBack();
    void continueOrderRestartsTheCount();
    void countOnlyRunsOnOrderingPages_data();
    void countOnlyRunsOnOrderingPages();
    void movingBetweenOrderingPagesKeepsTheCount();
    void ordinaryDialogDoesNotTouchTheCount();
    void paymentDialogHoldsTheCount();
    void resetDuringAPaymentRestartsWhenItCloses();
};

void TestTimeout::warnsThenHandsTheKioskBack() {
    Kiosk k;
    // Two pages above "/home" let the depth check show that a timeout clears the whole stack and
    // not just the top page.
    k.nav.pushNamed(QStringLiteral("/menu"));
    k.nav.pushNamed(QStringLiteral("/cart"));
    Kiosk::settle();
    QVERIFY(k.observer.isCounting());
    QTRY_VERIFY_WITH_TIMEOUT(k.dialogs.isOpen(QStringLiteral("OrderingTimeoutDialog")), 2000);
    // An upper bound and not an equality, because further ticks may pass before the open dialog is
    // noticed.
    QVERIFY(k.observer.secondsLeft() <= 10);
    QTRY_COMPARE_WITH_TIMEOUT(k.timeouts, 1, 2000);
    Kiosk::settle();
    QCOMPARE(k.nav.currentRoute(), QStringLiteral("/home"));
    QCOMPARE(k.nav.depth(), 1); // the warning went with the pages
    QVERIFY(!k.observer.isCounting());
    // A stopped count reads as full again instead of staying at zero.
    QCOMPARE(k.observer.secondsLeft(), 120);
    // About 25 more ticks, in which a count that ran on past zero could call the action again.
    QTest::qWait(50);
    QCOMPARE(k.timeouts, 1);
}

void TestTimeout::continueOrderRestartsTheCount() {
    Kiosk k;
    k.nav.pushNamed(QStringLiteral("/menu"));
    Kiosk::settle();
    QTRY_VERIFY_WITH_TIMEOUT(k.dialogs.isOpen(QStringLiteral("OrderingTimeoutDialog")), 2000);
    k.dialogs.closeByName(QStringLiteral("OrderingTimeoutDialog"));
    // No settle() is needed: the reset takes effect inside the call, and no tick can run before
    // the next line reads exactly 120.
    k.observer.resetTimeout();
    QCOMPARE(k.observer.secondsLeft(), 120);
    QVERIFY(k.observer.isCounting());
    QCOMPARE(k.timeouts, 0);
}

void TestTimeout::countOnlyRunsOnOrderingPages_data() {
    QTest::addColumn<QString>("route");
    QTest::addColumn<bool>("counting");
    QTest::newRow("menu") << QStringLiteral("/menu") << true;
    QTest::newRow("order complete") << QStringLiteral("/order_complete") << true;
    QTest::newRow("setting") << QStringLiteral("/setting") << false;
    QTest::newRow("unnamed") << QString() << false;
}

void TestTimeout::countOnlyRunsOnOrderingPages() {
    QFETCH(QString, route);
    QFETCH(bool, counting);
    Kiosk k;
    Kiosk::settle();
    // Nothing counts on "/home", so in a true row it is the push that started the count.
    QVERIFY(!k.observer.isCounting());
    k.nav.pushNamed(route);
    Kiosk::settle();
    QCOMPARE(k.observer.isCounting(), counting);
}

void TestTimeout::movingBetweenOrderingPagesKeepsTheCount() {
    Kiosk k;
    k.nav.pushNamed(QStringLiteral("/menu"));
    Kiosk::settle();
    // Going below 100 first makes a restart visible: a count put back to 120 would fail the
    // comparison with before.
    QTRY_VERIFY_WITH_TIMEOUT(k.observer.secondsLeft() < 100, 2000);
    const int before = k.observer.secondsLeft();
    k.nav.pushNamed(QStringLiteral("/cart"));
    Kiosk::settle();
    QVERIFY(k.observer.secondsLeft() <= before);
    // A staff page stops it; coming back starts again from the top.
    k.nav.pushNamed(QStringLiteral("/setting"));
    Kiosk::settle();
    QVERIFY(!k.observer.isCounting());
    k.nav.pop();
    Kiosk::settle();
    QVERIFY(k.observer.isCounting());
    // A count that merely resumed would be below 100. The margin of ten allows about 20 ms between
    // the restart and this read.
    QVERIFY(k.observer.secondsLeft() >= 110); // started again from the top
}

void TestTimeout::ordinaryDialogDoesNotTouchTheCount() {
    Kiosk k;
    k.nav.pushNamed(QStringLiteral("/menu"));
    Kiosk::settle();
    QTRY_VERIFY_WITH_TIMEOUT(k.observer.secondsLeft() < 110, 2000);
    const int id = k.dialogs.open(QStringLiteral("ProductDialog"));
    Kiosk::settle();
    // Two separate claims: the count still runs, so it was not held, and it is below 110, so it
    // was not put back to 120.
    QVERIFY(k.observer.isCounting());
    QVERIFY(k.observer.secondsLeft() < 110);
    k.dialogs.finish(id);
    Kiosk::settle();
    QVERIFY(k.observer.isCounting());
    QVERIFY(k.observer.secondsLeft() < 110);
}

void TestTimeout::paymentDialogHoldsTheCount() {
    Kiosk k;
    k.nav.pushNamed(QStringLiteral("/cart"));
    Kiosk::settle();
    QTRY_VERIFY_WITH_TIMEOUT(k.observer.secondsLeft() < 100, 2000);
    const int id = k.dialogs.open(QStringLiteral("EftposPaymentConfirmDialog"));
    // No event has been processed since the dialog opened, so this is exactly the value at which
    // the count stopped.
    const int held = k.observer.secondsLeft();
    QVERIFY(!k.observer.isCounting());
    // About 200 ticks, against fewer than 100 left on the count.
    QTest::qWait(400); // far longer than the whole count
    QCOMPARE(k.timeouts, 0);
    QCOMPARE(k.observer.secondsLeft(), held);
    k.dialogs.finish(id);
    // The count resumes inside finish(), from the held value. The equality is exact because a tick
    // needs the event loop.
    QVERIFY(k.observer.isCounting());
    QCOMPARE(k.observer.secondsLeft(), held);
}

void TestTimeout::resetDuringAPaymentRestartsWhenItCloses() {
    Kiosk k;
    k.nav.pushNamed(QStringLiteral("/cart"));
    Kiosk::settle();
    QTRY_VERIFY_WITH_TIMEOUT(k.observer.secondsLeft() < 100, 2000);
    const int id = k.dialogs.open(QStringLiteral("EftposPaymentConfirmDialog"));
    // The reset refills the count but does not start it: the dialog still holds it until finish().
    k.observer.resetTimeout(); // a touch on the page under the dialog
    QVERIFY(!k.observer.isCounting());
    QCOMPARE(k.observer.secondsLeft(), 120);
    k.dialogs.finish(id);
    QVERIFY(k.observer.isCounting());
    QCOMPARE(k.observer.secondsLeft(), 120);
    QTRY_COMPARE_WITH_TIMEOUT(k.timeouts, 1, 2000); // and it runs out as ever
}

QTEST_GUILESS_MAIN(TestTimeout)
#include "tst_timeout.moc"
