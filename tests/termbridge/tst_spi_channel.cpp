// The app's payspi transport end to end: SpiMethodChannel on the Qt embedder host, Termbridge on its
// native side, and the fake card-terminal client behind it. Also the facade's forwarding.
#include "FakeTerminalClient.h"
#include "TerminalReplies.h"

#include "Termbridge.h"
#include "TermbridgeCApi.h"
#include "TerminalFrames.h"
#include "TerminalLink.h"
#include "host/EmbedderHost.h"
#include "payspi/client/Payspi.h"
#include "payspi/client/SpiMethodChannel.h"
#include "payspi/client/TransactionFlowState.h"

#include <QCoroTask>
#include <QtTest>

using namespace payspi;
using namespace termbridgetest;
using Fake = FakeTerminalClient;
using Steps = std::vector<Fake::Step>;

// The script travels through the data tables as a column, which QTest::addColumn and QFETCH can
// only do with a declared meta type.
Q_DECLARE_METATYPE(Steps)

namespace {

// Registers the plugin class directly, without going through the library's C export, which
// exportOnTheQtHost() uses instead.
void registerTermbridge(VxRegistrar *registrar) {
    Termbridge::RegisterWithRegistrar(embedder::PluginRegistrar::forHandle(registrar));
}

// The opening of every purchase script: the fake reads the logon frame and answers it with a
// successful 'G' result. A purchase row appends its own steps, beginning with the read of the
// purchase frame.
Steps logonOk() {
    return {Fake::read(), Fake::send(result('G', true, "OK"))};
}

Steps operator+(Steps a, const Steps &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The app's side as SpiState uses it: every event logged and read into its record.
class AppSide {
public:
    // The handler below captures this, so an AppSide has to stay where it was built for as long as
    // its channel can deliver events.
    explicit AppSide(embedder::EmbedderHost &host)
        : channel(host.appMessenger()) {
        channel.handleMethodCall([this](const QString &method, const QVariant &arg) {
            // Logged before the argument is parsed, so an event shows up in the log even if
            // reading its record throws.
            log.append(QStringLiteral("event:") + method);
            if (method == QLatin1String("txFlowStateChanged"))
                tx.append(TransactionFlowState::fromMap(arg.toMap()));
            else if (method == QLatin1String("pairingFlowStateChanged"))
                pairing.append(PairingFlowState::fromMap(arg.toMap()));
            else if (method == QLatin1String("statusChanged"))
                statuses.append(arg.toString());
            // The native side gets an empty reply to each event; nothing in these tests depends on
            // its value.
            return QVariant();
        });
    }
    // Starts the call and logs its reply when it comes.
    void start(QCoro::Task<> task, const QString &name) { logReply(std::move(task), name); }
    // Looks at the newest record only, and is false while none has arrived, so it can be polled
    // from the start of a flow.
    [[nodiscard]] bool txFinished() const { return !tx.isEmpty() && tx.last().finished; }

    SpiMethodChannel channel;
    // Events and replies share this one list, which is what lets a test check that a reply came
    // before the events of its flow.
    QStringList log;
    QList<TransactionFlowState> tx;
    QList<PairingFlowState> pairing;
    QStringList statuses;

private:
    // Both arguments are taken by value so that they live in the coroutine's frame. start()
    // returns at the first suspension, and references to its parameters would dangle when the
    // reply comes later.
    QCoro::Task<> logReply(QCoro::Task<> task, QString name) {
        try {
            co_await std::move(task);
            log.append(QStringLiteral("reply:") + name);
        } catch (const std::exception &e) {
            // A failed call ends up as text in the log, for example "error:dispose:not
            // implemented: dispose", because no caller awaits this task and could catch it.
            log.append(QStringLiteral("error:") + name + QStringLiteral(":") + QString::fromUtf8(e.what()));
        }
    }
};

// Runs a task on the event loop until it ends; what it throws is rethrown here.
template<typename T>
QCoro::Task<> settle(QCoro::Task<T> task, std::optional<T> &value, std::exception_ptr &error, bool &done) {
    try {
        value = co_await std::move(task);
    } catch (...) {
        // Nobody awaits this coroutine's own task, so an exception leaving it would be lost. It is
        // kept here for await() to rethrow.
        error = std::current_exception();
    }
    // Set last, when the value or the error is already in place, because await() stops waiting as
    // soon as it sees the flag.
    done = true;
}

// The counterpart for tasks without a result: there is no value to store, so an empty error is the
// whole sign of success.
QCoro::Task<> settleVoid(QCoro::Task<> task, std::exception_ptr &error, bool &done) {
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
}

template<typename T>
T await(QCoro::Task<T> task) {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    // The coroutine gets references to the locals above and fills them in while the wait below
    // runs the event loop.
    settle(std::move(task), value, error, done);
    // qWaitFor() processes events while it polls, which is needed for the reply to be delivered at
    // all. After five seconds the test gets an exception rather than a hang.
    if (!QTest::qWaitFor([&] { return done; }, 5000))
        throw std::runtime_error("the call never ended");
    // Checked before the value is used, since the optional is empty when the task threw.
    if (error)
        std::rethrow_exception(error);
    return *value;
}

// For a QCoro::Task<> this plain function is preferred over the template, whose
// std::optional<void> could not be formed.
void await(QCoro::Task<> task) {
    std::exception_ptr error;
    bool done = false;
    settleVoid(std::move(task), error, done);
    if (!QTest::qWaitFor([&] { return done; }, 5000))
        throw std::runtime_error("the call never ended");
    if (error)
        std::rethrow_exception(error);
}

} // namespace

// The scripted tests follow one pattern: start a fake client, point the shared TerminalLink at its
// port, register the plugin on a new host, then make calls through AppSide. Events arrive through
// the event loop, so results are awaited with the QTRY macros before they are compared.
class TestSpiChannel : public QObject {
    Q_OBJECT
private slots:
    void logon_data() {
        QTest::addColumn<Steps>("script");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("statuses");
        QTest::newRow("logged on") << logonOk() << "Connected!" << QStringList{"PAIRED_CONNECTED"};
        // The refusal text loses its blanks on the way to the app: "NO  LINK" arrives as "NOLINK".
        QTest::newRow("refused") << Steps{Fake::read(), Fake::send(result('G', false, "NO  LINK"))}
                                 << "ERROR: NOLINK" << QStringList{"UNPAIRED"};
        // A closed connection gives UNPAIRED twice, once with the failure report and once from the
        // teardown of the link.
        QTest::newRow("closed") << Steps{Fake::read(), Fake::close()} << "ERROR: Connection closed"
                                << QStringList{"UNPAIRED", "UNPAIRED"};
    }
    void logon() {
        QFETCH(Steps, script);
        QFETCH(QString, message);
        QFETCH(QStringList, statuses);
        Fake fake(script);
        // The link is one shared instance, so the port left by an earlier row has to be replaced
        // before "pair" connects.
        TerminalLink::instance().setPortForTesting(fake.port());
        embedder::EmbedderHost host;
        host.registerPlugin(QStringLiteral("termbridge"), &registerTermbridge);
        AppSide app(host);
        // Neither call is awaited. Their replies are logged in order, and the checks below expect
        // both ahead of the first event.
        app.start(app.channel.init(std::nullopt, std::nullopt, {}), "init");
        app.start(app.channel.pair(), "pair");
        // Waiting for the number of statuses also covers the pairing report, because the status
        // follows the finished report. Only then can pairing.last() be read.
        QTRY_COMPARE(app.statuses.size(), statuses.size());
        QCOMPARE(app.log.first(), QString("reply:init"));
        QCOMPARE(app.log.at(1), QString("reply:pair"));
        QCOMPARE(app.pairing.last().message.value_or(""), message);
        QVERIFY(app.pairing.last().finished);
        QCOMPARE(app.statuses, statuses);
    }

