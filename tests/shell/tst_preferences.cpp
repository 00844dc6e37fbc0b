#include "TestSupport.h"
#include "utils/Preferences.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestPreferences : public QObject {
    Q_OBJECT
private slots:
    void writesSurviveReload();
    void corruptFileStartsEmptyAndIsKeptAside_data();
    void corruptFileStartsEmptyAndIsKeptAside();
    void typedReadsRefuseOtherTypes();
};

void TestPreferences::writesSurviveReload() {
    const QString path = testsupport::makeTempDir() + QStringLiteral("/sub/prefs.json");
    {
        Preferences prefs(path);
        QVERIFY(prefs.load());
        prefs.setString(QStringLiteral("storeId"), QStringLiteral("42"));
        prefs.setBool(QStringLiteral("flag"), true);
        prefs.setInt(QStringLiteral("lastCheckTime"), 1714540000123);
        prefs.setStringList(QStringLiteral("list"), {QStringLiteral("a"), QStringLiteral("b")});
        prefs.setString(QStringLiteral("gone"), QStringLiteral("x"));
        prefs.remove(QStringLiteral("gone"));
    }
    Preferences again(path);
    QVERIFY(again.load());
    QCOMPARE(again.getString(QStringLiteral("storeId")), QStringLiteral("42"));
    QCOMPARE(again.getBool(QStringLiteral("flag")), true);
    QCOMPARE(again.getInt(QStringLiteral("lastCheckTime")), 1714540000123);
    QCOMPARE(again.getStringList(QStringLiteral("list")),
             QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    QVERIFY(!again.contains(QStringLiteral("gone")));
}

void TestPreferences::corruptFileStartsEmptyAndIsKeptAside_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("truncated") << QByteArray("{\"storeId\": \"4");
    QTest::newRow("array") << QByteArray("[1, 2]");
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe garbage", 12);
}

void TestPreferences::corruptFileStartsEmptyAndIsKeptAside() {
    QFETCH(QByteArray, content);
    const QString dir = testsupport::makeTempDir();
    const QString path = dir + QStringLiteral("/prefs.json");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();

    Preferences prefs(path);
    QVERIFY(!prefs.load());
    QVERIFY(prefs.keys().isEmpty());
    const QStringList aside = QDir(dir).entryList({QStringLiteral("prefs.json.corrupt-*")}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QFile kept(dir + QLatin1Char('/') + aside.first());
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), content);

    // The store works normally afterwards.
    prefs.setString(QStringLiteral("k"), QStringLiteral("v"));
    Preferences again(path);
    QVERIFY(again.load());
    QCOMPARE(again.getString(QStringLiteral("k")), QStringLiteral("v"));
}

void TestPreferences::typedReadsRefuseOtherTypes() {
    Preferences prefs;
    prefs.setString(QStringLiteral("s"), QStringLiteral("12"));
    prefs.setDouble(QStringLiteral("d"), 1.5);
    prefs.setDouble(QStringLiteral("huge"), 1e300);
    QCOMPARE(prefs.getInt(QStringLiteral("s")), std::nullopt);
    QCOMPARE(prefs.getBool(QStringLiteral("s")), std::nullopt);
    QCOMPARE(prefs.getInt(QStringLiteral("d")), std::nullopt);
    QCOMPARE(prefs.getInt(QStringLiteral("huge")), std::nullopt);
    QCOMPARE(prefs.getDouble(QStringLiteral("d")), 1.5);
    QCOMPARE(prefs.getString(QStringLiteral("missing")), std::nullopt);
}

QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
