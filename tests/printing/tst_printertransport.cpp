/*
 * Tests how PrinterManager passes connect, send, disconnect and discovery to its TCP and USB
 * connectors and what each reports back. A Rig joins a real manager to fakes: TCP addresses are
 * redirected to a FakeNetworkPrinter on the local machine, and USB calls are recorded by a
 * FakeUsbPrinterChannel. Refused connects and failed sends come back as false, while a wrong input
 * type, or a loss noticed on disconnect, can arrive as a PrintError. The last test uses the real
 * LibusbPrinterChannel without a manager.
 */
#include "FakeNetworkPrinter.h"
#include "FakeUsbPrinterChannel.h"
#include "PrintTestSupport.h"
#include "service/printer/LibusbPrinterChannel.h"
#include "service/printer/PrinterManager.h"
#include "utils/print/PrintError.h"

#include <QtTest>

using printtest::run;

// Lets the enum travel through the mode column of a test table. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace below.
Q_DECLARE_METATYPE(FakeNetworkPrinter::Mode)

namespace {

// Every address is dialled at the given fake's port on 127.0.0.1.
PrinterEndpointResolver toPort(quint16 port) {
    // The address in the input is ignored, so the host name given by tcp() never has to resolve.
    return [port](const TcpPrinterInput &) {
        return PrinterEndpoint{QStringLiteral("127.0.0.1"), port};
    };
}

// usb is declared first because the manager's initialiser takes over that pointer, and members are
// initialised in declaration order. The USB tests pass port 1, which none of their calls dials.
struct Rig {
    explicit Rig(quint16 port)
        : usb(new FakeUsbPrinterChannel)
        , manager(std::make_unique<TcpPrinterConnector>(toPort(port)),
                  std::make_unique<UsbPrinterConnector>(std::unique_ptr<UsbPrinterChannel>(usb))) {}
    FakeUsbPrinterChannel *usb; // owned by the manager
    PrinterManager manager;
};

TcpPrinterInput tcp() {
    return TcpPrinterInput{QStringLiteral("printer")};
}

} // namespace

class TestPrinterTransport : public QObject {
    Q_OBJECT
private slots:
    void tcpRefusedAnswersFalse();
    void tcpSendFlushesAndClosesCleanly();
    void tcpSendWithoutConnectionFails();
    void tcpReplacedConnectionIsClosed();
    void tcpResetPrinterDoesNotHang();
    void tcpResetLosesNothingSilently_data();
    void tcpResetLosesNothingSilently();
    void usbConnectReply_data();
    void usbConnectReply();
    void usbFailedSendCloses();
    void usbDiscovery();
    void routing_data();
    void routing();
    void libusbChannelAnswersOrFails();
};

// A refused connection is an answer, not an exception, and must come before a long timeout could
// run out. With nothing open, send is false but disconnect is still true.
void TestPrinterTransport::tcpRefusedAnswersFalse() {
    FakeNetworkPrinter refused(FakeNetworkPrinter::Mode::Refuse);
    Rig rig(refused.port());
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!run(rig.manager.connect(tcp(), PrinterType::network)));
    QVERIFY(timer.elapsed() < 5000);
    QVERIFY(!run(rig.manager.send("x", PrinterType::network)));
    QVERIFY(run(rig.manager.disconnect(PrinterType::network)));
}

void TestPrinterTransport::tcpSendFlushesAndClosesCleanly() {
    FakeNetworkPrinter printer;
    Rig rig(printer.port());
    QVERIFY(run(rig.manager.connect(tcp(), PrinterType::network)));
    const QByteArray big(300 * 1024, 'z'); // more than one socket write
    QVERIFY(run(rig.manager.send("head" + big, PrinterType::network)));
    QVERIFY(run(rig.manager.disconnect(PrinterType::network)));
    // The printer's record of bytes is complete only once it has seen the close. Reading it
    // earlier could find less than the 307,204 bytes sent: 4 for the head and 300 * 1024 for the
    // rest.
    QVERIFY(printer.waitForClosed(1));
    QCOMPARE(printer.connections().size(), 1);
    QCOMPARE(printer.connections()[0].bytes, "head" + big);
    // A second disconnect of the same connection has nothing to do.
    QVERIFY(run(rig.manager.disconnect(PrinterType::network)));
}