    // The statuses column lists only what comes after the logon, and an empty lastFrame means that
    // the client's last frame is not checked.
    void purchase_data() {
        QTest::addColumn<Steps>("script");
        QTest::addColumn<QString>("action"); // after the first event: accept, decline, cancel or none
        QTest::addColumn<QString>("success");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("receipt");
        QTest::addColumn<QString>("lastFrame");
        QTest::addColumn<QStringList>("statuses");

        // The terminal's result text reaches the app at its full width of 20 characters, so the
        // expected text is padded too.
        const QString approved = pad("APPROVED", 20).c_str();
        QTest::newRow("approved with receipts")
            << logonOk() + Steps{Fake::read(), Fake::send(display("PRESENT CARD")),
                                 Fake::send(receipt("COPY 1")), Fake::read(),
                                 Fake::send(result('M', true, "APPROVED"))}
            << "none"
            << "SUCCESS" << approved << "COPY 1" << TerminalFrames::receiptAck().c_str() << QStringList{};
        QTest::newRow("declined") << logonOk() + Steps{Fake::read(), Fake::send(display("PRESENT CARD")),
                                                       Fake::send(result('M', false, "DECLINED"))}
                                  << "none"
                                  << "FAILED" << pad("DECLINED", 20).c_str() << ""
                                  << "" << QStringList{};
        // The read after the display is where the fake waits for the decision key. The result is
        // sent only after the app has answered, so the test cannot finish without that answer.
        QTest::newRow("signature accepted")
            << logonOk() + Steps{Fake::read(), Fake::send(display("SIGNATURE?")), Fake::read(),
                                 Fake::send(result('M', true, "APPROVED"))}
            << "accept"
            << "SUCCESS" << approved << "" << TerminalFrames::acceptKey().c_str() << QStringList{};
        QTest::newRow("signature declined")
            << logonOk() + Steps{Fake::read(), Fake::send(display("SIGNATURE?")), Fake::read(),
                                 Fake::send(result('M', false, "SIG DECLINED"))}
            << "decline"
            << "FAILED" << pad("SIG DECLINED", 20).c_str() << "" << TerminalFrames::declineKey().c_str()
            << QStringList{};
        // The second argument of display() offers the cancel key. Cancelling is then expected to
        // send the OK key as the last frame.
        QTest::newRow("cancel with the key offered")
            << logonOk() + Steps{Fake::read(), Fake::send(display("PRESENT CARD", true)), Fake::read(),
                                 Fake::send(result('M', false, "CANCELLED"))}
            << "cancel"
            << "FAILED" << pad("CANCELLED", 20).c_str() << "" << TerminalFrames::okKey().c_str()
            << QStringList{};
        // The app sees a finished FAILED report carrying the connection error, and a single
        // UNPAIRED after it.
        QTest::newRow("client closes mid-flow")
            << logonOk() + Steps{Fake::read(), Fake::send(display("PRESENT CARD")), Fake::close()} << "none"
            << "FAILED"
            << "ERROR: Connection closed"
            << ""
            << "" << QStringList{"UNPAIRED"};
    }
    void purchase() {
        QFETCH(Steps, script);
        QFETCH(QString, action);
        QFETCH(QString, success);
        QFETCH(QString, display);
        QFETCH(QString, receipt);
        QFETCH(QString, lastFrame);
        QFETCH(QStringList, statuses);

        Fake fake(script);
        TerminalLink::instance().setPortForTesting(fake.port());
        embedder::EmbedderHost host;
        host.registerPlugin(QStringLiteral("termbridge"), &registerTermbridge);
        AppSide app(host);
        app.start(app.channel.init(std::nullopt, std::nullopt, {}), "init");
        app.start(app.channel.pair(), "pair");
        // The purchase must not start before the logon has ended, as the fake's script expects the
        // logon frame first.
        QTRY_COMPARE(app.statuses, QStringList{"PAIRED_CONNECTED"});
        // Drops what the logon produced, so that the first log entry and the statuses checked
        // below belong to the purchase.
        app.statuses.clear();
        app.log.clear();

        app.start(app.channel.initiatePurchaseTx("tx-42", 1250, 0, 0, false), "purchase");
        QTRY_VERIFY(!app.tx.isEmpty());
        QCOMPARE(app.log.first(), QString("reply:purchase")); // the reply comes before the flow's events
        if (action == QLatin1String("accept") || action == QLatin1String("decline")) {
            // The signature display leads to two events, the display itself and then the request
            // for a decision, so the decision waits for the second one.
            QTRY_VERIFY(app.tx.size() >= 2);
            QVERIFY(app.tx.at(1).awaitingSignatureCheck);
            app.start(app.channel.acceptSignature(action == QLatin1String("accept")), "signature");
        } else if (action == QLatin1String("cancel")) {
            // The first event has arrived by now and reports the display that offers the cancel
            // key, so there is a key for the cancellation to use.
            app.start(app.channel.cancelTransaction(), "cancel");
        }
        QTRY_VERIFY(app.txFinished());
        // Refers into the list, so it is used up before the QTRY checks below, which can run the
        // event loop and append to that list.
        const TransactionFlowState &last = app.tx.last();
        QCOMPARE(last.type, SpiTransactionType::PURCHASE);
        QCOMPARE(last.posRefId, QString("tx-42"));
        QCOMPARE(last.success.value_or(""), success);
        QCOMPARE(last.displayMessage.value_or(""), display);
        QVERIFY(last.response.has_value());
        QCOMPARE(last.response->customerReceipt().value_or(""), receipt);
        if (!lastFrame.isEmpty()) {
            // Polled, because the app's final event does not by itself show that the client has
            // already recorded the frame.
            QTRY_VERIFY(!fake.frames().empty() && QString::fromStdString(fake.frames().back()) == lastFrame);
        }
        // The UNPAIRED of a closed connection follows the finished report, so it may not be there
        // yet.
        QTRY_COMPARE(app.statuses, statuses);
        // Failed calls are logged with the prefix "error:", so this covers the purchase as well as
        // the signature or cancel call.
        QVERIFY(!app.log.filter("error:").size());
    }

