/*
 * Checks how printer records pass between JSON text, CustomerPrinter values and the list that
 * PrinterState keeps in Preferences. Single records are parsed through read() and compared for
 * defaults, rejections and written text. The list tests fill a Preferences object first and build
 * the PrinterState second, because loading happens in its constructor, and then watch the list,
 * the warnings and the changed signal. The USB tests run the greeting through a real
 * PrinterManager and inspect the calls that a fake channel recorded.
 */
#include "FakeUsbPrinterChannel.h"
#include "PrintTestSupport.h"
#include "TestSupport.h"
#include "service/printer/PrinterManager.h"
#include "states/PrinterState.h"
#include "utils/Preferences.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

namespace {

CustomerPrinter read(const QByteArray &json) {
    return CustomerPrinter::fromJson(JsonReader::parse(json));
}

// A missing key comes back as a null string, which compares equal to an empty one. To tell the two
// apart, ask prefs.contains() as loadsNothingWithoutKey does.
QString stored(const Preferences &prefs) {
    return prefs.getString(QStringLiteral("printSetting")).value_or(QString());
}

// Both switches are set to false because an unset switch is written as null and reads back as
// false. Left unset, they would break the comparison after the reload in changesSaveAndNotifyOnce.
CustomerPrinter usbPrinter(const QString &name) {
    CustomerPrinter p;
    p.name = name;
    p.type = PrinterType::usb;
    p.port = 9100;
    p.printNoZoneItems = false;
    p.printKitchenOrderSplitItem = false;
    p.printerMode = PrinterMode::RECEIPT;
    return p;
}

// The manager owns the fake through the connector; usb is a plain view of it for setting replies
// and reading calls. It must stay declared before manager, since members are initialised in
// declaration order and the manager's initialiser wraps this pointer in a unique_ptr.
struct UsbRig {
    UsbRig()
        : usb(new FakeUsbPrinterChannel)
        , manager(nullptr, std::make_unique<UsbPrinterConnector>(std::unique_ptr<UsbPrinterChannel>(usb))) {}
    FakeUsbPrinterChannel *usb;
    PrinterManager manager;
};

} // namespace

class TestPrinterRecords : public QObject {
    Q_OBJECT
private slots:
    void defaults_data();
    void defaults();
    void badRecord_data();
    void badRecord();
    void manualPrinterWritesNulls();
    void loadsNothingWithoutKey();
    void badRecordAmongGoodOnesIsSkipped();
    void unreadableTextKeepsTheList_data();
    void unreadableTextKeepsTheList();
    void changesSaveAndNotifyOnce();
    void usbGreeting();
    void usbGreetingKeepsTheRecords();
};

void TestPrinterRecords::defaults_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<CustomerPrinter>("expected");
    // What a record without any fields turns into. A null counts the same as a missing key, so the
    // first two rows share it.
    CustomerPrinter base;
    base.type = PrinterType::network;
    base.printerMode = PrinterMode::RECEIPT;
    base.printNoZoneItems = false;
    base.printKitchenOrderSplitItem = false;
    QTest::newRow("empty object") << QByteArray("{}") << base;
    QTest::newRow("nulls") << QByteArray(
                                  R"({"type":null,"printerMode":null,"printNoZoneItems":null,"port":null})")
                           << base;
    CustomerPrinter port = base;
    port.port = 9100;
    QTest::newRow("port 9100.0") << QByteArray(R"({"port":9100.0})") << port;
    // The fraction is cut off, not rounded: 9100.7 gives 9100, where rounding would give 9101.
    QTest::newRow("port truncated") << QByteArray(R"({"port":9100.7})") << port;
    CustomerPrinter full;
    full.name = QStringLiteral("Kitchen");
    full.type = PrinterType::usb;
    full.ipAddress = QStringLiteral("10.0.0.5");
    full.port = 9101;
    full.printNoZoneItems = true;
    full.printKitchenOrderSplitItem = true;
    full.printerMode = PrinterMode::LABEL;
    full.printTypes = QList<PrintType>{PrintType::ORDER, PrintType::INVOICE};
    // An empty string in the file is a present value, so vendorId must hold an empty string here
    // and not stay unset. In the same way {} yields a default PrintZone instead of being dropped.
    full.vendorId = QString();
    full.productId = QStringLiteral("p");
    full.language = PrinterLanguage::SECONDARY;
    full.printZones = QList<PrintZone>{PrintZone{QStringLiteral("u1"), QStringLiteral("Bar")}, PrintZone{}};
    QTest::newRow("every field")
        << QByteArray(
               R"({"name":"Kitchen","type":"usb","ipAddress":"10.0.0.5","port":9101,"printNoZoneItems":true,
            "printKitchenOrderSplitItem":true,"printerMode":"LABEL","printTypes":["ORDER","INVOICE"],"vendorId":"",
            "productId":"p","language":"SECONDARY","printZones":[{"uuid":"u1","name":"Bar"},{}]})")
        << full;
}

