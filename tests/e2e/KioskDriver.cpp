/*
 * Runs the kiosk and its demo peers as child processes in a temporary home directory and drives
 * the kiosk as a user would. start launches the peers, adjusts the files they seeded, then
 * launches the kiosk and connects to its control socket. Taps, lookups and screenshots all pass
 * through request, which sends one line and waits for one line back. Results are gathered outside
 * the kiosk's screen: from the backend over HTTP, from the peers' logs and print files, and from
 * the kiosk's SQLite file. Several failures leave their reason in m_why.
 */
#include "KioskDriver.h"

#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTest>
#include <QUrl>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <csignal>

using namespace Qt::StringLiterals;

namespace e2e {

namespace {
// The demo restaurant's store and account (tools/demo/data/restaurant.json).
constexpr auto kStoreId = "242895c3-05ac-50ca-aec0-218d9b76eb7d";
constexpr auto kToken = "demo-token-little-lantern";
// Shared limit for control requests, peer commands and HTTP transfers. The HTTP callers wait one
// second longer, so the transfer timeout can end the reply before the wait gives up.
constexpr int kRequestMs = 5000;

// Asks with SIGTERM first so the process can shut down in order, and kills it only after five
// seconds. It can block for about seven seconds in all, and returns at once for a process that
// isn't running.
void terminate(QProcess &process) {
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(2000);
    }
}
} // namespace

KioskDriver::KioskDriver(QString testName)
    : m_test(std::move(testName)) {}

// Stops both processes while the members are still alive, because stop uses the socket, the log
// and the process objects.
KioskDriver::~KioskDriver() {
    stop();
}

QString KioskDriver::storeId() {
    return QLatin1String(kStoreId);
}

QString KioskDriver::menuProduct(const QString &productId) {
    return u"menu.product:"_s + productId;
}

QString KioskDriver::cartTile(const QString &method) {
    return u"cart.tile:"_s + method;
}

// The order is fixed: the peers seed the kiosk's files and report their addresses, the preferences
// and the prepare hook then change those files, and the kiosk starts last so that it reads the
// final state.
bool KioskDriver::start(const Options &options) {
    m_home = testsupport::makeTempDir();
    if (!startPeers(options))
        return false;
    QJsonObject preferences;
    for (auto it = options.preferences.cbegin(); it != options.preferences.cend(); ++it)
        preferences.insert(it.key(), it.value());
    if (options.stationLink)
        preferences.insert(u"posSocketPort"_s, m_peers.value(u"station"_s).section(u':', 1).toInt());
    if (!preferences.isEmpty() && !writePreferences(preferences))
        return false;
    // The hook gets the kiosk's data directory while no kiosk is running, so it can change files
    // there without competing with the app.
    if (options.prepare)
        options.prepare(m_home + u"/data/Vornex/vornex"_s);
    // Kept in a member, not passed along, so that restartKiosk launches with the same extra
    // environment.
    m_kioskEnvironment = options.extraKioskEnvironment;
    if (options.secondMs > 0)
        m_kioskEnvironment << u"VORNEX_TEST_SECOND_MS="_s + QString::number(options.secondMs);
    return startKiosk();
}

// Merges the values into the preferences the peers seeded: keys named here are replaced and the
// others stay. It fails if the file doesn't exist yet, so it must run after startPeers.
bool KioskDriver::writePreferences(const QJsonObject &values) {
    QFile file(m_home + u"/data/Vornex/vornex/preferences.json"_s);
    if (!file.open(QIODevice::ReadOnly)) {
        m_why = u"no seeded preferences file"_s;
        return false;
    }
    QJsonObject prefs = QJsonDocument::fromJson(file.readAll()).object();
    // The file was opened for reading only, so it is closed here and opened again with Truncate.
    // Without truncation a shorter document would leave the old tail behind.
    file.close();
    for (auto it = values.begin(); it != values.end(); ++it)
        prefs.insert(it.key(), it.value());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(QJsonDocument(prefs).toJson()) < 0) {
        m_why = u"cannot write the preferences file"_s;
        return false;
    }
    return true;
}