    // The shared library as the runner registers it: through its export, on the Qt host.
    void exportOnTheQtHost() {
        embedder::EmbedderHost host;
        host.registerPlugin(QStringLiteral("termbridge"), &TermbridgeCApiRegisterWithRegistrar);
        AppSide app(host);
        app.start(app.channel.start(), "start");
        app.start(app.channel.dispose(), "dispose");
        app.start(app.channel.pair(), "pair"); // no "init": the logon fails without connecting
        QTRY_COMPARE(app.statuses, QStringList{"UNPAIRED"});
        // All three replies are expected before the pairing events, in the order of the calls, and
        // the refused "dispose" does not hold up the call after it.
        QCOMPARE(app.log.mid(0, 3),
                 (QStringList{"reply:start", "error:dispose:not implemented: dispose", "reply:pair"}));
        QVERIFY(app.pairing.last().finished);
    }

    void notImplementedAndErrorsFailTheCall() {
        embedder::EmbedderHost host;
        host.registerPlugin(QStringLiteral("termbridge"), &registerTermbridge);
        SpiMethodChannel channel(host.appMessenger());
        // The "not implemented" reply has to come out of the awaited task as an exception of this
        // type, not as an empty result.
        QVERIFY_THROWS_EXCEPTION(PayspiNotImplemented, await(channel.dispose()));
        QVERIFY_THROWS_EXCEPTION(PayspiNotImplemented, await(channel.getTenantsList("key")));
        await(channel.start());
        // No native side at all.
        embedder::EmbedderHost bare;
        // With no plugin registered nobody handles the channel, and the caller sees the same
        // exception as for a method that the plugin refuses.
        SpiMethodChannel lonely(bare.appMessenger());
        QVERIFY_THROWS_EXCEPTION(PayspiNotImplemented, await(lonely.pair()));
    }
};

// The facade against a recording stand-in for the native side.
class TestPayspiFacade : public QObject {
    Q_OBJECT
    struct Received {
        std::string method;
        embedder::EncodableValue args;
    };

