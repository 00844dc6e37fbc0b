// The Thumbzup websocket transport against a local TLS terminal: the link check, the exact
// commands it sends, how each answer becomes an event, and what a closed link does to a sale.
#include "FakeThumbzupTerminal.h"
#include "TaskRunner.h"

#include "payspi/client/ThumbzUpWebSocket.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;
using payspi::ThumbzUpWebSocket;
using Outcome = FakeThumbzupTerminal::Outcome;

// Lets the enum be used as a data column and fetched with QFETCH. The macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(FakeThumbzupTerminal::Outcome)

namespace {

// Link always sends this set. A terminal built with the same set accepts it, one built with a
// changed set refuses the authentication.
const FakeThumbzupTerminal::Keys kKeys{
    QStringLiteral("0f8e7d6c-5b4a-4392-8170-6a5b4c3d2e1f"), QStringLiteral("MERCHANT-77"),
    QStringLiteral("c2VjcmV0LWtleS1vZi10aGUtdGVzdHMtMDAwMDA="), QStringLiteral("ACCESS0KEY0OF0TESTS9")};

struct Event {
    QString method;
    QVariant argument;
};

// A transport wired to a fake terminal, with every event it reports kept in order.
struct Link {
    // Sets up the transport but does not connect; that is left to pair(). With trusted false the
    // terminal's certificate is not among the accepted ones, so the TLS handshake has to fail. The
    // port must come from a terminal that is already listening.
    explicit Link(const FakeThumbzupCertificate &cert, bool trusted = true, quint16 port = 0) {
        payspi::ThumbzUpSettings settings;
        // "127" + "." + "0.0.1": the terminal's name resolves to the loopback address.
        settings.terminalDomain = QStringLiteral("0.0.1");
        settings.port = port;
        if (trusted)
            settings.caCertificates = {cert.certificate};
        settings.openTimeout = 5000ms;
        settings.pingTimeout = 2000ms;
        settings.authTimeout = 2000ms;
        // Much shorter than the other limits, because the row with a silent terminal has to sit
        // through it in full.
        settings.saleTimeout = 300ms;
        transport = std::make_unique<ThumbzUpWebSocket>(settings);
        // Set before init() so that events reported from then on are kept too. The lambda captures
        // this, so a Link has to stay where it was built.
        transport->handleMethodCall([this](const QString &method, const QVariant &argument) {
            events.push_back({method, argument});
            return QVariant();
        });
        payspi::PayspiInitOptions options;
        options.appKey = kKeys.applicationKey;
        options.merchantId = kKeys.merchantID;
        options.username = QStringLiteral("till-2");
        // The dashes are dropped, so "1-2-7" becomes "127", which together with the domain above
        // gives the host 127.0.0.1.
        options.serialNumber = QStringLiteral("1-2-7");
        options.secrets = QVariantMap{{"accessKey", kKeys.accessKey}, {"secretKey", kKeys.secretKey}};
        runTask(transport->init(std::nullopt, std::nullopt, options));
    }

    // Events of one name in the order they arrived. An argument that is not a map turns into an
    // empty one, which is why statuses() reads the status events separately as text.
    [[nodiscard]] QList<QVariantMap> of(const QString &method) const {
        QList<QVariantMap> found;
        for (const Event &e : events) {
            if (e.method == method)
                found << e.argument.toMap();
        }
        return found;
    }
    [[nodiscard]] QStringList statuses() const {
        QStringList found;
        for (const Event &e : events) {
            if (e.method == QLatin1String("statusChanged"))
                found << e.argument.toString();
        }
        return found;
    }
    // Runs the event loop until the latest pairing event is marked finished, or gives up and
    // returns false. With no event yet the pairing counts as running.
    bool waitForPairingEnd() {
        return QTest::qWaitFor([this] {
            const QList<QVariantMap> p = of(QStringLiteral("pairingFlowStateChanged"));
            return !p.isEmpty() && p.last().value("finished").toBool();
        });
    }
    // Looks only at the latest event, so it suits one sale per Link: a finished event left from an
    // earlier sale would end the wait at once.
    bool waitForTxEnd() {
        return QTest::qWaitFor([this] {
            const QList<QVariantMap> t = of(QStringLiteral("txFlowStateChanged"));
            return !t.isEmpty() && t.last().value("finished").toBool();
        });
    }