void TestPrinterTransport::tcpSendWithoutConnectionFails() {
    FakeNetworkPrinter printer;
    Rig rig(printer.port());
    QVERIFY(!run(rig.manager.send("lost", PrinterType::network)));
    QVERIFY(run(rig.manager.connect(tcp(), PrinterType::network)));
    QVERIFY(run(rig.manager.disconnect(PrinterType::network)));
    // After a disconnect the connection is gone too.
    QVERIFY(!run(rig.manager.send("late", PrinterType::network)));
    QVERIFY(printer.waitForClosed(1));
    QCOMPARE(printer.allBytes(), QByteArray());
}

void TestPrinterTransport::tcpReplacedConnectionIsClosed() {
    FakeNetworkPrinter printer;
    Rig rig(printer.port());
    QVERIFY(run(rig.manager.connect(tcp(), PrinterType::network)));
    QVERIFY(run(rig.manager.send("first", PrinterType::network)));
    // A second connect with no disconnect before it. The manager has to close the first connection
    // itself, since the test disconnects once while the printer must see two closes, and the bytes
    // already sent must still arrive.
    QVERIFY(run(rig.manager.connect(tcp(), PrinterType::network)));
    QVERIFY(run(rig.manager.send("second", PrinterType::network)));
    QVERIFY(run(rig.manager.disconnect(PrinterType::network)));
    QVERIFY(printer.waitForClosed(2));
    QCOMPARE(printer.connections()[0].bytes, QByteArray("first"));
    QCOMPARE(printer.connections()[1].bytes, QByteArray("second"));
}

void TestPrinterTransport::tcpResetPrinterDoesNotHang() {
    FakeNetworkPrinter printer(FakeNetworkPrinter::Mode::Reset);
    Rig rig(printer.port());
    if (run(rig.manager.connect(tcp(), PrinterType::network))) {
        (void)run(rig.manager.send(QByteArray(2 * 1024 * 1024, 'r'), PrinterType::network));
        // The reset shows up as a flush failure or as a closed connection, never as a hang.
        try {
            (void)run(rig.manager.disconnect(PrinterType::network), 15000);
        } catch (const PrintError &) {
        }
    }
    QCOMPARE(printer.connections().size(), 1);
}

void TestPrinterTransport::tcpResetLosesNothingSilently_data() {
    QTest::addColumn<FakeNetworkPrinter::Mode>("mode");
    QTest::addColumn<int>("size");
    const QList<std::pair<const char *, FakeNetworkPrinter::Mode>> modes{
        {"reset", FakeNetworkPrinter::Mode::ResetAtOnce}, {"dropped", FakeNetworkPrinter::Mode::Reset}};
    for (const auto &[name, mode] : modes) {
        // A small payload can fit in the socket buffers before the loss is noticed, a large one
        // usually cannot, so early and late failures are both tried. Two modes by four sizes give
        // eight rows, from "reset 2 KiB" to "dropped 8192 KiB".
        for (const int size : {2 * 1024, 64 * 1024, 1024 * 1024, 8 * 1024 * 1024})
            QTest::addRow("%s %d KiB", name, size / 1024) << mode << size;
    }
}

