/*
 * Checks that QML can read the interface texts through the Tr singleton and that its bindings
 * update when the language changes. Each test switches the language on the one C++ LocalizedTexts
 * object and reads the result from QML objects built on real engines, both from a resource file
 * and from plain text. Warnings raised during a test are collected and make it fail unless the
 * test clears them.
 */
#include "TestSupport.h"
#include "l10n/LocalizedTexts.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSet>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// Links the statically built QML module into this program; without it "import Vornex" would find
// no module.
Q_IMPORT_QML_PLUGIN(VornexPlugin)

using namespace Qt::StringLiterals;

namespace {

// Bindings of every form a view uses, compiled ahead of time as the views are.
const QUrl kBindings(u"qrc:/VornexL10nTest/Bindings.qml"_s);

// Hands the created object to the caller, who must destroy it before the engine it was built on.
// create() can follow at once because a resource URL is loaded synchronously. On failure the
// result is null and the reason is logged as a warning.
std::unique_ptr<QObject> create(QQmlEngine &engine, const QUrl &url) {
    QQmlComponent component(&engine, url);
    std::unique_ptr<QObject> object(component.create());
    if (!object)
        qWarning().noquote() << component.errorString();
    return object;
}

// The same bindings from text, left to the interpreter.
std::unique_ptr<QObject> create(QQmlEngine &engine, const QByteArray &qml) {
    QQmlComponent component(&engine);
    // The URL only serves as the base for relative references and as the name in error messages.
    // The source comes from qml, so no such file has to exist.
    component.setData(qml, QUrl(u"file:///l10n-test/Inline.qml"_s));
    std::unique_ptr<QObject> object(component.create());
    if (!object)
        qWarning().noquote() << component.errorString();
    return object;
}

} // namespace

// init and cleanup run around each test function and each data row, so the language and the
// warning list start fresh every time.
class TestLocalizedTexts : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void holdsEveryKeyInEitherLanguage();
    void bindingsFollowTheLanguage_data();
    void bindingsFollowTheLanguage();
    void oneInstanceServesEveryEngine();
    void qmlCannotWriteTheTable();

private:
    std::unique_ptr<testsupport::WarningCollector> m_warnings;
};

void TestLocalizedTexts::init() {
    // The language is set before the collector exists, so a warning caused by leaving the previous
    // test's language is not charged to this one.
    LocalizedTexts::instance()->setLanguage(u"en"_s);
    m_warnings = std::make_unique<testsupport::WarningCollector>();
}

void TestLocalizedTexts::cleanup() {
    // The list is copied and the collector destroyed before the check, because QVERIFY2 leaves the
    // function when it fails.
    const QStringList warnings = m_warnings->warnings();
    m_warnings.reset();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
}

// A key that clashes with a member name would be refused by the map and vanish from QML.
void TestLocalizedTexts::holdsEveryKeyInEitherLanguage() {
    LocalizedTexts *texts = LocalizedTexts::instance();
    QSet<QString> all;
    for (const auto &table : AppLocalizations::localizedValues())
        for (auto it = table.cbegin(); it != table.cend(); ++it)
            all.insert(it.key());
    // Guards against an empty table, with which the loops below would pass without comparing
    // anything.
    QVERIFY(all.size() > 300);
    for (const QString &language : {u"zh"_s, u"en"_s}) {
        texts->setLanguage(language);
        // Keys missing from the active language are still present, carrying their fallback: in
        // Chinese, PYNG reads "Pyng".
        QCOMPARE(texts->keys().size(), all.size());
        for (const QString &key : texts->keys())
            QCOMPARE(texts->value(key).toString(), texts->localizations().getByKey(key));
    }
}

// The first column names a property of the QML object, which need not be the text's key.
void TestLocalizedTexts::bindingsFollowTheLanguage_data() {
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");
    QTest::newRow("text") << u"eatIn"_s << u"Eat In"_s << u"堂食"_s;
    QTest::newRow("text with a break")
        << u"noNetwork"_s
        << u"Sorry, the Service is temporarily unavailable \nPlease order from "
           u"the counter, thanks"_s
        << AppLocalizations(u"zh"_s).networkMsg();
    QTest::newRow("empty in Chinese") << u"congratulations"_s << u"Congratulations!"_s << QString();
    QTest::newRow("Chinese only") << u"delivery"_s << u"delivery"_s << u"快送"_s;
    QTest::newRow("value name") << u"paid"_s << u"Paid"_s << u"已支付"_s;
    QTest::newRow("value name English only") << u"pyng"_s << u"Pyng"_s << u"Pyng"_s;
    QTest::newRow("value name in neither") << u"dineIn"_s << u"DINEIN"_s << u"DINEIN"_s;
    QTest::newRow("language code") << u"code"_s << u"en"_s << u"zh"_s;
    QTest::newRow("expression") << u"joined"_s << u"CART Cash"_s << u"购物车 现金"_s;
}

