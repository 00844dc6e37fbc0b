/*
 * Checks the installation config, the secret store, the day and display helpers and what sign-out
 * removes. The config tests write a JSON file and hand its path to Constants::setEnvironment,
 * which throws ConfigError on refusal and otherwise fills values that are read through static
 * calls. Those values outlive a test slot, so a test that reads them loads its own file first. The
 * other tests work on objects of their own or on plain arguments.
 */
#include "TestSupport.h"
#include "utils/Constants.h"
#include "utils/DateTimeUtil.h"
#include "utils/SecretStore.h"
#include "utils/SpUtil.h"

#include <QFile>
#include <QTest>

// Installation config, secret store, date helpers and the sign-out keys.
class TestEnvironment : public QObject {
    Q_OBJECT
private slots:
    void configRefusesWhatIsMissing_data();
    void configRefusesWhatIsMissing();
    void configReadsValues();
    void apiAddressMustBeHttpsOffLoopback_data();
    void apiAddressMustBeHttpsOffLoopback();
    void dayBounds_data();
    void dayBounds();
    void formatDisplayUsesLocalTime();
    void fileSecretsArePrivateAndSurvive();
    void logoutKeepsStoreAndSettings();
};

namespace {
// Returns the path of the file written. The QFile is destroyed on return, which flushes and closes
// it, so the content is on disk before the caller has it read.
QString writeFile(const QByteArray &content) {
    const QString path = testsupport::makeTempDir() + QStringLiteral("/vornex.json");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
}
// Long enough to be accepted as APIKEY, so the rows that use it are refused for some other reason.
const QByteArray kKey = "Hx7pLm2QvB9tRc4NwZ8kYd3GsF6jTa1E";
} // namespace

void TestEnvironment::configRefusesWhatIsMissing_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("mentions");
    // The second column is a piece of text the error must contain, which proves that the file was
    // refused for the intended reason and not by an earlier check.
    QTest::newRow("not json") << QByteArray("{ APIRUI: ") << QStringLiteral("not valid JSON");
    QTest::newRow("array") << QByteArray("[]") << QStringLiteral("not a JSON object");
    QTest::newRow("no api") << QByteArray("{\"WHERE_AM_I\":\"prod\",\"APIKEY\":\"" + kKey + "\"}")
                            << QStringLiteral("\"APIRUI\"");
    QTest::newRow("no key") << QByteArray("{\"APIRUI\":\"https://api.example.test\",\"WHERE_AM_I\":\"prod\"}")
                            << QStringLiteral("\"APIKEY\"");
    QTest::newRow("short key")
        << QByteArray("{\"APIRUI\":\"https://a.test\",\"WHERE_AM_I\":\"prod\",\"APIKEY\":\"abc\"}")
        << QStringLiteral("\"APIKEY\"");
    QTest::newRow("ftp api")
        << QByteArray("{\"APIRUI\":\"ftp://a.test\",\"WHERE_AM_I\":\"prod\",\"APIKEY\":\"" + kKey + "\"}")
        << QStringLiteral("\"APIRUI\"");
    // The key is present but holds a number; the error must name it just as if it were missing.
    QTest::newRow("number") << QByteArray("{\"APIRUI\":1}") << QStringLiteral("\"APIRUI\"");
    // A complete config, so the rows built on it can fail only through what is put after it.
    const QByteArray good =
        "{\"APIRUI\":\"https://a.test\",\"WHERE_AM_I\":\"prod\",\"APIKEY\":\"" + kKey + "\"}";
    constexpr qsizetype kCap = 1024 * 1024;
    // The value alone fills 1 MiB, so the JSON around it takes the file past the cap.
    QTest::newRow("over the size cap")
        << QByteArray("{\"APIRUI\":\"" + QByteArray(kCap, 'a') + "\"}") << QStringLiteral("1 MiB");
    // The spaces fill the file to exactly 1 MiB and the x is one byte more. A reader that cut the
    // content at the cap would see a valid object with trailing blanks and accept it, so the size
    // has to be refused as such.
    QTest::newRow("bytes after the object, past the cap")
        << good + QByteArray(kCap - good.size(), ' ') + "x" << QStringLiteral("1 MiB");
    // The same stray x well under the cap is reported as a JSON error, not as a size error.
    QTest::newRow("bytes after the object") << good + "x" << QStringLiteral("not valid JSON");
}

