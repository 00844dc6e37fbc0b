/*
 * Has a pool thread make the shared string table, then uses it from the main thread. Qt Test runs
 * initTestCase before the other slots, which need the pointer it stores. The last slot binds QML
 * to the table and switches language to see the bindings follow.
 */
#include "TestSupport.h"
#include "l10n/LocalizedTexts.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(VornexPlugin)

using namespace Qt::StringLiterals;

// Start-up fills the string table on a worker; it must then serve the main thread's views as if
// it had been made there. Its own process, so that the worker is the first to make it.
class TestLocalizedTextsWorker : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void livesOnTheMainThread();
    void bindingsFollowTheLanguage();

private:
    LocalizedTexts *m_made = nullptr;
};

void TestLocalizedTextsWorker::initTestCase() {
    // result() blocks until the pool thread has returned, so nothing on the main thread here can
    // ask for the instance first.
    m_made = QtConcurrent::run([] { return LocalizedTexts::instance(); }).result();
    QVERIFY(m_made);
}

void TestLocalizedTextsWorker::livesOnTheMainThread() {
    QCOMPARE(LocalizedTexts::instance(), m_made);
    // A QObject belongs to the thread that constructed it unless it is moved, so this holds only
    // after a hand-over.
    QCOMPARE(m_made->thread(), QCoreApplication::instance()->thread());
}

void TestLocalizedTextsWorker::bindingsFollowTheLanguage() {
    testsupport::WarningCollector warnings;
    QQmlEngine engine;
    engine.addImportPath(u"qrc:/"_s);
    QQmlComponent component(&engine);
    component.setData(
        "import QtQml\nimport Vornex\n"
        "QtObject { property string byKey: Tr.byKey(\"login\"); property string text: Tr.cart }",
        QUrl(u"file:///l10n-test/Worker.qml"_s));
    // The object is created once, before both switches, so going from "Login" to "登录" takes a
    // binding that runs again.
    const std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    LocalizedTexts::instance()->setLanguage(u"en"_s);
    QCOMPARE(object->property("byKey").toString(), u"Login"_s);
    QCOMPARE(object->property("text").toString(), u"CART"_s);
    LocalizedTexts::instance()->setLanguage(u"zh"_s);
    QCOMPARE(object->property("byKey").toString(), u"登录"_s);
    QCOMPARE(object->property("text").toString(), u"购物车"_s);
    QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join(u'\n')));
}

QTEST_MAIN(TestLocalizedTextsWorker)
#include "tst_localizedtextsworker.moc"