// Launches the peers and reads their standard output until a "ready" line. The lines before it are
// the only source of the addresses used later, such as the backend's URL and the station's port.
bool KioskDriver::startPeers(const Options &options) {
    const QString appSupport = m_home + u"/data/Vornex/vornex"_s;
    const QString config = m_home + u"/demo.json"_s;
    QString receiptAt = u"127.0.0.1:0"_s;
    QString kitchenAt = u"127.0.0.1:0"_s;
    if (options.printersOn9100) {
        // Loopback addresses of this run alone, so parallel runs do not meet on 9100.
        const quint32 pick = QRandomGenerator::global()->bounded(1u, 250u);
        const quint32 second = QRandomGenerator::global()->bounded(1u, 250u);
        receiptAt = u"127.%1.%2.2:9100"_s.arg(pick).arg(second);
        kitchenAt = u"127.%1.%2.3:9100"_s.arg(pick).arg(second);
    }
    QDir().mkpath(m_home + u"/peers"_s);
    m_peersProcess = std::make_unique<QProcess>();
    // Only stderr is forwarded to the test's own output. Stdout stays readable here because it
    // carries the addresses, the ready line and the command replies.
    m_peersProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList peerArguments{u"--backend-port"_s,
                              u"0"_s,
                              u"--document-store-port"_s,
                              u"0"_s,
                              u"--terminal-port"_s,
                              QString::number(options.terminalPort),
                              u"--station-port"_s,
                              u"0"_s,
                              u"--huepay-port"_s,
                              u"0"_s,
                              u"--pyng-port"_s,
                              u"0"_s,
                              u"--wallet-outcome"_s,
                              options.walletOutcome,
                              u"--windcave-outcome"_s,
                              options.windcaveOutcome,
                              u"--receipt-printer"_s,
                              receiptAt,
                              u"--kitchen-printer"_s,
                              kitchenAt,
                              u"--prints"_s,
                              m_home + u"/prints"_s,
                              u"--card-outcome"_s,
                              options.cardOutcome,
                              u"--card-delay-ms"_s,
                              QString::number(options.cardDelayMs),
                              u"--seed-kiosk"_s,
                              appSupport,
                              u"--seed-windcave"_s,
                              options.windcaveStation,
                              u"--write-config"_s,
                              config,
                              u"--thumbzup-port"_s,
                              u"0"_s,
                              u"--request-log"_s,
                              m_home + u"/peers/requests.log"_s,
                              u"--station-log"_s,
                              m_home + u"/peers/station.log"_s,
                              u"--commands"_s};
    if (!options.anzSimulator.isEmpty())
        peerArguments << u"--anz-simulator"_s << options.anzSimulator;
    peerArguments << options.extraPeerArguments;
    m_peersProcess->start(QStringLiteral(PEERS_BINARY), peerArguments);
    if (!m_peersProcess->waitForStarted(5000)) {
        m_why = u"the demo peers did not start"_s;
        return false;
    }
    const QDeadlineTimer peersDeadline(15000);
    while (!m_peers.contains(u"ready"_s) && !peersDeadline.hasExpired()) {
        // The wait is held to at least 1 ms because a negative timeout would make QProcess wait
        // without limit. A false result, from a timeout or from the peers exiting, ends the loop.
        if (!m_peersProcess->waitForReadyRead(int(std::max<qint64>(1, peersDeadline.remainingTime()))))
            break;
        m_peersPending += m_peersProcess->readAllStandardOutput();
        qsizetype nl;
        // Output can arrive in pieces, so only complete lines are taken and a partial one stays in
        // m_peersPending. The loop stops at "ready", leaving later output for peersCommand.
        while (!m_peers.contains(u"ready"_s) && (nl = m_peersPending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(m_peersPending.left(nl));
            m_peersPending.remove(0, nl + 1);
            // The first word is the key and the rest the value. "ready" has no value, which is why
            // the checks use contains and not value.
            m_peers.insert(line.section(u' ', 0, 0), line.section(u' ', 1));
        }
    }
    if (!m_peers.contains(u"ready"_s)) {
        m_why = u"the demo peers never said ready"_s;
        if (options.terminalPort != 0)
            m_why += u" (is the card terminal's port %1 taken?)"_s.arg(options.terminalPort);
        return false;
    }
    return true;
}

// Starts a kiosk on the existing home directory and returns once the control socket is connected.
// Both start and restartKiosk end here, so a restarted kiosk finds the files its predecessor left.
bool KioskDriver::startKiosk() {
    const QString socketPath = m_home + u"/control.sock"_s;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, m_home);
    env.insert(u"XDG_DATA_HOME"_s, m_home + u"/data"_s);
    env.insert(u"XDG_CONFIG_HOME"_s, m_home + u"/config"_s);
    env.insert(u"XDG_RUNTIME_DIR"_s, testsupport::makeTempDir());
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s); // the token lives in the file store the demo seeds
    env.insert(u"VORNEX_CONFIG"_s, m_home + u"/demo.json"_s);
    env.insert(u"VORNEX_TEST_CONTROL"_s, socketPath);
    // Applied after the settings above, so a test can override them. The split is at the first
    // equals sign: A=b=c sets A to b=c.
    for (const QString &pair : std::as_const(m_kioskEnvironment))
        env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    // Drops any connection to an earlier kiosk, so that the loop below connects to the new
    // process.
    m_control.abort();
    m_kiosk = std::make_unique<QProcess>();
    m_kiosk->setProcessEnvironment(env);
    // Puts stderr into the same stream that drain reads, so m_kioskLog holds both in the failure
    // message.
    m_kiosk->setProcessChannelMode(QProcess::MergedChannels);
    m_kiosk->start(QStringLiteral(KIOSK_BINARY), {});
    if (!m_kiosk->waitForStarted(5000)) {
        m_why = u"the kiosk did not start"_s;
        return false;
    }
    // The socket accepts connections only after the kiosk has got far enough to listen, so early
    // attempts are expected to fail and are repeated for up to 20 seconds. A kiosk that exits ends
    // the loop early.
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        m_control.connectToServer(socketPath);
        if (m_control.waitForConnected(200))
            break;
        drain();
        if (m_kiosk->state() == QProcess::NotRunning)
            break;
        QTest::qWait(50);
    }
    if (m_control.state() != QLocalSocket::ConnectedState) {
        drain();
        m_why = u"no test control socket from the kiosk; its log:\n"_s + m_kioskLog;
        return false;
    }
    return true;
}