    std::unique_ptr<ThumbzUpWebSocket> transport;
    std::vector<Event> events;
};

QStringList g_logged;
void recordLog(QtMsgType, const QMessageLogContext &, const QString &message) {
    g_logged << message;
}

} // namespace

class TestThumbzup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pingAuthenticationAndSale_data();
    void pingAuthenticationAndSale();
    void linkCheck_data();
    void linkCheck();
    void closeBeforeASaleFailsItAtOnce();
    void answersWithoutARunningSaleAreIgnored();
    void keysNeverReachTheLog();

private:
    // The certificate is made in this directory, which is removed only when the test object goes.
    QTemporaryDir m_dir;
    FakeThumbzupCertificate m_cert;
};

// Runs once before the other tests, which share the certificate. If it cannot be made, QTest skips
// them, and the reason is printed here.
void TestThumbzup::initTestCase() {
    QString why;
    m_cert = FakeThumbzupCertificate::make(m_dir.path(), &why);
    QVERIFY2(!m_cert.isNull(), qPrintable(why));
}

void TestThumbzup::pingAuthenticationAndSale_data() {
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<bool>("rightKeys");
    QTest::addColumn<QString>("success");
    QTest::addColumn<bool>("terminalId"); // the result names the terminal's transaction id
    // Names the field that resultText is compared with: "displayMessage" lies at the top of the
    // result, "response" stands for a text nested inside it.
    QTest::addColumn<QString>("resultKey");
    QTest::addColumn<QString>("resultText");
    QTest::newRow("approved") << Outcome::Approve << true << "SUCCESS" << true << "response"
                              << "Transaction successful";
    QTest::newRow("declined") << Outcome::Decline << true << "FAILED" << true << "displayMessage"
                              << "Transaction declined, invalid PIN";
    QTest::newRow("terminal error") << Outcome::Error << true << "FAILED" << false << "response"
                                    << "Card error\n Card read failed";
    // The sale had already been sent when the link closed, so whether it went through is not
    // known. The result is UNKNOWN and not FAILED; the silent terminal in the next row is treated
    // the same way.
    QTest::newRow("closed mid-sale") << Outcome::CloseMidSale << true << "UNKNOWN" << false << "response"
                                     << "Connection closed during the transaction";
    QTest::newRow("no answer") << Outcome::Silent << true << "UNKNOWN" << false << "response"
                               << "No answer from the terminal";
    // The authentication is refused, so the sale command is never sent and the result is a plain
    // FAILED.
    QTest::newRow("wrong keys") << Outcome::Approve << false << "FAILED" << false << "response"
                                << "Authentication failed\n Invalid merchant keys";
}

