/*
 * Evaluates enumeration expressions in a real QML engine and compares each with the number it must
 * give. Every row is pasted into a tiny QML document, which is compiled and instantiated, and the
 * result is read back from its value property. The run also fails if the engine warned about
 * something on the way.
 */
#include "TestSupport.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// The module is linked statically, and this reference pulls its plugin, and with it the type
// registrations, into the program.
Q_IMPORT_QML_PLUGIN(VornexPlugin)

// Views name enumeration members by type ("OrderEnums.PaymentMethod.CASH"); members that share a
// name across enumerations (CANCELLED, DINEIN, UNKNOWN) must each keep their own index.
class TstQmlEnums : public QObject {
    Q_OBJECT

private slots:
    void membersByTypeName_data();
    void membersByTypeName();
};

void TstQmlEnums::membersByTypeName_data() {
    QTest::addColumn<QString>("expression");
    QTest::addColumn<int>("index");
    // None of the expected numbers is 0, so a value that failed to convert and fell back to 0
    // cannot pass.
    QTest::newRow("payment method") << "OrderEnums.PaymentMethod.LINKLYCLOUD" << 31;
    QTest::newRow("unknown method") << "OrderEnums.PaymentMethod.UNKNOWN" << 12;
    QTest::newRow("unknown transaction") << "OrderEnums.TransactionStatus.UNKNOWN" << 7;
    QTest::newRow("cancelled order") << "OrderEnums.OrderStatus.CANCELLED" << 3;
    QTest::newRow("cancelled transaction") << "OrderEnums.TransactionStatus.CANCELLED" << 5;
    QTest::newRow("delete action") << "OrderEnums.ModifiedAction.DELETE" << 2;
    QTest::newRow("menu type") << "CatalogueEnums.MenuType.DINE_IN" << 2;
    QTest::newRow("language") << "StoreEnums.LanguageCode.EN_US" << 1;
    QTest::newRow("menu view") << "SettingEnums.MenuView.LIST" << 1;
    QTest::newRow("scanning takeaway") << "SettingEnums.ScanningTypeOption.TAKEAWAY" << 1;
}

void TstQmlEnums::membersByTypeName() {
    QFETCH(QString, expression);
    QFETCH(int, index);
    // Created before the engine, so that it is already in place while the document loads.
    testsupport::WarningCollector warnings;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(QStringLiteral("import QtQml\nimport Vornex\nQtObject { property int value: %1 }")
                          .arg(expression)
                          .toUtf8(),
                      QUrl(QStringLiteral("file:///models-test/Enums.qml")));
    // create() returns null on a load error. Being declared last, the object is destroyed before
    // its component and engine.
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("value").toInt(), index);
    QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join(u'\n')));
}

QTEST_GUILESS_MAIN(TstQmlEnums)
#include "tst_qmlenums.moc"