void TestEnvironment::configRefusesWhatIsMissing() {
    QFETCH(QByteArray, content);
    QFETCH(QString, mentions);
    const QString path = writeFile(content);
    try {
        Constants::setEnvironment(path);
        QFAIL("accepted a bad config");
    } catch (const ConfigError &e) {
        const QString message = QString::fromUtf8(e.what());
        // The path must be in the message so that whoever installs the kiosk can tell which file
        // to correct.
        QVERIFY2(message.contains(path), qPrintable(message));
        QVERIFY2(message.contains(mentions), qPrintable(message));
    }
    // A file that does not exist raises the same exception type as a bad one, so callers need one
    // handler.
    QVERIFY_THROWS_EXCEPTION(ConfigError, Constants::setEnvironment(path + QStringLiteral(".missing")));
}

void TestEnvironment::configReadsValues() {
    Constants::setEnvironment(writeFile("{\"APIRUI\":\"https://api.example.test/\",\"WHERE_AM_I\":\"prod\","
                                        "\"APIKEY\":\"" +
                                        kKey + "\",\"pyngBase\":\"https://p.test\"}"));
    // The slash at the end of the configured address is dropped, so paths can be joined to it with
    // their own slash.
    QCOMPARE(Constants::apiUri(), QStringLiteral("https://api.example.test"));
    QCOMPARE(Constants::whereAmI(), QStringLiteral("prod"));
    QCOMPARE(Constants::apiKey(), QString::fromLatin1(kKey));
    QCOMPARE(Constants::value(QStringLiteral("pyngBase")), QStringLiteral("https://p.test"));
    // An absent key is an empty optional through value() but an exception through required();
    // choose by whether the kiosk can run without it.
    QCOMPARE(Constants::value(QStringLiteral("absent")), std::nullopt);
    QVERIFY_THROWS_EXCEPTION(ConfigError, Constants::required(QStringLiteral("absent")));
}

void TestEnvironment::apiAddressMustBeHttpsOffLoopback_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("https") << QStringLiteral("https://api.example.test") << true;
    QTest::newRow("http elsewhere") << QStringLiteral("http://api.example.test") << false;
    // A private network address is not loopback, so plain http is refused there too.
    QTest::newRow("http on the LAN") << QStringLiteral("http://192.168.1.20:8080") << false;
    QTest::newRow("http on a name that starts like loopback")
        << QStringLiteral("http://127.0.0.1.example.test") << false;
    QTest::newRow("http to 127.0.0.1") << QStringLiteral("http://127.0.0.1:4010") << true;
    // The whole 127.x.x.x range counts as loopback, not just 127.0.0.1.
    QTest::newRow("http to 127.8.9.10") << QStringLiteral("http://127.8.9.10") << true;
    QTest::newRow("http to ::1") << QStringLiteral("http://[::1]:4010") << true;
    QTest::newRow("http to localhost") << QStringLiteral("http://localhost:4010") << true;
}

// Handles both outcomes. An accepted address must be returned unchanged, and a refusal must name
// the file, the key and https, so that the message alone explains what to change.
void TestEnvironment::apiAddressMustBeHttpsOffLoopback() {
    QFETCH(QString, address);
    QFETCH(bool, accepted);
    const QString path = writeFile("{\"APIRUI\":\"" + address.toUtf8() +
                                   "\",\"WHERE_AM_I\":\"prod\",\"APIKEY\":\"" + kKey + "\"}");
    try {
        Constants::setEnvironment(path);
        QVERIFY2(accepted, "accepted a plain-text backend address");
        QCOMPARE(Constants::apiUri(), address);
    } catch (const ConfigError &e) {
        const QString message = QString::fromUtf8(e.what());
        QVERIFY2(!accepted, qPrintable(message));
        QVERIFY2(message.contains(path) && message.contains(QStringLiteral("\"APIRUI\"")) &&
                     message.contains(QStringLiteral("https")),
                 qPrintable(message));
    }
}