void TestThumbzup::pingAuthenticationAndSale() {
    QFETCH(Outcome, outcome);
    QFETCH(bool, rightKeys);
    QFETCH(QString, success);
    QFETCH(bool, terminalId);
    QFETCH(QString, resultKey);
    QFETCH(QString, resultText);
    FakeThumbzupTerminal::Keys keys = kKeys;
    // The change is made on the terminal's side. The transport still sends kKeys, which then no
    // longer match.
    if (!rightKeys)
        keys.accessKey = QStringLiteral("SOKN2CFRFS7STMYHU7SO");
    FakeThumbzupTerminal terminal(m_cert, keys);
    terminal.outcome = outcome;
    QVERIFY(terminal.listen());
    Link link(m_cert, true, terminal.port());

    runTask(link.transport->pair());
    QVERIFY(link.waitForPairingEnd());
    const QList<QVariantMap> pairing = link.of(QStringLiteral("pairingFlowStateChanged"));
    QCOMPARE(pairing.first().value("message").toString(), QStringLiteral("Connecting to 127..."));
    QCOMPARE(pairing.last().value("message").toString(), QStringLiteral("Websocket CONNECTED"));
    QVERIFY(pairing.last().value("successful").toBool());
    QCOMPARE(link.statuses().last(), QStringLiteral("PAIRED_CONNECTED"));
    // Pairing sends the ping and nothing else; authentication waits until there is a purchase.
    QCOMPARE(terminal.received(), QStringList{QStringLiteral("{\"commandId\":\"PING\"}")});

    runTask(link.transport->initiatePurchaseTx(QStringLiteral("pos-ref-1"), 1250, 0, 0, false));
    QVERIFY(link.waitForTxEnd());
    // Frame 0 was the ping, so frame 1 is the authentication. It is compared as text, so the order
    // of the fields matters as well as their values.
    QCOMPARE(
        terminal.received().at(1),
        QStringLiteral("{\"commandId\":\"PAY_APP_RQST\",\"commandPayload\":{\"launchType\":\"RETAIL_AUTH\","
                       "\"applicationKey\":\"%1\",\"merchantID\":\"%2\",\"secretKey\":\"%3\","
                       "\"accessKey\":\"%4\"}}")
            .arg(kKeys.applicationKey, kKeys.merchantID, kKeys.secretKey, kKeys.accessKey));
    const QList<QVariantMap> tx = link.of(QStringLiteral("txFlowStateChanged"));
    if (rightKeys) {
        QCOMPARE(terminal.received().size(), 3);
        // The sale carries the authentication key that the terminal gave out in place of the
        // secret and access keys. The amount goes out as the integer 1250, just as it was passed
        // in.
        QCOMPARE(
            terminal.received().at(2),
            QStringLiteral("{\"commandId\":\"PAY_APP_RQST\",\"commandPayload\":{\"launchType\":\"SALE\","
                           "\"applicationKey\":\"%1\",\"merchantID\":\"%2\",\"merchantUsername\":\"till-2\","
                           "\"authenticationKey\":\"%3\",\"transactionAmount\":1250},"
                           "\"transactionReferenceNo\":\"pos-ref-1\"}")
                .arg(kKeys.applicationKey, kKeys.merchantID, terminal.authenticationKey()));
        // Started at the authentication and again at the sale, then the result.
        QCOMPARE(tx.size(), 3);
        QCOMPARE(tx.at(0).value("posRefId").toString(), QStringLiteral("pos-ref-1"));
        QCOMPARE(tx.at(1).value("finished").toBool(), false);
    } else {
        // Ping and refused authentication make two frames. The events are the start and the
        // failure, without the second start that a sale would bring.
        QCOMPARE(terminal.received().size(), 2);
        QCOMPARE(tx.size(), 2);
    }
    const QVariantMap result = tx.last();
    QCOMPARE(result.value("success").toString(), success);
    QCOMPARE(result.value("type").toString(), QStringLiteral("PURCHASE"));
    // Once the terminal has named its own transaction, approved or declined, the result carries
    // that id in posRefId. Otherwise it keeps the reference the purchase was started with.
    QCOMPARE(result.value("posRefId").toString(),
             terminalId ? terminal.lastTransactionUuid() : QStringLiteral("pos-ref-1"));
    QCOMPARE(result.value("amountCents").toInt(), 1250);
    const QString text =
        resultKey == QLatin1String("response")
            ? result.value("response").toMap().value("data").toMap().value("host_response_text").toString()
            : result.value("displayMessage").toString();
    QCOMPARE(text, resultText);
    // Losing the link has two effects: the sale ends as UNKNOWN and the status drops to UNPAIRED.
    if (outcome == Outcome::CloseMidSale)
        QCOMPARE(link.statuses().last(), QStringLiteral("UNPAIRED"));
}