// A printer that resets or drops the connection took nothing: the send must not count as done,
// and the failure is reported once (the document run's second disconnect answers true).
void TestPrinterTransport::tcpResetLosesNothingSilently() {
    QFETCH(FakeNetworkPrinter::Mode, mode);
    QFETCH(int, size);
    FakeNetworkPrinter printer(mode);
    Rig rig(printer.port());
    if (!run(rig.manager.connect(tcp(), PrinterType::network)))
        return; // refused before it was reached: also not a success
    // A true answer may only mean that the bytes were accepted for sending, so the loss can show
    // up as late as the disconnect. Either step may report it, but the two together must not claim
    // success.
    const bool queued = run(rig.manager.send(QByteArray(size, 'r'), PrinterType::network));
    // Stays false when disconnect throws, so an exception counts as a reported failure.
    bool closed = false;
    try {
        closed = run(rig.manager.disconnect(PrinterType::network), 15000);
    } catch (const PrintError &) {
    }
    QVERIFY2(!(queued && closed), "a reset connection was reported as printed");
    QVERIFY(run(rig.manager.disconnect(PrinterType::network)));
    QVERIFY(!run(rig.manager.send("late", PrinterType::network)));
}

void TestPrinterTransport::usbConnectReply_data() {
    QTest::addColumn<QVariant>("reply");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<bool>("connected");
    QTest::newRow("integer 1") << QVariant(1) << false << true;
    QTest::newRow("64-bit 1") << QVariant(qint64(1)) << false << true;
    // This value, the text 1 and the double 1.0 would all convert to 1, yet none of them counts as
    // connected: the reply must be an integer 1, of either width.
    QTest::newRow("true") << QVariant(true) << false << false;
    QTest::newRow("text 1") << QVariant(QStringLiteral("1")) << false << false;
    QTest::newRow("0") << QVariant(0) << false << false;
    QTest::newRow("double 1") << QVariant(1.0) << false << false;
    // The reply alone would mean success, so this row shows that a failed call outweighs it and is
    // turned into false.
    QTest::newRow("call fails") << QVariant(1) << true << false;
}

void TestPrinterTransport::usbConnectReply() {
    QFETCH(QVariant, reply);
    QFETCH(bool, fails);
    QFETCH(bool, connected);
    Rig rig(1);
    rig.usb->replies.insert(QStringLiteral("connectPrinter"), reply);
    if (fails)
        rig.usb->failing.insert(QStringLiteral("connectPrinter"));
    QCOMPARE(run(rig.manager.connect(UsbPrinterInput{QStringLiteral("XP-80")}, PrinterType::usb)), connected);
    QCOMPARE(rig.usb->calls.size(), 1);
    QCOMPARE(rig.usb->calls[0].arguments.value(QStringLiteral("name")).toString(), QStringLiteral("XP-80"));
    // Without a name the default (empty) name is asked for.
    (void)run(rig.manager.connect(UsbPrinterInput{}, PrinterType::usb));
    QCOMPARE(rig.usb->calls[1].arguments.value(QStringLiteral("name")).toString(), QString());
}

void TestPrinterTransport::usbFailedSendCloses() {
    Rig rig(1);
    // Unlike TCP, a USB send goes to the channel without a connect first. The failed printBytes is
    // followed by a close and the successful one is not, which gives the three recorded calls.
    QVERIFY(run(rig.manager.send("ok", PrinterType::usb)));
    rig.usb->failing.insert(QStringLiteral("printBytes"));
    QVERIFY(!run(rig.manager.send("bad", PrinterType::usb)));
    QCOMPARE(rig.usb->methods(), (QStringList{"printBytes", "printBytes", "close"}));
    QCOMPARE(rig.usb->printed().first(), QByteArray("ok"));
    rig.usb->failing.insert(QStringLiteral("close"));
    QVERIFY(!run(rig.manager.disconnect(PrinterType::usb)));
}

