// The peers program as scripts/demo runs it, and the kiosk started against it, signed in.
#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

// Runs the peers program and then the kiosk as two real processes. The peers are started on port 0
// throughout, told to seed a data folder and write a config, and their announcement lines are read
// until "ready". After that the kiosk starts with an environment pointing at that folder and
// config, so the order matters. The kiosk must exit cleanly on the home page with a quiet error
// stream, and the peers must then stop in good order on SIGTERM.
class TestDemoKiosk : public QObject {
    Q_OBJECT
private slots:
    void kioskOpensHomeAgainstThePeers();
};

namespace {

// Reads the program's lines until "ready" (or it ends, or time runs out).
QStringList readUntilReady(QProcess &peers, int limitMs) {
    // Bytes after the last newline stay in `pending` between reads, so a line that arrives in two
    // pieces is joined. An unfinished line is dropped when the loop ends, and the caller sees a
    // timeout as a list without "ready".
    QStringList lines;
    QByteArray pending;
    const QDeadlineTimer deadline(limitMs);
    while (!deadline.hasExpired() && !lines.contains(u"ready"_s)) {
        // The floor of 1 ms covers a deadline that runs out between the loop test and this call. A
        // false result means the time is up or the process has ended.
        if (!peers.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            break;
        pending += peers.readAllStandardOutput();
        qsizetype nl;
        // One read can carry several lines: "a\nb\nre" yields "a" and "b" and leaves "re" for the
        // next read. Decoding whole lines keeps a multi-byte character from being split.
        while ((nl = pending.indexOf('\n')) >= 0) {
            lines << QString::fromUtf8(pending.left(nl));
            pending.remove(0, nl + 1);
        }
    }
    return lines;
}

} // namespace

void TestDemoKiosk::kioskOpensHomeAgainstThePeers() {
    const QString home = testsupport::makeTempDir();
    // This must match XDG_DATA_HOME below plus "/Vornex/vornex", or the kiosk would not find what
    // the peers seeded.
    const QString appSupport = home + u"/data/Vornex/vornex"_s;
    const QString config = home + u"/demo.json"_s;
    QProcess peers;
    peers.setProcessChannelMode(QProcess::SeparateChannels);
    // Port 0 lets the system choose free ports, so the test does not collide with a running demo
    // or a parallel run.
    peers.start(QStringLiteral(PEERS_BINARY), {u"--backend-port"_s,
                                               u"0"_s,
                                               u"--document-store-port"_s,
                                               u"0"_s,
                                               u"--terminal-port"_s,
                                               u"0"_s,
                                               u"--station-port"_s,
                                               u"0"_s,
                                               u"--huepay-port"_s,
                                               u"0"_s,
                                               u"--pyng-port"_s,
                                               u"0"_s,
                                               u"--receipt-printer"_s,
                                               u"127.0.0.1:0"_s,
                                               u"--kitchen-printer"_s,
                                               u"127.0.0.1:0"_s,
                                               u"--prints"_s,
                                               home + u"/prints"_s,
                                               u"--thumbzup-port"_s,
                                               u"0"_s,
                                               u"--seed-kiosk"_s,
                                               appSupport,
                                               u"--write-config"_s,
                                               config});
    QVERIFY(peers.waitForStarted(5000));
    const QStringList lines = readUntilReady(peers, 15000);
    QStringList names;
    for (const QString &line : lines)
        names << line.section(u' ', 0, 0);
    // Names, count and order must match exactly, which also makes a timeout or an early exit fail
    // here.
    QCOMPARE(names,
             (QStringList{u"backend"_s, u"document-store"_s, u"card-terminal"_s, u"thumbzup-terminal"_s,
                          u"station"_s, u"receipt-printer"_s, u"kitchen-printer"_s, u"huepay"_s, u"pyng"_s,
                          u"prints"_s, u"linkly-cloud"_s, u"linkly-cloud-account"_s, u"ready"_s}));
    for (const QString &line : lines.mid(0, 9))
        QVERIFY2(line.contains(u"127.0.0.1:"_s) && !line.endsWith(u":0"_s), qPrintable(line));

    QProcess kiosk;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, home);
    env.insert(u"XDG_DATA_HOME"_s, home + u"/data"_s);
    env.insert(u"XDG_CONFIG_HOME"_s, home + u"/config"_s);
    env.insert(u"XDG_RUNTIME_DIR"_s, testsupport::makeTempDir());
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s); // the token lives in the file store the demo seeds
    env.insert(u"VORNEX_CONFIG"_s, config);
    // The kiosk is expected to quit by itself, which lets the wait below end without a signal.
    env.insert(u"VORNEX_EXIT_AFTER_FIRST_FRAME"_s, u"1"_s);
    kiosk.setProcessEnvironment(env);
    kiosk.start(QStringLiteral(KIOSK_BINARY), {});
    QVERIFY(kiosk.waitForFinished(30000));
    const QString out = QString::fromUtf8(kiosk.readAllStandardOutput());
    const QString err = QString::fromUtf8(kiosk.readAllStandardError());
    QCOMPARE(kiosk.exitCode(), 0);
    QVERIFY2(out.contains(u"route /home page /home"_s), qPrintable(out + err));
    // Lines about the secret store or from QStandardPaths are tolerated in this environment.
    // Another line fails the test if it carries a W or E level mark or a qrc:/ path.
    for (const QString &line : err.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.contains(u"vornex.secrets"_s) || line.startsWith(u"QStandardPaths"_s))
            continue;
        QVERIFY2(!line.contains(u" W "_s) && !line.contains(u" E "_s) && !line.contains(u"qrc:/"_s),
                 qPrintable(line));
    }

    ::kill(pid_t(peers.processId()), SIGTERM);
    QVERIFY(peers.waitForFinished(5000));
    // A process killed by the signal itself would report CrashExit, so a normal exit shows that
    // the peers handled SIGTERM.
    QCOMPARE(peers.exitStatus(), QProcess::NormalExit);
    QCOMPARE(peers.exitCode(), 0);
    QVERIFY(peers.readAllStandardOutput().contains("stopped"));
}

QTEST_GUILESS_MAIN(TestDemoKiosk)
#include "tst_demokiosk.moc"
