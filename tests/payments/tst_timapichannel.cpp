// The TIM API transport's channel format against a recording stand-in plugin on the real host:
// the calls with their argument maps as exact text (key order), the replies it reads, the event
// maps it hands on, and its failures when no plugin is registered.
#include "SimulatorScript.h"
#include "TaskRunner.h"

#include "codec/MethodCodec.h"
#include "host/EmbedderHost.h"
#include "payspi/client/PayspiErrors.h"
#include "payspi/client/TimApiMethodChannel.h"
#include "wrapper/MethodChannel.h"
#include "wrapper/PluginRegistrar.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

using embedder::EncodableList;
using embedder::EncodableMap;
using embedder::EncodableValue;
using payspi::TimApiMethodChannel;
using Operation = std::function<QCoro::Task<>(TimApiMethodChannel &)>;

// Lets a std::function sit in a QTest data column, which stores its values as QVariant.
Q_DECLARE_METATYPE(Operation)

namespace {

// Channel values as text: maps in their own key order, reals with a point.
QString text(const EncodableValue &v) {
    // Null is handled first; after that as<T>() gives a null pointer for any other type, so the
    // first match decides.
    if (v.isNull())
        return QStringLiteral("null");
    if (const auto *b = v.as<bool>())
        return *b ? QStringLiteral("true") : QStringLiteral("false");
    // Both integer widths print alike, so this text cannot tell them apart.
    if (const auto *i = v.as<int32_t>())
        return QString::number(*i);
    if (const auto *l = v.as<int64_t>())
        return QString::number(*l);
    // The fixed decimal shows that a value travelled as a real: 1250 sent as a double reads
    // "1250.0", as an integer "1250".
    if (const auto *d = v.as<double>())
        return QString::number(*d, 'f', 1);
    if (const auto *s = v.as<std::string>())
        return QLatin1Char('"') + QString::fromStdString(*s) + QLatin1Char('"');
    // Calls itself for keys and values and does not sort, so a changed key order changes the text
    // and fails the comparison.
    if (const auto *m = v.as<EncodableMap>()) {
        QStringList parts;
        for (const auto &[key, value] : m->entries())
            parts << text(key) + QLatin1Char(':') + text(value);
        return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    // Lists and other types are not spelled out; in a call they would show as "?" and fail to
    // match.
    return QStringLiteral("?");
}

// The native side's channels, owned by the host like any plugin.
struct Channels : embedder::Plugin {
    // Held here so that the channels and their handlers live as long as the plugin the registrar
    // owns.
    std::unique_ptr<embedder::MethodChannel> calls;
    std::unique_ptr<embedder::MethodChannel> events;
};

// The native side: records every call as "method arguments" and answers with `reply`.
struct RecordingPlugin {
    // registerWith() is passed as a plain function without context, so the instance it should fill
    // is handed over through this pointer.
    static inline RecordingPlugin *current = nullptr;
    QStringList calls;
    // Null unless a test sets it, and given to each call on the main channel.
    EncodableValue reply;
    // Tells a test that the transport has subscribed, so events sent from then on have a listener.
    bool listening = false;
    embedder::BinaryMessenger *messenger = nullptr;

    // Sets up two channels: one records calls and answers them, the other only follows the
    // subscription. The handlers keep a reference to the current instance, which must therefore
    // outlive the host.
    static void registerWith(VxRegistrar *handle) {
        RecordingPlugin &self = *current;
        auto *registrar = embedder::PluginRegistrar::forHandle(handle);
        self.messenger = registrar->messenger();
        auto channels = std::make_unique<Channels>();
        channels->calls = std::make_unique<embedder::MethodChannel>(self.messenger, "payspi_timapi");
        // The call is noted before the answer goes out, so it is already in the list when the
        // awaiting task resumes.
        channels->calls->setMethodCallHandler([&self](const embedder::MethodCall &call, auto result) {
            self.calls << QString::fromStdString(call.method()) + QLatin1Char(' ') + text(call.arguments());
            result->success(self.reply);
        });
        channels->events = std::make_unique<embedder::MethodChannel>(self.messenger, "payspi_timapi_events");
        channels->events->setMethodCallHandler([&self](const embedder::MethodCall &call, auto result) {
            // Any other method, such as the "cancel" of an event channel, sets it back to false.
            self.listening = call.method() == "listen";
            result->success();
        });
        registrar->addPlugin(std::move(channels));
    }
    // Wraps the event in a success envelope, as event channels expect, and sends it straight
    // through the messenger. Works only after registerWith() has set that messenger.
    void send(const EncodableValue &event) const {
        messenger->send("payspi_timapi_events", embedder::MethodCodec::encodeSuccess(event));
    }
};

struct Rig {
    // Without the plugin no handler exists for the channel, which is the case
    // failsWithoutAPlugin() needs.
    explicit Rig(bool withPlugin = true) {
        if (withPlugin) {
            // Set before registering, because registerWith() dereferences it.
            RecordingPlugin::current = &plugin;
            host.registerPlugin(QStringLiteral("recording"), &RecordingPlugin::registerWith);
        }
        // The clock reads the member at each call, so a test can move time by changing nowMs.
        transport = std::make_unique<TimApiMethodChannel>(host.appMessenger(), [this] { return nowMs; });
    }
    // The transport uses the host's messenger, so it goes while the host and the plugin still
    // exist.
    ~Rig() { transport.reset(); }
    // Declared before the host and so destroyed after it, since the host's handlers refer to it.
    RecordingPlugin plugin;
    embedder::EmbedderHost host;
    // A fixed time makes the references predictable: the expected texts end in these same digits.
    qint64 nowMs = 1767225600123;
    std::unique_ptr<TimApiMethodChannel> transport;
};

// Both values differ from what init() sends, so the row that uses them shows that they are not
// passed on.
payspi::PayspiInitOptions printingOn() {
    payspi::PayspiInitOptions options;
    options.enablePrinting = true;
    options.port = 9999;
    return options;
}
} // namespace

class TestTimApiChannel : public QObject {
    Q_OBJECT
private slots:
    void callFormat_data();
    void callFormat();
    void chargesInOneMillisecondShareTheirReference();
    void terminalStatusReply_data();
    void terminalStatusReply();
    void eventsArriveAsMaps();
    void aReplacingTransportKeepsTheEvents();
    void unsupportedOperations();
    void failsWithoutAPlugin();
    void simulatorScripts_data();
    void simulatorScripts();
};

void TestTimApiChannel::callFormat_data() {
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("sent");
    // The Operation parameter turns each lambda, which has a type of its own, into the one type
    // the column holds.
    auto row = [](const char *name, Operation op, const char *sent) {
        QTest::newRow(name) << op << QString::fromUtf8(sent);
    };
    // A missing address and a missing ID are replaced by fixed defaults rather than sent as null.
    row(
        "init with defaults", [](TimApiMethodChannel &t) { return t.init(std::nullopt, std::nullopt, {}); },
        R"(timApiInit {"eftposAddress":"10.0.2.2","posId":"12345678","port":7784,"enablePrinting":false})");
    // The address and ID given here go through, but port 9999 and printing on still come out as
    // 7784 and false.
    row(
        "init keeps port and printing fixed",
        [](TimApiMethodChannel &t) {
            return t.init(QStringLiteral("192.168.1.99"), QStringLiteral("00000042"), printingOn());
        },
        R"(timApiInit {"eftposAddress":"192.168.1.99","posId":"00000042","port":7784,"enablePrinting":false})");
    // The amount stays in cents and only changes type: 1250 becomes 1250.0, not 12.5.
    row(
        "charge", [](TimApiMethodChannel &t) { return t.timApiCharge(1250); },
        R"(timApiStartTransaction {"posRefId":"test_transaction_1767225600123","amount":1250.0})");
    // An operation without arguments sends null, not an empty map; the rows below expect the same.
    row(
        "start", [](TimApiMethodChannel &t) { return t.start(); }, "timApiStartListening null");
    row(
        "pair", [](TimApiMethodChannel &t) { return t.pair(); }, "timApiPair null");
    row(
        "confirm code", [](TimApiMethodChannel &t) { return t.pairingConfirmCode(); },
        "timApiPairingConfirmCode null");
    row(
        "pairing cancel", [](TimApiMethodChannel &t) { return t.pairingCancel(); },
        "timApiPairingCancel null");
    row(
        "cancel transaction", [](TimApiMethodChannel &t) { return t.cancelTransaction(); },
        "timApiCancelTransaction null");
    row(
        "connect", [](TimApiMethodChannel &t) { return t.timApiConnect(); }, "timApiConnect null");
    row(
        "login", [](TimApiMethodChannel &t) { return t.timApiLogin(); }, "timApiLogin null");
    row(
        "activate", [](TimApiMethodChannel &t) { return t.timApiActivate(); }, "timApiActivate null");
    row(
        "deactivate", [](TimApiMethodChannel &t) { return t.timApiDeactivate(); }, "timApiDeactivate null");
    row(
        "logout", [](TimApiMethodChannel &t) { return t.timApiLogout(); }, "timApiLogout null");
    row(
        "disconnect", [](TimApiMethodChannel &t) { return t.timApiDisconnect(); }, "timApiDisconnect null");
    row(
        "cancel", [](TimApiMethodChannel &t) { return t.timApiCancel(); }, "timApiCancel null");
}

// Comparing the whole list also proves that a single call was made. The transport's subscription
// goes to the other channel and is not recorded.
void TestTimApiChannel::callFormat() {
    QFETCH(Operation, operation);
    QFETCH(QString, sent);
    Rig rig;
    runTask(operation(*rig.transport));
    QCOMPARE(rig.plugin.calls, QStringList{sent});
}

// The reference is built from the clock alone: 500 and 700 in the same millisecond share the one
// ending in 123, and one millisecond later it ends in 124.
void TestTimApiChannel::chargesInOneMillisecondShareTheirReference() {
    Rig rig;
    runTask(rig.transport->timApiCharge(500));
    runTask(rig.transport->timApiCharge(700));
    rig.nowMs += 1;
    runTask(rig.transport->timApiCharge(700));
    QCOMPARE(rig.plugin.calls,
             (QStringList{
                 R"(timApiStartTransaction {"posRefId":"test_transaction_1767225600123","amount":500.0})",
                 R"(timApiStartTransaction {"posRefId":"test_transaction_1767225600123","amount":700.0})",
                 R"(timApiStartTransaction {"posRefId":"test_transaction_1767225600124","amount":700.0})"}));
}

void TestTimApiChannel::terminalStatusReply_data() {
    QTest::addColumn<QString>("reply"); // "" for a null reply
    QTest::addColumn<QString>("status");
    QTest::newRow("text") << "terminalId=1, connectionStatus=LOGGED_IN"
                          << "terminalId=1, connectionStatus=LOGGED_IN";
    QTest::newRow("null reads as Unknown") << ""
                                           << "Unknown";
}

void TestTimApiChannel::terminalStatusReply() {
    QFETCH(QString, reply);
    QFETCH(QString, status);
    Rig rig;
    // An empty row leaves the reply null instead of sending an empty string.
    if (!reply.isEmpty())
        rig.plugin.reply = reply.toStdString();
    QCOMPARE(runTask(rig.transport->getTerminalStatus()), status);
    QCOMPARE(rig.plugin.calls, QStringList{"getTerminalStatus null"});
}

// Sends three events and expects two, then checks that numbers, nested maps and nulls keep their
// form on the way to QVariant.
void TestTimApiChannel::eventsArriveAsMaps() {
    Rig rig;
    // The subscription reaches the plugin through the event loop, so an event sent before this
    // could find no listener.
    QTRY_VERIFY(rig.plugin.listening);
    QSignalSpy spy(rig.transport.get(), &payspi::PayspiPlatform::event);
    rig.plugin.send(EncodableValue("not a map")); // dropped
    rig.plugin.send(
        EncodableMap{{"type", "transactionCompleted"},
                     {"amountInCents", int32_t(1350)},
                     {"surchargeAmount", int64_t(100)},
                     {"receipts", EncodableList{EncodableMap{{"recipient", "CARDHOLDER"}, {"value", "SLIP"}},
                                                EncodableValue()}}});
    rig.plugin.send(EncodableMap{{"type", "connectCompleted"}, {"status", "success"}});
    // Had the text event been passed on, it would have been the first entry and the checks below
    // would fail.
    QTRY_COMPARE(spy.size(), 2);
    const QVariantMap completed = spy.at(0).at(0).toMap();
    QCOMPARE(completed.value("type").toString(), QStringLiteral("transactionCompleted"));
    // Checks the type rather than the value: a 32-bit integer must arrive as int and not be
    // widened.
    QCOMPARE(completed.value("amountInCents").typeId(), int(QMetaType::Int));
    QCOMPARE(completed.value("surchargeAmount").toLongLong(), 100);
    const QVariantList receipts = completed.value("receipts").toList();
    QCOMPARE(receipts.size(), 2);
    QCOMPARE(receipts.at(0).toMap().value("value").toString(), QStringLiteral("SLIP"));
    // A null entry keeps its place in the list, so the positions of the receipts do not shift.
    QVERIFY(receipts.at(1).isNull());
    QCOMPARE(spy.at(1).at(0).toMap(), (QVariantMap{{"type", "connectCompleted"}, {"status", "success"}}));
}

void TestTimApiChannel::aReplacingTransportKeepsTheEvents() {
    Rig rig;
    QTRY_VERIFY(rig.plugin.listening);
    // As the facade does: the new transport is made before the old one goes.
    auto next = std::make_unique<TimApiMethodChannel>(rig.host.appMessenger());
    // The old transport is destroyed here, after the new one has been made. If its leaving ended
    // the shared subscription, the new one would hear nothing.
    rig.transport = std::move(next);
    QSignalSpy spy(rig.transport.get(), &payspi::PayspiPlatform::event);
    // Gives a late cancel from the old transport time to arrive before the event is sent, so the
    // test would notice it.
    QTest::qWait(20);
    rig.plugin.send(EncodableMap{{"type", "connectCompleted"}, {"status", "success"}});
    QTRY_COMPARE(spy.size(), 1);
}

// Separates three behaviours: a throw from the call itself, a throw when the returned task is run,
// and calls that succeed without sending anything.
void TestTimApiChannel::unsupportedOperations() {
    Rig rig;
    // At once, before any task exists.
    QVERIFY_THROWS_EXCEPTION(payspi::PayspiNotImplemented, rig.transport->unpair());
    QVERIFY_THROWS_EXCEPTION(payspi::PayspiNotImplemented, rig.transport->setPosId(QStringLiteral("1")));
    QVERIFY_THROWS_EXCEPTION(payspi::PayspiNotImplemented, rig.transport->acceptSignature(true));
    QVERIFY_THROWS_EXCEPTION(payspi::PayspiNotImplemented, rig.transport->ackFlowEndedAndBackToIdle());
    // Started, then failed.
    QCoro::Task<> dispose = rig.transport->dispose();
    // Creating the task above must not throw; the error comes out only when the task is run.
    QVERIFY_THROWS_EXCEPTION(payspi::PayspiNotImplemented, runTask(std::move(dispose)));
    QCoro::Task<> purchase = rig.transport->initiatePurchaseTx(QStringLiteral("abc"), 1250, 0, 0, false);
    QVERIFY_THROWS_EXCEPTION(payspi::PayspiNotImplemented, runTask(std::move(purchase)));
    // Nothing sent.
    runTask(rig.transport->setSignatureFlowOnEftpos(false));
    rig.transport->setSecrets({{"accessKey", "k"}});
    // The list of tenants is empty without asking the plugin.
    QVERIFY(runTask(rig.transport->getTenantsList(QStringLiteral("key"))).isEmpty());
    QVERIFY(rig.plugin.calls.isEmpty());
}

// With no handler on the channel, the failure must reach the caller as PayspiNotImplemented,
// whether the operation returns a value or not.
void TestTimApiChannel::failsWithoutAPlugin() {
    Rig rig(false);
    QVERIFY_THROWS_EXCEPTION(payspi::PayspiNotImplemented, runTask(rig.transport->timApiConnect()));
    QVERIFY_THROWS_EXCEPTION(payspi::PayspiNotImplemented, runTask(rig.transport->getTerminalStatus()));
    QVERIFY_THROWS_EXCEPTION(payspi::PayspiNotImplemented, runTask(rig.transport->timApiCharge(100)));
}

// The installation config's script for the simulated terminal: anything unknown is refused whole.
void TestTimApiChannel::simulatorScripts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("read"); // "pairing purchase delayMs surcharge", or "-" when refused
    // An empty script is valid and gives zero for all four fields, unlike a refused one, which
    // gives no script at all.
    QTest::newRow("defaults") << ""
                              << "0 0 0 0";
    // The space after the first comma is accepted. "silent" reads as 2 and "declined" as 1.
    QTest::newRow("all keys") << "pairing=silent, purchase=declined,delayMs=2500,surcharge=25"
                              << "2 1 2500 25";
    // The valid first entry does not save the script; one unknown key refuses all of it.
    QTest::newRow("unknown key") << "purchase=approved,colour=red"
                                 << "-";
    QTest::newRow("unknown outcome") << "purchase=maybe"
                                     << "-";
    // A value that is too large is refused, not cut down to the cap.
    QTest::newRow("delay over its cap") << "delayMs=30001"
                                        << "-";
    QTest::newRow("negative surcharge") << "surcharge=-5"
                                        << "-";
    QTest::newRow("no value") << "purchase"
                              << "-";
}

// Turns the result into one line so that a refusal and a full reading compare in the same way. The
// outcomes are compared as numbers, so reordering their enumerators changes the expected text.
void TestTimApiChannel::simulatorScripts() {
    QFETCH(QString, text);
    QFETCH(QString, read);
    const std::optional<timapisim::SimulatorScript> s = timapisim::SimulatorScript::parse(text);
    QCOMPARE(s ? QStringLiteral("%1 %2 %3 %4")
                     .arg(int(s->pairing))
                     .arg(int(s->purchase))
                     .arg(s->delayMs)
                     .arg(s->surchargeCents)
               : QStringLiteral("-"),
             read);
}

QTEST_MAIN(TestTimApiChannel)
#include "tst_timapichannel.moc"