// Simulates a crash: SIGKILL can't be handled, so the kiosk has no chance to save or clean up. The
// home directory and the peers remain, ready for restartKiosk. Returns false if no kiosk was
// running.
bool KioskDriver::killKiosk() {
    if (!m_kiosk || m_kiosk->state() == QProcess::NotRunning)
        return false;
    m_control.abort();
    ::kill(pid_t(m_kiosk->processId()), SIGKILL);
    const bool gone = m_kiosk->waitForFinished(5000);
    // Output written before the kill can still be read after the process has ended. Draining
    // before the marker keeps it on the right side of the line in the log.
    drain();
    m_kioskLog += u"\n--- killed ---\n"_s;
    return gone;
}

// Refuses while a kiosk is running, since startKiosk replaces m_kiosk and two kiosks would share
// one home directory.
bool KioskDriver::restartKiosk() {
    if (kioskRunning())
        return false;
    return startKiosk();
}

bool KioskDriver::kioskRunning() const {
    return m_kiosk && m_kiosk->state() != QProcess::NotRunning;
}

// Sends one line and waits for the peers to echo it as the acknowledgement. Other complete lines
// found on the way are discarded, and whatever follows the echo stays buffered for the next
// command.
bool KioskDriver::peersCommand(const QByteArray &command) {
    if (!m_peersProcess || m_peersProcess->state() != QProcess::Running)
        return false;
    m_peersProcess->write(command + '\n');
    const QDeadlineTimer deadline(kRequestMs);
    while (!deadline.hasExpired()) {
        qsizetype nl;
        // Handles buffered lines before waiting, because the answer may already have been read
        // along with earlier output.
        while ((nl = m_peersPending.indexOf('\n')) >= 0) {
            const QByteArray line = m_peersPending.left(nl);
            m_peersPending.remove(0, nl + 1);
            if (line == command)
                return true;
        }
        if (!m_peersProcess->waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            break;
        m_peersPending += m_peersProcess->readAllStandardOutput();
    }
    m_why = u"the demo peers did not answer \""_s + QString::fromUtf8(command) + u'"';
    return false;
}

bool KioskDriver::backendDown() {
    return peersCommand("backend down");
}

bool KioskDriver::backendUp() {
    return peersCommand("backend up");
}

// Collects what one run left in each place into a single value, so a test can compare the backend,
// the kiosk's database, the printers and the station. The sources are read one after another, so
// the kiosk should have settled first.
RoadEvidence KioskDriver::evidence() {
    RoadEvidence e;
    e.backendOrders = backendOrders();
    e.backendRequests = backendRequests();
    e.orderRows = databaseRows(
        u"SELECT uuid, amount, payment_status AS paymentStatus FROM orders ORDER BY created_at"_s);
    e.transactionRows = databaseRows(u"SELECT uuid, order_id AS orderId, status FROM transactions"_s);
    // The queue keeps its enums as numbers, in their declaration order.
    e.syncJobRows = databaseRows(
        u"SELECT CASE type WHEN 0 THEN 'ORDER' WHEN 1 THEN 'TRANSACTION' WHEN 2 THEN 'BOOKING' ELSE "
        u"'DUNMERE' END "
        u"AS type, CASE action WHEN 0 THEN 'CREATE' ELSE 'UPDATE' END AS action, CASE status WHEN 0 THEN "
        u"'PENDING' WHEN 1 THEN 'SUCCEED' ELSE 'FAILED' END AS status FROM sync_jobs ORDER BY rowid"_s);
    e.receipts = printed(u"receipt"_s);
    e.kitchenTickets = printed(u"kitchen"_s);
    e.stationMessages = stationMessages();
    return e;
}

bool KioskDriver::stationDropsNextOrder() {
    return peersCommand("station drop-next-order");
}

// One entry per non-empty line of the station's log. A log that can't be opened gives an empty
// list, the same as a station that received nothing.
QStringList KioskDriver::stationMessages() const {
    QFile log(m_home + u"/peers/station.log"_s);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QStringList KioskDriver::backendRequests() const {
    QFile log(m_home + u"/peers/requests.log"_s);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Stands in for the customer's phone by fetching the payment URL. It counts as paid only if the
// reply finishes in time and without a network or HTTP error.
bool KioskDriver::payByPhone(const QString &url) {
    QNetworkAccessManager network;
    QNetworkRequest get{QUrl(url)};
    get.setTransferTimeout(kRequestMs);
    QNetworkReply *reply = network.get(get);
    // qWaitFor keeps the event loop running, which the network reply needs in order to finish.
    const bool paid = QTest::qWaitFor([reply] { return reply->isFinished(); }, kRequestMs + 1000) &&
                      reply->error() == QNetworkReply::NoError;
    reply->deleteLater();
    return paid;
}

// Lists the files under the home directory, hidden ones included, but leaves out what the peers
// and this driver put there: prints, logs, the configuration and the control socket. The seeded
// app data is still listed.
QStringList KioskDriver::kioskFiles() const {
    QStringList files;
    QDirIterator it(m_home, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Removes the home directory and the slash after it, so the names below are matched from
        // the top of the home directory only.
        const QString inside = path.mid(m_home.size() + 1);
        if (inside.startsWith(u"prints/"_s) || inside.startsWith(u"peers/"_s) || inside == u"demo.json"_s ||
            inside == u"control.sock"_s)
            continue;
        files << path;
    }
    return files;
}

// Ends the kiosk before the peers, so its backend and devices are still there while it shuts down.
// A second call does no harm, because terminate skips processes that have ended.
void KioskDriver::stop() {
    m_control.abort();
    if (m_kiosk) {
        terminate(*m_kiosk);
        drain();
    }
    if (m_peersProcess)
        terminate(*m_peersProcess);
}

void KioskDriver::drain() {
    if (m_kiosk)
        m_kioskLog += QString::fromUtf8(m_kiosk->readAll());
}

// Failures come back as text starting with "error", not as a separate status. Callers that compare
// with "ok" then fail, and callers that parse JSON get an empty result.
QByteArray KioskDriver::request(const QByteArray &line) {
    if (m_control.state() != QLocalSocket::ConnectedState)
        return "error not connected";
    // A reply that came after its request gave up would answer the next one.
    m_control.readAll();
    m_control.write(line + '\n');
    m_control.flush();
    const QDeadlineTimer deadline(kRequestMs);
    // Waits for a whole line, since a long reply may arrive in several pieces.
    while (!m_control.canReadLine() && !deadline.hasExpired()) {
        if (!m_control.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            break;
    }
    drain();
    if (!m_control.canReadLine())
        return "error no answer";
    return m_control.readLine().trimmed();
}

// Looks up an item's box, enabled flag and text. Any reply that isn't a filled JSON object,
// including the error texts from request, counts as not shown.
std::optional<ShownItem> KioskDriver::find(const QString &objectName) {
    const QByteArray reply = request("find " + objectName.toUtf8());
    const QJsonObject o = QJsonDocument::fromJson(reply).object();
    if (o.isEmpty())
        return std::nullopt;
    return ShownItem{QRectF(o[u"x"].toDouble(), o[u"y"].toDouble(), o[u"w"].toDouble(), o[u"h"].toDouble()),
                     o[u"enabled"].toBool(), o[u"text"].toString()};
}

bool KioskDriver::waitFor(const QString &objectName, int timeoutMs) {
    return QTest::qWaitFor([&] { return find(objectName).has_value(); }, timeoutMs);
}

bool KioskDriver::waitGone(const QString &objectName, int timeoutMs) {
    return QTest::qWaitFor([&] { return !find(objectName).has_value(); }, timeoutMs);
}

// Needs both the reported route and a visible item named after it, so a route that has changed
// before its page appears isn't enough.
bool KioskDriver::waitRoute(const QString &route, int timeoutMs) {
    return QTest::qWaitFor([&] { return this->route() == route && find(route).has_value(); }, timeoutMs);
}

QString KioskDriver::route() {
    return QString::fromUtf8(request("route"));
}

// Returns the names the kiosk reports for the prefix, in the order of its reply. An error reply
// isn't a JSON array and gives an empty list.
QStringList KioskDriver::names(const QString &prefix) {
    QStringList shown;
    for (const QJsonValue &name : QJsonDocument::fromJson(request("names " + prefix.toUtf8())).array())
        shown << name.toString();
    return shown;
}

QString KioskDriver::textOf(const QString &objectName) {
    const auto shown = find(objectName);
    return shown ? shown->text : QString();
}

// Sends a pointer event such as "press 120 45.5". The verb may be press, move or release, and the
// caller must pair each press with a release.
bool KioskDriver::press(const char *verb, QPointF at) {
    return request(QByteArray(verb) + ' ' + QByteArray::number(at.x()) + ' ' + QByteArray::number(at.y())) ==
           "ok";
}

// Waits until the item is both shown and enabled, then presses and releases at the centre of the
// box from that last lookup. An item still moving could have left that point, as the position
// isn't read again.
bool KioskDriver::tap(const QString &objectName, int timeoutMs) {
    std::optional<ShownItem> shown;
    if (!QTest::qWaitFor([&] { return (shown = find(objectName)) && shown->enabled; }, timeoutMs))
        return false;
    const QPointF at = shown->box.center();
    return press("press", at) && press("release", at);
}

// Keeps the pointer down until the condition holds or time runs out. Unlike tap it doesn't wait
// for the item, which must already be shown and enabled.
bool KioskDriver::holdUntil(const QString &objectName, const std::function<bool()> &shown, int timeoutMs) {
    const auto item = find(objectName);
    if (!item || !item->enabled)
        return false;
    const QPointF at = item->box.center();
    if (!press("press", at))
        return false;
    const bool done = QTest::qWaitFor(shown, timeoutMs);
    // The release comes first in the expression so that it is sent after a timeout too. With the
    // operands swapped, a failed wait would leave the pointer down.
    return press("release", at) && done;
}

// Drags from the item's centre by dx and dy in eight equal moves. A dx of -400 gives moves of -50
// about 16 ms apart, so the whole drag takes at least 128 ms.
bool KioskDriver::flick(const QString &objectName, double dx, double dy) {
    const auto shown = find(objectName);
    if (!shown)
        return false;
    QPointF at = shown->box.center();
    if (!press("press", at))
        return false;
    constexpr int kSteps = 8;
    for (int i = 0; i < kSteps; ++i) {
        at += QPointF(dx / kSteps, dy / kSteps);
        QTest::qWait(16); // one frame: the flick's speed comes from the time between moves
        if (!press("move", at))
            return false;
    }
    return press("release", at);
}

// Taps one on-screen key per character: with the prefix "key:", the text "a b" taps key:a,
// key:space and key:b. Names are case-sensitive as built, and the first key not ready within three
// seconds stops the typing.
bool KioskDriver::typeKeys(const QString &prefix, const QString &text) {
    for (const QChar c : text) {
        const QString key = c == u' ' ? u"space"_s : QString(c);
        if (!tap(prefix + key, 3000))
            return false;
    }
    return true;
}

// Sends the whole text in one request, bypassing the on-screen keys. The text must not contain a
// newline, because a newline ends a request.
bool KioskDriver::typeHardware(const QString &text) {
    return request("keys " + text.toUtf8()) == "ok";
}

// The kiosk writes the picture itself, and the path is returned only if it answers "ok". For a
// test named pay, a first shot of /menu becomes pay-01-_menu.png. The counter also advances on
// failure, so numbers aren't reused.
QString KioskDriver::shot(const QString &step) {
    const QString dir = QStringLiteral(E2E_SHOTS_DIR);
    QDir().mkpath(dir);
    QString name = step;
    name.replace(u'/', u'_');
    const QString path =
        u"%1/%2-%3-%4.png"_s.arg(dir, m_test, QString::number(++m_shots).rightJustified(2, u'0'), name);
    return request("shot " + path.toUtf8()) == "ok" ? path : QString();
}

// Asks the backend directly, so the result shows what really reached it and not what the kiosk
// believes. A timeout sets m_why and still returns an array, empty if no usable reply came.
QJsonArray KioskDriver::backendOrders() {
    QNetworkAccessManager network;
    QNetworkRequest get(
        QUrl(m_peers.value(u"backend"_s) + u"/store/"_s + QLatin1String(kStoreId) + u"/order/pageList"_s));
    get.setRawHeader("Authorization", kToken);
    get.setTransferTimeout(kRequestMs);
    QNetworkReply *reply = network.get(get);
    if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, kRequestMs + 1000))
        m_why = u"the backend did not answer the order list"_s;
    const QJsonArray records = QJsonDocument::fromJson(reply->readAll()).object()[u"records"].toArray();
    reply->deleteLater();
    return records;
}

// Returns the text of each print whose file name starts with the printer's name, sorted by file
// name. That order is what callers see as the printing order.
QStringList KioskDriver::printed(const QString &printer) {
    QDir folder(m_home + u"/prints"_s);
    QStringList texts;
    const QFileInfoList files = folder.entryInfoList({printer + u"*.txt"_s}, QDir::Files, QDir::Name);
    for (const QFileInfo &info : files) {
        QFile file(info.filePath());
        if (file.open(QIODevice::ReadOnly))
            texts << QString::fromUtf8(file.readAll());
    }
    return texts;
}

// A missing file and an empty one both give an empty string.
QString KioskDriver::appFile(const QString &name) const {
    QFile file(m_home + u"/data/Vornex/vornex/"_s + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Opens the kiosk's database read-only, so a query can't alter what is being checked. Each row
// maps column names, or their AS aliases, to text: an amount of 1250 comes back as "1250". On an
// error m_why is set and the rows read so far are returned.
QList<QMap<QString, QString>> KioskDriver::databaseRows(const QString &sql) {
    QList<QMap<QString, QString>> rows;
    try {
        SQLite::Database db((m_home + u"/Documents/ruzuvuri.sqlite"_s).toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement query(db, sql.toStdString());
        while (query.executeStep()) {
            QMap<QString, QString> row;
            for (int i = 0; i < query.getColumnCount(); ++i)
                row.insert(QString::fromUtf8(query.getColumnName(i)),
                           QString::fromUtf8(query.getColumn(i).getString()));
            rows << row;
        }
    } catch (const std::exception &e) {
        m_why = u"database: "_s + QString::fromUtf8(e.what());
    }
    return rows;
}

} // namespace e2e

// Shared opening for tests that need a filled cart: from the home page through the menu to /cart.
// A failed QVERIFY2 returns only from this function, so the caller must check for failure before
// going on.
void takeAwayNoodlesToCart(e2e::KioskDriver &kiosk) {
    ROAD_STEP(kiosk, kiosk.tap(u"home.takeAway"_s), "tap takeAway");
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/menu"_s), "/menu");
    const QStringList rail = kiosk.names(u"menu.category:"_s);
    // rail[1] below depends on the category order, so a changed menu should fail here with the
    // names listed.
    QVERIFY2(rail.size() == 6, qPrintable(u"menu rail: "_s + rail.join(u", "_s)));
    ROAD_STEP(kiosk, kiosk.tap(rail[1]), "tap Noodles");
    ROAD_STEP(kiosk, kiosk.tap(e2e::KioskDriver::menuProduct(u"1ebef64c-542f-559a-a2aa-b7bd71a0aa69"_s)),
              "tap Zha Jiang Noodles");
    // The product dialog is optional: if none opens within 1.5 seconds there is nothing to
    // confirm, and the waitGone that follows passes at once.
    if (kiosk.waitFor(u"dialog:ProductDialog"_s, 1500))
        ROAD_STEP(kiosk, kiosk.tap(u"product.confirm"_s), "add to the cart");
    ROAD_STEP(kiosk, kiosk.waitGone(u"dialog:ProductDialog"_s), "dialog closed");
    ROAD_STEP(kiosk, kiosk.tap(u"menu.viewCart"_s), "view the cart");
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/cart"_s), "/cart");
}