    // Each of these three rests on the one before it: the messenger comes from the host, and the
    // channel keeps a raw pointer to the messenger.
    std::unique_ptr<embedder::EmbedderHost> m_host;
    std::unique_ptr<embedder::BinaryMessenger> m_native;
    std::unique_ptr<embedder::MethodChannel> m_channel;
    std::vector<Received> m_received;
    embedder::EncodableValue m_tenantsReply;

private slots:
    // Qt Test runs this before each test function and each data row, so every one starts with a
    // new host and an empty record of calls.
    void init() {
        m_host = std::make_unique<embedder::EmbedderHost>();
        m_native = std::make_unique<embedder::BinaryMessenger>(m_host->nativeMessenger());
        m_channel = std::make_unique<embedder::MethodChannel>(m_native.get(), "payspi");
        m_received.clear();
        m_tenantsReply = {};
        m_channel->setMethodCallHandler(
            [this](const embedder::MethodCall &call, std::unique_ptr<embedder::MethodResult> r) {
                // Recorded before the reply goes out, so a test that has awaited a call can read
                // its arguments straight away.
                m_received.push_back({call.method(), call.arguments()});
                if (call.method() == "getTenantsList")
                    r->success(m_tenantsReply);
                else
                    r->success(int32_t(0));
            });
        // The facade is static and outlives the host of each test, so its state is reset before it
        // is given the new messenger.
        Payspi::reset();
        Payspi::setMessenger(m_host->appMessenger());
    }
    void cleanup() {
        Payspi::reset();
        // The facade must let go of the messenger before the host behind it is destroyed. The rest
        // then goes in reverse order of creation, the channel ahead of the messenger it points to.
        Payspi::setMessenger(nullptr);
        m_channel.reset();
        m_native.reset();
        m_host.reset();
    }