// The instants are in UTC while the day is Sydney's. In the normal row 13:45 UTC is 23:45 local
// time, so the day began at 14:00 UTC the day before. On the changeover days start and end have
// different offsets: in spring the day starts at UTC+10 and ends at UTC+11, hence 14:00 to
// 12:59:59. Adding 24 hours to the start would miss that. The end is the last whole second of the
// day, not the next midnight.
void TestEnvironment::dayBounds_data() {
    QTest::addColumn<QDateTime>("instant");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    const QTimeZone utc = QTimeZone::utc();
    // 1 May 2024, AEST (UTC+10).
    QTest::newRow("normal day") << QDateTime(QDate(2024, 5, 1), QTime(13, 45), utc)
                                << QDateTime(QDate(2024, 4, 30), QTime(14, 0), utc)
                                << QDateTime(QDate(2024, 5, 1), QTime(13, 59, 59), utc);
    // 6 Oct 2024: clocks go forward at 02:00, the day has 23 hours.
    QTest::newRow("spring forward") << QDateTime(QDate(2024, 10, 6), QTime(3, 0), utc)
                                    << QDateTime(QDate(2024, 10, 5), QTime(14, 0), utc)
                                    << QDateTime(QDate(2024, 10, 6), QTime(12, 59, 59), utc);
    // 7 Apr 2024: clocks go back at 03:00, the day has 25 hours.
    QTest::newRow("fall back") << QDateTime(QDate(2024, 4, 7), QTime(10, 0), utc)
                               << QDateTime(QDate(2024, 4, 6), QTime(13, 0), utc)
                               << QDateTime(QDate(2024, 4, 7), QTime(13, 59, 59), utc);
}

void TestEnvironment::dayBounds() {
    QFETCH(QDateTime, instant);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    const QTimeZone sydney("Australia/Sydney");
    // A zone looked up by name is invalid if the machine has no data for it; this tells that case
    // apart from wrong arithmetic.
    QVERIFY(sydney.isValid());
    QCOMPARE(DateTimeUtil::getStartOfThisDay(instant, sydney), start);
    QCOMPARE(DateTimeUtil::getEndOfThisDay(instant, sydney), end);
    // QDateTime compares instants whatever their zone, so the comparisons above would also pass
    // for local times. That the result is in UTC needs its own check.
    QCOMPARE(DateTimeUtil::getStartOfThisDay(instant, sydney).timeSpec(), Qt::UTC);
}

void TestEnvironment::formatDisplayUsesLocalTime() {
    // Time zero is midnight UTC, and Brisbane is ten hours ahead.
    QCOMPARE(DateTimeUtil::formatDisplay(0, QStringLiteral("HH:mm:ss"), QTimeZone("Australia/Brisbane")),
             QStringLiteral("10:00:00"));
    // The argument counts milliseconds; read as seconds it would land far in the future.
    QCOMPARE(
        DateTimeUtil::formatDisplay(1714540000000, QStringLiteral("yyyy-MM-dd: HH:mm:ss"), QTimeZone::utc()),
        QStringLiteral("2024-05-01: 05:06:40"));
}

void TestEnvironment::fileSecretsArePrivateAndSurvive() {
    const QString path = testsupport::makeTempDir() + QStringLiteral("/secrets.json");
    {
        FileSecretStore store(path);
        // Loading has to succeed before this test has written anything to the path.
        QVERIFY(store.load());
        store.set(QStringLiteral("accessToken"), QStringLiteral("t0ken"));
        store.set(QStringLiteral("other"), QStringLiteral("x"));
        store.remove(QStringLiteral("other"));
    }
    // Masks out the owner's bits and requires that group and others can neither read nor write the
    // file.
    QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                         QFileDevice::WriteGroup | QFileDevice::WriteOther),
             QFileDevice::Permissions());
    // The first store is gone by now, so what this one returns came from the file. That goes for
    // the removal of "other" as well as for the token.
    FileSecretStore again(path);
    QVERIFY(again.load());
    QCOMPARE(again.get(QStringLiteral("accessToken")), QStringLiteral("t0ken"));
    QCOMPARE(again.get(QStringLiteral("other")), std::nullopt);
}

void TestEnvironment::logoutKeepsStoreAndSettings() {
    Preferences prefs;
    MemorySecretStore secrets;
    secrets.set(QStringLiteral("accessToken"), QStringLiteral("t"));
    // Six keys go in and three stay. The mobile number, language and name belong to the session
    // that ends; the store, settings and printing choice belong to the kiosk.
    for (const char *key : {"storeId", "setting", "autoPrintReceipt", "mobile", "locale", "fullName"})
        prefs.setString(QString::fromLatin1(key), QStringLiteral("v"));
    SpUtil::logout(prefs, secrets);
    QCOMPARE(secrets.get(QStringLiteral("accessToken")), std::nullopt);
    QStringList left = prefs.keys();
    // Sorted so that the check does not depend on the order in which keys() lists them.
    left.sort();
    QCOMPARE(left, QStringList({QStringLiteral("autoPrintReceipt"), QStringLiteral("setting"),
                                QStringLiteral("storeId")}));
}

QTEST_GUILESS_MAIN(TestEnvironment)
#include "tst_environment.moc"