void TestThumbzup::linkCheck_data() {
    QTest::addColumn<QString>("serial");
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<bool>("listening");
    QTest::addColumn<QString>("pingResult");
    QTest::addColumn<QString>("endMessage"); // empty: any error text
    QTest::addColumn<int>("frames");         // frames the terminal received
    // The connection itself works and the ping arrives, hence one frame. It is the FAILED answer
    // that makes the pairing fail.
    QTest::newRow("ping refused") << "127" << true << true << "FAILED"
                                  << "Websocket not connected" << 1;
    QTest::newRow("serial with spaces and dashes") << " 1-2 7 " << true << true << "SUCCESS"
                                                   << "Websocket CONNECTED" << 1;
    // The handshake fails before a command can be sent, so the terminal sees no frame.
    QTest::newRow("untrusted certificate") << "127" << false << true << "SUCCESS"
                                           << "" << 0;
    QTest::newRow("nobody listening") << "127" << true << false << "SUCCESS"
                                      << "" << 0;
    // The slash cannot be part of a host name. The serial is turned down with its own message and
    // nothing reaches the terminal, although it is listening.
    QTest::newRow("serial that is no host name") << "127/evil" << true << true << "SUCCESS"
                                                 << "Invalid serial number" << 0;
}

void TestThumbzup::linkCheck() {
    QFETCH(QString, serial);
    QFETCH(bool, trusted);
    QFETCH(bool, listening);
    QFETCH(QString, pingResult);
    QFETCH(QString, endMessage);
    QFETCH(int, frames);
    // Held by pointer so that the row without a listener can destroy it before pairing.
    auto terminal = std::make_unique<FakeThumbzupTerminal>(m_cert, kKeys);
    terminal->pingResult = pingResult;
    QVERIFY(terminal->listen());
    // The port is read while the terminal still exists. The link keeps the number, which then
    // leads nowhere if the terminal is destroyed below.
    Link link(m_cert, trusted, terminal->port());
    if (!listening)
        terminal.reset(); // its port now has nobody behind it
    runTask(link.transport->setSerialNumber(serial));
    // Only the dashes are gone at this point: " 1-2 7 " is kept as " 12 7 ". That row still
    // connects to 127, so the spaces are dropped later, when the address is made.
    QCOMPARE(link.transport->serialForTesting(), QString(serial).remove(u'-'));
    runTask(link.transport->pair());
    QVERIFY(link.waitForPairingEnd());
    const QVariantMap end = link.of(QStringLiteral("pairingFlowStateChanged")).last();
    // The expected success is derived from the expected message: only the "Websocket CONNECTED"
    // text means a good link.
    QCOMPARE(end.value("successful").toBool(), endMessage == QLatin1String("Websocket CONNECTED"));
    // Socket and TLS errors bring a text of their own, so those rows only require that there is
    // one.
    if (!endMessage.isEmpty())
        QCOMPARE(end.value("message").toString(), endMessage);
    else
        QVERIFY(!end.value("message").toString().isEmpty());
    // Null in the row where nobody listens, and then there are no frames to count.
    if (terminal)
        QCOMPARE(terminal->received().size(), frames);
    QCOMPARE(link.statuses().last(), end.value("successful").toBool() ? QStringLiteral("PAIRED_CONNECTED")
                                                                      : QStringLiteral("UNPAIRED"));
}