    void purchaseArgumentsInOrder() {
        // Only the reference and the amount are given, so the zero tip, the zero cashout and the
        // false flag in the expected map are the facade's defaults.
        Payspi::initiatePurchaseTx("abc", 1250);
        QTRY_COMPARE(m_received.size(), size_t(1));
        QCOMPARE(m_received[0].method, std::string("initiatePurchaseTx"));
        const embedder::EncodableValue expected = embedder::EncodableMap{{"posRefId", "abc"},
                                                                         {"purchaseAmount", int32_t(1250)},
                                                                         {"tipAmount", int32_t(0)},
                                                                         {"cashoutAmount", int32_t(0)},
                                                                         {"promptForCashout", false}};
        QVERIFY(m_received[0].args == expected); // EncodableMap compares in order
    }

    // sameTransport says whether init() leaves the facade's transport object in place for the
    // given type or puts another one there.
    void initChoosesTheTransport_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("sameTransport");
        QTest::newRow("WINDCAVE keeps it") << "WINDCAVE" << true;
        QTest::newRow("lower-case anz is not ANZ") << "anz" << false;
        QTest::newRow("MX51") << "MX51" << false;
        QTest::newRow("LINKLY") << "LINKLY" << false;
    }
    void initChoosesTheTransport() {
        QFETCH(QString, type);
        QFETCH(bool, sameTransport);
        PayspiPlatform *before = &Payspi::transport();
        Payspi::init(QString("10.0.0.9"), QString("POS1"), type, {});
        QCOMPARE(&Payspi::transport() == before, sameTransport);
        QVERIFY(qobject_cast<SpiMethodChannel *>(&Payspi::transport()));
        QTRY_COMPARE(m_received.size(), size_t(1));
        QCOMPARE(m_received[0].method, std::string("init"));
        const auto *args = m_received[0].args.as<embedder::EncodableMap>();
        QVERIFY(args);
        QCOMPARE(args->size(), size_t(6));
        QVERIFY(*args->find("posId") == embedder::EncodableValue("POS1"));
        QVERIFY(*args->find("eftposAddress") == embedder::EncodableValue("10.0.0.9"));
        // Empty secrets and the API key are sent as null entries instead of being left out, and
        // both count towards the six.
        QVERIFY(args->find("secrets")->isNull());
        QVERIFY(args->find("apiKey")->isNull());
    }

    void localSettersSendNothing() {
        Payspi::setAppKey("k");
        Payspi::setMerchantId("m");
        Payspi::setUsername("u");
        Payspi::setSecrets({{"accessKey", "a"}, {"secretKey", "s"}});
        // Serves as a marker: if one of the setters above had sent a call, "start" would not be
        // the first and only one received.
        Payspi::start();
        QTRY_COMPARE(m_received.size(), size_t(1));
        QCOMPARE(m_received[0].method, std::string("start"));
    }

    void unsupportedOperationsFail() {
        // No await() here: the exception comes out of the call itself, before there is a task to
        // wait for.
        QVERIFY_THROWS_EXCEPTION(PayspiNotImplemented, Payspi::timApiConnect());
        QVERIFY_THROWS_EXCEPTION(PayspiNotImplemented, Payspi::getTerminalStatus());
    }

    void tenantsList() {
        m_tenantsReply = embedder::EncodableList{embedder::EncodableMap{{"code", "A"}, {"name", "Alpha"}},
                                                 embedder::EncodableMap{{"code", "B"}, {"name", "Beta"}}};
        const auto tenants = await(Payspi::getTenantsList("key"));
        QCOMPARE(tenants.size(), 2);
        QCOMPARE(tenants[1].name, QString("Beta"));
        const auto *args = m_received[0].args.as<embedder::EncodableMap>();
        // The call names only the API key, so "AU" is the country code that the facade fills in.
        QVERIFY(args && *args->find("countryCode") == embedder::EncodableValue("AU"));

        // One entry without a name fails the whole list; the readable part is not returned.
        m_tenantsReply = embedder::EncodableList{embedder::EncodableMap{{"code", "A"}}};
        QVERIFY_THROWS_EXCEPTION(PayspiParseError, await(Payspi::getTenantsList("key")));
        m_tenantsReply = "not a list";
        QVERIFY_THROWS_EXCEPTION(PayspiParseError, await(Payspi::getTenantsList("key")));
    }
};

// Written by hand because Qt's main macros run a single test class and there are two here. The
// application object comes first, since the tests need its event loop.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    int status = 0;
    {
        TestSpiChannel t;
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        TestPayspiFacade t;
        // qExec() returns zero only when everything passed, and the or keeps a failure of the
        // first class even if the second one passes.
        status |= QTest::qExec(&t, argc, argv);
    }
    return status;
}

#include "tst_spi_channel.moc"
