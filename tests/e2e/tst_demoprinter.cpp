// The demo printers filing what the kiosk's document printer sends them.
#include "DemoBackend.h"
#include "DemoPrinter.h"
#include "DemoSeed.h"
#include "EscPosDecoder.h"
#include "FakeUsbPrinterChannel.h"
#include "RecordingUiServices.h"
#include "TaskRunner.h"
#include "TestSupport.h"
#include "models/Order.h"
#include "models/StoreDetail.h"
#include "printing/Print.h"
#include "service/printer/PrinterManager.h"
#include "states/PrinterState.h"
#include "utils/Preferences.h"
#include "utils/SecretStore.h"
#include "utils/json/JsonReader.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

// Checks the demo printers from both ends. One test prints a real order through the kiosk's
// printing code over TCP and reads back the filed text and raw bytes. Another feeds fixed byte
// strings straight to the renderer, and the last one seeds a kiosk folder and loads it through the
// kiosk's own stores. Printing depends on an order of steps: the printers listen first, their
// records are added next, and `Print` then receives a snapshot of them.
const QString kData = QStringLiteral(VORNEX_DEMO_DATA_DIR) + u"/restaurant.json"_s;

// Builds a network printer record that takes a single print type. The address doubles as the name,
// and items without a zone are accepted.
CustomerPrinter printer(const QString &address, PrintType type) {
    CustomerPrinter p;
    p.name = address;
    p.type = PrinterType::network;
    p.ipAddress = address;
    p.port = 9100;
    p.printNoZoneItems = true;
    p.printTypes = QList<PrintType>{type};
    return p;
}

// A file that cannot be opened reads as empty text, so the caller's content checks fail.
QString read(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// The slots share nothing but the data path, so each can run alone.
class TestDemoPrinter : public QObject {
    Q_OBJECT
private slots:
    void receiptAndKitchenTicketAreFiled();
    void rendering_data();
    void rendering();
    void seededKioskHasTheTokenTheStoreAndBothPrinters();
};

void TestDemoPrinter::receiptAndKitchenTicketAreFiled() {
    DemoBackend backend(kData, QString());
    QVERIFY(backend.start());
    const DemoRestaurant &shop = backend.restaurant();
    // Holds the chicken rice product, whatever the variable is called. It stays empty if no
    // product has that name.
    QJsonObject laksa;
    for (const QJsonObject &p : shop.products())
        if (p.value(u"name"_s).toString() == u"Hainanese Chicken Rice"_s)
            laksa = p;
    // The order is created directly on the backend's order store, without a request. A
    // `QJsonObject` in the result means success, and the quantity of 2 is what the kitchen ticket
    // must later show as "X2".
    const auto made = backend.orders().createOrder(
        {{u"storeId"_s, shop.storeId()},
         {u"type"_s, u"TAKEAWAY"_s},
         {u"items"_s, QJsonArray{QJsonObject{{u"productId"_s, laksa.value(u"id"_s)},
                                             {u"price"_s, laksa.value(u"price"_s)},
                                             {u"quantity"_s, 2}}}}});
    QVERIFY(std::holds_alternative<QJsonObject>(made));
    Order order = Order::fromApiJson(JsonReader(std::get<QJsonObject>(made)));
    // The payment status is set on the local copy; the backend's order is not touched.
    order.paymentStatus = PaymentStatus::PAID;
    QJsonObject profile = shop.profile();
    profile.insert(u"tables"_s, shop.tables());
    profile.insert(u"printZones"_s, shop.printZones());
    const StoreDetail store = StoreDetail::fromJson(JsonReader(profile));

    const QString folder = testsupport::makeTempDir() + u"/prints"_s;
    // Both printers file into one folder, and port 0 has the system choose a free port for each.
    DemoPrinter receipt(u"receipt"_s, QHostAddress::LocalHost, 0, folder);
    DemoPrinter kitchen(u"kitchen"_s, QHostAddress::LocalHost, 0, folder);
    QVERIFY(receipt.port() && kitchen.port());
    auto resolve = [&](const TcpPrinterInput &input) {
        return PrinterEndpoint{u"127.0.0.1"_s,
                               input.ipAddress == u"10.0.0.1"_s ? receipt.port() : kitchen.port()};
    };
    PrinterManager manager(std::make_unique<TcpPrinterConnector>(resolve),
                           std::make_unique<UsbPrinterConnector>(std::make_unique<FakeUsbPrinterChannel>()));
    Preferences prefs;
    PrinterState printers(prefs, &manager);
    printers.addPrinter(printer(u"10.0.0.1"_s, PrintType::INVOICE));
    CustomerPrinter kitchenRecord = printer(u"10.0.0.2"_s, PrintType::ORDER);
    // The kitchen printer gets the store's whole list of zones, so an item in any of them is meant
    // for it.
    kitchenRecord.printZones = store.printZones;
    printers.addPrinter(kitchenRecord);
    RecordingUiServices ui;
    // The snapshot is taken here, so both printers must already be added. A fixed time zone keeps
    // printed times independent of the machine.
    Print print(ui, printers.snapshot(), store, QTimeZone(QByteArrayLiteral("Australia/Sydney")));
    runTask(print.printOrder(order));
    runTask(print.printKitchenOrder(order));
    QVERIFY2(ui.toastTexts().isEmpty(), qPrintable(ui.toastTexts().join(u'\n')));

    // Filing may finish after the print tasks do, so the file count is polled for up to five
    // seconds while events are processed.
    QTRY_COMPARE_WITH_TIMEOUT(receipt.files().size(), 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(kitchen.files().size(), 1, 5000);
    const QString receiptText = read(receipt.files().first());
    QVERIFY2(receiptText.startsWith(u"== paper ==\n"_s), qPrintable(receiptText));
    for (const QString &expected :
         {u"TAX INVOICE"_s, u"Hainanese Chicken Rice"_s, u"12 Lantern Lane"_s, u"cut"_s})
        QVERIFY2(receiptText.contains(expected), qPrintable(expected + u" missing from\n"_s + receiptText));
    // The raw bytes are kept beside the text, and decode to the commands written there.
    QString stem = receipt.files().first();
    // Drops the four-character extension so that the name of the raw file can be built from the
    // same stem.
    stem.chop(4);
    QFile raw(stem + u".bin"_s);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    // Decoding the raw bytes again must give exactly the command list that closes the text file,
    // including its final newline.
    QVERIFY(receiptText.endsWith(EscPosDecoder::decode(raw.readAll()).join(u'\n') + u'\n'));
    const QString ticket = read(kitchen.files().first());
    // Only the first 14 characters of the name are looked for, so a ticket that breaks or shortens
    // it still passes. The street address belongs on the receipt and must not appear here.
    QVERIFY2(ticket.contains(u"Hainanese Chic"_s) && ticket.contains(u"X2"_s) &&
                 !ticket.contains(u"12 Lantern Lane"_s),
             qPrintable(ticket));
}

void TestDemoPrinter::rendering_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("rendered");
    // The literal is split after "\x1b" because a hex escape takes in every hex digit that
    // follows: "\x1ba1" would be read as one escape instead of ESC, "a", "1".
    static const char escpos[] = "\x1b@\x1b"
                                 "a1\x1d!\x11"
                                 "Order 7\n\x1d!\x00"
                                 "Tea \"hot\"\n\x1b"
                                 "d\x03\x1bi";
    QTest::newRow("receipt text")
        << QByteArray(escpos, sizeof escpos - 1)
        << u"== paper ==\nOrder 7\nTea \"hot\"\n\n\n\n\n- - - - - - - - cut - - - - - - - -\n\n== commands "
           u"==\n"
           u"INIT\nALIGN center\nSIZE 2x2\nTEXT \"Order 7\"\nLF\nSIZE 1x1\nTEXT \"Tea \\\"hot\\\"\"\nLF\nFEED 3\nCUT\n"_s;
    // Label commands have no paper section: each line loses its CRLF and is listed after "TSPL".
    QTest::newRow("label") << QByteArray("SIZE 40 mm,30 mm\r\nCLS\r\nPRINT 1\r\n")
                           << u"== label commands ==\nTSPL SIZE 40 mm,30 mm\nTSPL CLS\nTSPL PRINT 1\n"_s;
}

void TestDemoPrinter::rendering() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, rendered);
    // Rendering is a static function of the bytes, so no printer, socket or folder is needed.
    QCOMPARE(DemoPrinter::render(bytes), rendered);
}