void TestThumbzup::closeBeforeASaleFailsItAtOnce() {
    FakeThumbzupTerminal terminal(m_cert, kKeys);
    QVERIFY(terminal.listen());
    Link link(m_cert, true, terminal.port());
    // Never paired: nothing is sent, the purchase fails at once.
    runTask(link.transport->initiatePurchaseTx(QStringLiteral("r0"), 500, 0, 0, false));
    // A single event, the failure itself, where a sale on an open link reports its start first.
    QCOMPARE(link.of(QStringLiteral("txFlowStateChanged")).size(), 1);
    QCOMPARE(link.of(QStringLiteral("txFlowStateChanged"))
                 .last()
                 .value("response")
                 .toMap()
                 .value("data")
                 .toMap()
                 .value("host_response_text")
                 .toString(),
             QStringLiteral("Error\n Websocket not connected"));
    // Paired, then the terminal goes: the status drops and the next purchase fails at once too.
    runTask(link.transport->pair());
    QVERIFY(link.waitForPairingEnd());
    terminal.closeAll();
    // The closing reaches the transport through the event loop, so the status has to be waited
    // for. Starting the purchase earlier could still find the link open.
    QVERIFY(QTest::qWaitFor([&] { return link.statuses().last() == QLatin1String("UNPAIRED"); }));
    // There is no wait for the end of the flow here: the failure must already be reported when the
    // call has run through.
    runTask(link.transport->initiatePurchaseTx(QStringLiteral("r1"), 500, 0, 0, false));
    QCOMPARE(link.of(QStringLiteral("txFlowStateChanged")).last().value("success").toString(),
             QStringLiteral("FAILED"));
    // The one frame is the ping of the pairing, so neither "r0" nor "r1" sent anything.
    QCOMPARE(terminal.received().size(), 1);
}

void TestThumbzup::answersWithoutARunningSaleAreIgnored() {
    FakeThumbzupTerminal terminal(m_cert, kKeys);
    terminal.outcome = Outcome::ApproveTwice;
    QVERIFY(terminal.listen());
    Link link(m_cert, true, terminal.port());
    runTask(link.transport->pair());
    QVERIFY(link.waitForPairingEnd());
    runTask(link.transport->initiatePurchaseTx(QStringLiteral("r2"), 900, 0, 0, false));
    QVERIFY(link.waitForTxEnd());
    QTest::qWait(50); // the repeated approval arrives and is dropped
    const QList<QVariantMap> tx = link.of(QStringLiteral("txFlowStateChanged"));
    // Started at the authentication, started at the sale, then the result. A repeated approval
    // that was taken would make a fourth event.
    QCOMPARE(tx.size(), 3);
    QCOMPARE(tx.last().value("success").toString(), QStringLiteral("SUCCESS"));
}

void TestThumbzup::keysNeverReachTheLog() {
    FakeThumbzupTerminal terminal(m_cert, kKeys);
    QVERIFY(terminal.listen());
    // Switches on debug output for the logging categories. If it stayed off, the absence of the
    // keys would prove nothing.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    g_logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordLog);
    QString authKey;
    {
        // The inner scope destroys the link while the handler is still installed, so whatever it
        // logs on closing is examined too.
        Link link(m_cert, true, terminal.port());
        link.transport->setLogCallback(&ThumbzUpWebSocket::defaultLog);
        runTask(link.transport->pair());
        QVERIFY(link.waitForPairingEnd());
        runTask(link.transport->initiatePurchaseTx(QStringLiteral("r3"), 700, 0, 0, false));
        QVERIFY(link.waitForTxEnd());
        // The terminal gives this key out during the authentication and the sale sends it back, so
        // it passes through both directions of the traffic being logged.
        authKey = terminal.authenticationKey();
    }
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    const QString logged = g_logged.join(QLatin1Char('\n'));
    // Shows that both directions really were logged; an empty log would pass the search for the
    // keys without testing it.
    QVERIFY(logged.contains(QLatin1String("Transmit data: ")));
    QVERIFY(logged.contains(QLatin1String("Received data: ")));
    // A string always contains the empty string, so an empty key would make the loop below fail
    // for the wrong reason.
    QVERIFY(!authKey.isEmpty());
    // The merchant ID is not in this list, so the test says nothing about whether it is logged.
    for (const QString &secret : {kKeys.applicationKey, kKeys.secretKey, kKeys.accessKey, authKey})
        QVERIFY2(!logged.contains(secret), qPrintable(secret));
}

QTEST_GUILESS_MAIN(TestThumbzup)
#include "tst_thumbzup.moc"