void TestLocalizedTexts::bindingsFollowTheLanguage() {
    QFETCH(QString, property);
    QFETCH(QString, english);
    QFETCH(QString, chinese);
    QQmlEngine engine;
    const auto compiled = create(engine, kBindings);
    QVERIFY(compiled);
    QFile file(u":/VornexL10nTest/Bindings.qml"_s);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const auto interpreted = create(engine, file.readAll());
    QVERIFY(interpreted);
    const QByteArray name = property.toLatin1();

    // Both objects are alive during each switch, so one change has to reach both. Going from
    // Chinese to "fr" also shows that an unknown language returns the bindings to English, with
    // the code reading "en".
    for (QObject *object : {compiled.get(), interpreted.get()}) {
        LocalizedTexts::instance()->setLanguage(u"en"_s);
        QCOMPARE(object->property(name).toString(), english);
        LocalizedTexts::instance()->setLanguage(u"zh_TW"_s);
        QCOMPARE(object->property(name).toString(), chinese);
        LocalizedTexts::instance()->setLanguage(u"fr"_s);
        QCOMPARE(object->property(name).toString(), english);
    }
}

// Every engine gets the same C++-owned object, which survives the engines and keeps serving new ones.
void TestLocalizedTexts::oneInstanceServesEveryEngine() {
    auto first = std::make_unique<QQmlEngine>();
    QQmlEngine second;
    const int tr = qmlTypeId("Vornex", 1, 0, "Tr");
    QVERIFY(tr >= 0);
    QCOMPARE(first->singletonInstance<LocalizedTexts *>(tr), LocalizedTexts::instance());
    QCOMPARE(second.singletonInstance<LocalizedTexts *>(tr), LocalizedTexts::instance());
    auto a = create(*first, kBindings);
    auto b = create(second, kBindings);
    QVERIFY(a && b);

    LocalizedTexts::instance()->setLanguage(u"zh"_s);
    QCOMPARE(a->property("paid").toString(), u"已支付"_s);
    QCOMPARE(b->property("paid").toString(), u"已支付"_s);

    // The object goes before its engine. The language change that follows must still reach the
    // second engine.
    a.reset();
    first.reset();
    LocalizedTexts::instance()->setLanguage(u"en"_s);
    QCOMPARE(b->property("paid").toString(), u"Paid"_s);
    QCOMPARE(b->property("eatIn").toString(), u"Eat In"_s);

    QQmlEngine third;
    auto c = create(third, kBindings);
    QVERIFY(c);
    LocalizedTexts::instance()->setLanguage(u"zh"_s);
    QCOMPARE(c->property("paid").toString(), u"已支付"_s);
    QCOMPARE(c->property("eatIn").toString(), u"堂食"_s);
}

void TestLocalizedTexts::qmlCannotWriteTheTable() {
    QQmlEngine engine;
    // The message has to be announced before it occurs; Qt Test fails the test if it never
    // arrives.
    QTest::ignoreMessage(QtWarningMsg, R"(refused a write to the text "eatIn")");
    const auto object = create(engine, R"(
import QtQml
import Vornex
QtObject {
    property string eatIn: Tr.eatIn
    Component.onCompleted: Tr.eatIn = "tampered"
}
)");
    QVERIFY(object);
    // The write runs in Component.onCompleted, so it has already been tried when create returns.
    // The binding and the C++ value must both be unchanged.
    QCOMPARE(object->property("eatIn").toString(), u"Eat In"_s);
    QCOMPARE(LocalizedTexts::instance()->value(u"eatIn"_s).toString(), u"Eat In"_s);
    QCOMPARE(m_warnings->warnings(), QStringList{u"refused a write to the text \"eatIn\""_s});
    // The expected warning was collected too, and cleanup would fail on it if it stayed in the
    // list.
    m_warnings->clear();
}

QTEST_MAIN(TestLocalizedTexts)
#include "tst_localizedtexts.moc"
