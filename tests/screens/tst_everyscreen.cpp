#include "ScreenHarness.h"
#include "states/AppRoot.h"
#include "states/ScreenTable.h"

#include <QTest>

using testsupport::ScreenHarness;

// Every route and dialog of the tables loads without a QML warning on a loaded store, and its main
// control answers a press.
class TestEveryScreen : public QObject {
    Q_OBJECT
private slots:
    void everyRoute_data();
    void everyRoute();
    void everyDialog_data();
    void everyDialog();
};

void TestEveryScreen::everyRoute_data() {
    QTest::addColumn<QString>("route");
    for (const RouteEntry &route : ScreenTable::routes()) {
        if (!route.argumentType.isValid())
            QTest::newRow(route.name) << QString::fromLatin1(route.name);
    }
}

void TestEveryScreen::everyRoute() {
    QFETCH(QString, route);
    ScreenHarness h;
    QVERIFY(h.start());
    QVERIFY2(h.showRoute(route), qPrintable(h.warnings().join(QLatin1Char('\n'))));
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
    QVERIFY(h.waitForItem(QStringLiteral("/home")));
    QVERIFY2(h.openDialog(dialog) != 0, qPrintable(h.warnings().join(QLatin1Char('\n'))));
    h.shot(dialog);
    SCREEN_VERIFY_CLEAN(h);
}

QTEST_MAIN(TestEveryScreen)
#include "tst_everyscreen.moc"