// What scripts/demo leaves in a fresh kiosk folder reads back through the kiosk's own stores.
void TestDemoPrinter::seededKioskHasTheTokenTheStoreAndBothPrinters() {
    DemoBackend backend(kData, QString());
    QVERIFY(backend.start());
    const QString folder = testsupport::makeTempDir() + u"/Vornex/vornex"_s;
    // The two addresses are given as receipt first, then kitchen, and the checks below rely on
    // that order.
    QVERIFY(DemoSeed::seedKiosk(folder, backend.restaurant(), u"127.0.0.2"_s, u"127.0.0.3"_s));

    FileSecretStore secrets(folder + u"/secrets.json"_s);
    QVERIFY(secrets.load());
    QCOMPARE(secrets.get(u"accessToken"_s),
             backend.restaurant().account().value(u"accessToken"_s).toString());
    Preferences prefs(folder + u"/preferences.json"_s);
    // Preferences must be loaded before `PrinterState` is built on them, since the two printers
    // expected below come from the seeded file and none is added here.
    QVERIFY(prefs.load());
    QCOMPARE(prefs.getString(u"storeId"_s), backend.restaurant().storeId());
    PrinterManager manager;
    PrinterState printers(prefs, &manager);
    QCOMPARE(printers.printers().size(), 2);
    const CustomerPrinter &receipt = printers.printers().at(0);
    const CustomerPrinter &kitchen = printers.printers().at(1);
    QCOMPARE(receipt.ipAddress, u"127.0.0.2"_s);
    // The roles must not overlap, or invoices would also come out as kitchen orders.
    QVERIFY(receipt.takes(PrintType::INVOICE) && !receipt.takes(PrintType::ORDER));
    QCOMPARE(kitchen.ipAddress, u"127.0.0.3"_s);
    // The zones are optional, so their presence is tested before their count is read.
    QVERIFY(kitchen.takes(PrintType::ORDER) && kitchen.printZones && kitchen.printZones->size() == 3);
}

QTEST_GUILESS_MAIN(TestDemoPrinter)
#include "tst_demoprinter.moc"