void TestPrinterRecords::defaults() {
    QFETCH(QByteArray, json);
    QFETCH(CustomerPrinter, expected);
    const CustomerPrinter p = read(json);
    QVERIFY(p == expected);
    // The written form reads back as the same record.
    QVERIFY(read(p.toJson().toJson()) == expected);
}

void TestPrinterRecords::badRecord_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("unknown type") << QByteArray(R"({"type":"wifi"})");
    // RECEIPT is a valid printerMode but not a print type. One bad element rejects the whole
    // record, not just that element.
    QTest::newRow("print type RECEIPT") << QByteArray(R"({"printTypes":["RECEIPT"]})");
    QTest::newRow("null print type") << QByteArray(R"({"printTypes":[null]})");
    QTest::newRow("unknown mode") << QByteArray(R"({"printerMode":"THERMAL"})");
    QTest::newRow("unknown language") << QByteArray(R"({"language":"THIRD"})");
    QTest::newRow("number as name") << QByteArray(R"({"name":5})");
    QTest::newRow("text as switch") << QByteArray(R"({"printNoZoneItems":"true"})");
    QTest::newRow("zone not an object") << QByteArray(R"({"printZones":[1]})");
    // A well-formed JSON number, but far beyond any integer port. It has to be refused before it
    // is converted, because in C++ an out-of-range conversion from double to an integer is
    // undefined.
    QTest::newRow("huge port") << QByteArray(R"({"port":1e300})");
}

void TestPrinterRecords::badRecord() {
    QFETCH(QByteArray, json);
    QVERIFY_THROWS_EXCEPTION(JsonReadError, read(json));
}

void TestPrinterRecords::manualPrinterWritesNulls() {
    CustomerPrinter p;
    // Set but empty, so it is written as "" while the unset fields become null. The text
    // comparison below also fixes the order of the keys.
    p.name = QString();
    p.type = PrinterType::network;
    p.ipAddress = QStringLiteral("192.168.1.50");
    p.port = 9100;
    p.printerMode = PrinterMode::RECEIPT;
    QCOMPARE(
        QString::fromUtf8(PersistPrintingData{{p}}.toJson().toJson()),
        QStringLiteral(
            R"({"printers":[{"name":"","type":"network","ipAddress":"192.168.1.50","port":9100,)"
            R"("printNoZoneItems":null,"printKitchenOrderSplitItem":null,"printerMode":"RECEIPT",)"
            R"("printTypes":null,"vendorId":null,"productId":null,"language":null,"printZones":null}]})"));
    // After a restart the switches read as off and the rest stays absent.
    const CustomerPrinter back = read(p.toJson().toJson());
    QCOMPARE(back.printNoZoneItems, std::optional<bool>(false));
    QCOMPARE(back.printKitchenOrderSplitItem, std::optional<bool>(false));
    QVERIFY(!back.printTypes && !back.vendorId && !back.language && !back.printZones);
}

void TestPrinterRecords::loadsNothingWithoutKey() {
    Preferences prefs;
    PrinterManager manager;
    PrinterState state(prefs, &manager);
    QVERIFY(state.printers().isEmpty());
    QVERIFY(!prefs.contains(QStringLiteral("printSetting")));
}

void TestPrinterRecords::badRecordAmongGoodOnesIsSkipped() {
    Preferences prefs;
    prefs.setString(
        QStringLiteral("printSetting"),
        QStringLiteral(R"({"printers":[{"name":"A"},{"name":"B","type":"wifi"},7,{"name":"C"}]})"));
    // The collector has to exist before the PrinterState, whose constructor does the loading and
    // gives the warnings.
    testsupport::WarningCollector warnings;
    PrinterManager manager;
    PrinterState state(prefs, &manager);
    // Of the four entries, B fails on its type and the bare 7 is not an object. A and C remain in
    // their order, and each skipped entry gives one warning.
    QCOMPARE(state.printers().size(), 2);
    QCOMPARE(state.printers()[0].name, std::optional<QString>(QStringLiteral("A")));
    QCOMPARE(state.printers()[1].name, std::optional<QString>(QStringLiteral("C")));
    QCOMPARE(warnings.warnings().size(), 2);
    for (const QString &w : warnings.warnings())
        QVERIFY2(w.startsWith(QStringLiteral("Error loading printers: printers[")), qPrintable(w));
}

void TestPrinterRecords::unreadableTextKeepsTheList_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("not JSON") << "{printers";
    QTest::newRow("array at the top") << "[]";
    QTest::newRow("no printers key") << R"({"list":[]})";
    QTest::newRow("printers not an array") << R"({"printers":{}})";
}