void TestPrinterTransport::usbDiscovery() {
    Rig rig(1);
    QVERIFY(run(rig.manager.discovery(PrinterType::usb)).isEmpty());
    // The entry whose name is a number is dropped and the others keep their order, so three
    // entries give two devices.
    rig.usb->printers = {QVariantMap{{"name", "XP-80"}}, QVariantMap{{"name", 7}},
                         QVariantMap{{"name", "Label"}}};
    const QList<PrinterDevice> found = run(rig.manager.discovery(PrinterType::usb));
    QCOMPARE(found.size(), 2);
    QCOMPARE(found[0].name, QStringLiteral("XP-80"));
    QCOMPARE(found[1].name, QStringLiteral("Label"));
    // Network discovery finds nothing and must not ask the USB channel; comparing with the count
    // taken here would reveal a stray call.
    const int calls = int(rig.usb->calls.size());
    QVERIFY(run(rig.manager.discovery(PrinterType::network)).isEmpty());
    QCOMPARE(rig.usb->calls.size(), calls);
}

void TestPrinterTransport::routing_data() {
    QTest::addColumn<PrinterType>("type");
    QTest::addColumn<bool>("usbInput");
    QTest::addColumn<QString>("error");
    // Of the types tried here, usb alone takes a UsbPrinterInput. sunmi and bluetooth expect a
    // TcpPrinterInput just as network does.
    QTest::newRow("usb with a network input")
        << PrinterType::usb << false << "model must be type of UsbPrinterInput";
    QTest::newRow("sunmi with a usb input")
        << PrinterType::sunmi << true << "model must be type of TcpPrinterInput";
    QTest::newRow("bluetooth with a usb input")
        << PrinterType::bluetooth << true << "model must be type of TcpPrinterInput";
    QTest::newRow("network with a usb input")
        << PrinterType::network << true << "model must be type of TcpPrinterInput";
}

void TestPrinterTransport::routing() {
    QFETCH(PrinterType, type);
    QFETCH(bool, usbInput);
    QFETCH(QString, error);
    Rig rig(1);
    const BasePrinterInput input = usbInput ? BasePrinterInput(UsbPrinterInput{}) : BasePrinterInput(tcp());
    try {
        (void)run(rig.manager.connect(input, type));
        QFAIL("no error");
    } catch (const PrintError &e) {
        QCOMPARE(QString::fromStdString(e.what()), error);
    }
    // The input is checked before the transport is touched, so even the usb row leaves no call
    // behind.
    QVERIFY(rig.usb->calls.isEmpty());
}

// Whatever USB this machine has (often none), the plugin answers or fails cleanly; it never
// crashes, hangs or blocks the event loop.
void TestPrinterTransport::libusbChannelAnswersOrFails() {
    LibusbPrinterChannel channel;
    // A PrintError becomes an empty optional, so the checks on replies apply only when the channel
    // answered, and the test holds with or without USB access. Any other exception is not caught
    // and fails the test.
    auto call = [&](const QString &method, const QVariantMap &args) -> std::optional<QVariant> {
        try {
            return run(channel.invokeMethod(method, args), 10000);
        } catch (const PrintError &) {
            return std::nullopt;
        }
    };
    if (const auto list = call(QStringLiteral("getList"), {}))
        QCOMPARE(list->typeId(), QMetaType::QVariantList);
    // An unknown name must give the integer 0, which the USB connector takes as not connected.
    if (const auto opened = call(QStringLiteral("connectPrinter"), {{"name", "no such printer [0000:0000]"}}))
        QCOMPARE(*opened, QVariant(0));
    if (const auto printed = call(QStringLiteral("printBytes"), {{"bytes", QByteArray("x")}}))
        QCOMPARE(*printed, QVariant(0)); // nothing is open
    if (const auto closed = call(QStringLiteral("close"), {}))
        QCOMPARE(*closed, QVariant(1));
    // An unknown method has to end in a PrintError; any answer at all, even 0, would fail here.
    QVERIFY(!call(QStringLiteral("noSuchCall"), {}));
}

QTEST_GUILESS_MAIN(TestPrinterTransport)
#include "tst_printertransport.moc"
