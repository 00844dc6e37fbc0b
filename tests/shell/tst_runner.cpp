#include "TestSupport.h"

#include <QProcess>
#include <QTest>

// Starts the real kiosk offscreen and checks what its first frame shows.
class TestRunner : public QObject {
    Q_OBJECT
private slots:
    void startsOnLoginWithEmptyPreferences();
    void refusesToStartWithoutConfig();
};

namespace {
QProcessEnvironment cleanEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = testsupport::makeTempDir();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), testsupport::makeTempDir());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return env;
}
} // namespace

void TestRunner::startsOnLoginWithEmptyPreferences() {
    QProcess kiosk;
    QProcessEnvironment env = cleanEnvironment();
    env.insert(QStringLiteral("VORNEX_CONFIG"), QStringLiteral(EXAMPLE_CONFIG));
    env.insert(QStringLiteral("VORNEX_EXIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
    kiosk.setProcessEnvironment(env);
    kiosk.start(QStringLiteral(KIOSK_BINARY), {});
    QVERIFY(kiosk.waitForFinished(30000));
    const QString out = QString::fromUtf8(kiosk.readAllStandardOutput());
    const QString err = QString::fromUtf8(kiosk.readAllStandardError());
    QCOMPARE(kiosk.exitCode(), 0);
    QVERIFY2(out.contains(QStringLiteral("route /login page /login")), qPrintable(out + err));
    // Any QML or Qt warning fails the start; only the keyring notice is expected on this machine.
    for (const QString &line : err.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.contains(QStringLiteral("vornex.secrets")) ||
            line.startsWith(QStringLiteral("QStandardPaths")))
            continue;
        QVERIFY2(!line.contains(QStringLiteral(" W ")) && !line.contains(QStringLiteral(" E ")) &&
                     !line.contains(QStringLiteral("qrc:/")),
                 qPrintable(line));
    }
}

void TestRunner::refusesToStartWithoutConfig() {
    QProcess kiosk;
    QProcessEnvironment env = cleanEnvironment();
    env.insert(QStringLiteral("VORNEX_CONFIG"), testsupport::makeTempDir() + QStringLiteral("/absent.json"));
    kiosk.setProcessEnvironment(env);
    kiosk.start(QStringLiteral(KIOSK_BINARY), {});
    QVERIFY(kiosk.waitForFinished(30000));
    QCOMPARE(kiosk.exitCode(), 2);
    const QString err = QString::fromUtf8(kiosk.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("absent.json")) && err.contains(QStringLiteral("file not found")),
             qPrintable(err));
}

QTEST_GUILESS_MAIN(TestRunner)
#include "tst_runner.moc"