void TestPrinterRecords::unreadableTextKeepsTheList() {
    QFETCH(QString, text);
    Preferences prefs;
    prefs.setString(QStringLiteral("printSetting"), text);
    testsupport::WarningCollector warnings;
    PrinterManager manager;
    PrinterState state(prefs, &manager);
    QVERIFY(state.printers().isEmpty());
    QCOMPARE(warnings.warnings().size(), 1);
    QVERIFY(warnings.warnings()[0].startsWith(QStringLiteral("Error loading printers: ")));
    QCOMPARE(stored(prefs), text); // left alone until the next change rewrites it
}

void TestPrinterRecords::changesSaveAndNotifyOnce() {
    const QString dir = testsupport::makeTempDir();
    Preferences prefs(dir + QStringLiteral("/prefs.json"));
    PrinterManager manager;
    PrinterState state(prefs, &manager);
    QSignalSpy spy(&state, &PrinterState::changed);
    state.addPrinter(usbPrinter(QStringLiteral("A")));
    QCOMPARE(spy.size(), 1);
    state.addPrinter(usbPrinter(QStringLiteral("B")));
    state.updatePrinter(0, usbPrinter(QStringLiteral("A2")));
    QCOMPARE(spy.size(), 3);
    // The list holds two printers, so 5 and -1 both miss it. Such an index is ignored without a
    // signal, and the count stays at 3.
    state.updatePrinter(5, usbPrinter(QStringLiteral("nowhere")));
    state.removePrinter(-1);
    QCOMPARE(spy.size(), 3);

    // A fresh start reads the same list back from the file.
    Preferences reread(dir + QStringLiteral("/prefs.json"));
    // No explicit save came before this, so the earlier changes must already be in the file.
    QVERIFY(reread.load());
    PrinterState again(reread, &manager);
    QCOMPARE(again.printers(), state.printers());
    QCOMPARE(again.printers()[0].name, std::optional<QString>(QStringLiteral("A2")));

    state.removePrinter(0);
    // The first removal moves B down to index 0, so the same call empties the list. Two more
    // signals bring the count from 3 to 5, and the emptied list is stored as an empty array, not
    // as a missing key.
    state.removePrinter(0);
    QCOMPARE(spy.size(), 5);
    QCOMPARE(stored(prefs), QStringLiteral(R"({"printers":[]})"));
}

void TestPrinterRecords::usbGreeting() {
    UsbRig rig;
    Preferences prefs;
    PrinterState state(prefs, &rig.manager);
    state.addPrinter(usbPrinter(QStringLiteral("A")));
    // Placed between the two USB printers to show that the greeting passes over it: none of the
    // six recorded calls belongs to it.
    CustomerPrinter network;
    network.type = PrinterType::network;
    network.ipAddress = QStringLiteral("127.0.0.1");
    state.addPrinter(network);
    state.addPrinter(usbPrinter(QStringLiteral("B")));
    rig.usb->replies.insert(QStringLiteral("connectPrinter"),
                            0); // a failed connect does not stop the greeting
    printtest::run(state.initUSBPrinters());
    QCOMPARE(rig.usb->methods(),
             (QStringList{"connectPrinter", "printBytes", "close", "connectPrinter", "printBytes", "close"}));
    QCOMPARE(rig.usb->calls[0].arguments.value("name").toString(), QStringLiteral("A"));
    QCOMPARE(rig.usb->calls[3].arguments.value("name").toString(), QStringLiteral("B"));
    // The length is given because the text contains NUL bytes, at which a plain C string would
    // end: 6 leading bytes, 18 for the words and 1 for the newline make 25.
    QCOMPARE(rig.usb->printed()[0], QByteArray("\x1b$\x00\x00\x1c.USB Printer Ready!\n", 25));
}

// The greeting hands each name through the transport's coroutines: every copy made on the way is
// let go exactly once, so the saved record still holds its name afterwards. A name read from the
// file is heap text, not a literal, so a copy that is released twice shows in its share count.
void TestPrinterRecords::usbGreetingKeepsTheRecords() {
    UsbRig rig;
    Preferences prefs;
    prefs.setString(QString::fromLatin1(PrinterState::kPreferenceKey),
                    QStringLiteral(R"({"printers":[{"name":"XP-80","type":"usb"}]})"));
    PrinterState state(prefs, &rig.manager);
    // held shares its buffer with the record's name, so the share count is at least two. A surplus
    // release would lower it to one and make isDetached() true. The check on the next line proves
    // the sharing before the greeting runs.
    const QString held = *state.printers().constFirst().name;
    QVERIFY(!held.isDetached());
    printtest::run(state.initUSBPrinters());
    QCOMPARE(rig.usb->calls.at(0).arguments.value("name").toString(), QStringLiteral("XP-80"));
    QVERIFY2(!held.isDetached(), "a copy of the printer's name was released twice");
    QCOMPARE(state.printers().constFirst().name, std::optional<QString>(QStringLiteral("XP-80")));
}

QTEST_GUILESS_MAIN(TestPrinterRecords)
#include "tst_printerrecords.moc"
