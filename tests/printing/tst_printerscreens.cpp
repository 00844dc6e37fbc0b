/*
 * Drives the printer page and its dialogs through ScreenHarness, tapping items by name and taking
 * screenshots on the way. Each test builds its own harness; all but noPrinters seed it with
 * kSaved, three printers at indices 0 to 2. A tap may take effect only later, so the tests wait
 * for an item, a dialog or a state change before they read results from PrinterState or AppState.
 * The clean check comes last in each test, so that it covers the steps before it.
 */
#include "ScreenHarness.h"
#include "TaskRunner.h"
#include "components/print/PrinterEditDialogState.h"
#include "routes/printing/FoundDevice.h"
#include "states/AppRoot.h"
#include "states/AppState.h"
#include "states/PrinterState.h"
#include "utils/Preferences.h"

#include <QTest>

using namespace Qt::StringLiterals;
using testsupport::ScreenHarness;

namespace {

// A kitchen printer on the network, a USB label printer and the built-in SUNMI printer.
const QString kSaved =
    u"{\"printers\":["
    "{\"name\":\"Kitchen\",\"type\":\"network\",\"ipAddress\":\"10.0.0.20\",\"port\":9100,"
    "\"printNoZoneItems\":true,\"printKitchenOrderSplitItem\":false,\"printerMode\":\"RECEIPT\","
    "\"printTypes\":[\"INVOICE\",\"ORDER\"],\"vendorId\":null,\"productId\":null,\"language\":null,"
    "\"printZones\":[]},"
    "{\"name\":\"XP-80\",\"type\":\"usb\",\"ipAddress\":null,\"port\":9100,\"printNoZoneItems\":null,"
    "\"printKitchenOrderSplitItem\":null,\"printerMode\":\"RECEIPT\",\"printTypes\":[\"LABEL\"],"
    "\"vendorId\":\"\",\"productId\":\"\",\"language\":null,\"printZones\":null},"
    "{\"name\":\"\",\"type\":\"sunmi\",\"ipAddress\":null,\"port\":null,\"printNoZoneItems\":null,"
    "\"printKitchenOrderSplitItem\":null,\"printerMode\":\"RECEIPT\",\"printTypes\":null,\"vendorId\":null,"
    "\"productId\":null,\"language\":null,\"printZones\":null}]}"_s;

// PrinterState loads its list in its constructor, so the text has to be in Preferences before the
// root creates one. The prepare hook is the place for that.
ScreenHarness::Options withPrinters() {
    ScreenHarness::Options options;
    options.prepare = [](Preferences &prefs) {
        prefs.setString(QString::fromLatin1(PrinterState::kPreferenceKey), kSaved);
    };
    return options;
}

// Turns a failed fetch into false with a warning, so that the caller's QVERIFY stops the test
// instead of an exception leaving the slot. A fetch that ends normally but leaves no store profile
// counts as a failure too.
bool loadStore(ScreenHarness &h) {
    try {
        runTask(h.root().appState()->fetchStoreDetail(u"s1"_s));
    } catch (const std::exception &e) {
        qWarning() << "store profile" << e.what();
        return false;
    }
    return h.root().appState()->storeDetail().has_value();
}

} // namespace

// The printer page and its dialogs on the real root and window, every step without a QML warning.
class TestPrinterScreens : public QObject {
    Q_OBJECT
private slots:
    void noPrinters();
    void savedPrinters();
    void editDialog();
    void addDialog();
    void manualAddDialog();
};

void TestPrinterScreens::noPrinters() {
    ScreenHarness h;
    QVERIFY(h.start());
    QVERIFY(h.showRoute(u"/printing"_s));
    QVERIFY(h.waitForItem(u"printing.noPrinter"_s));
    QCOMPARE(h.textOf(u"printing.found"_s),
             h.root().language() == u"zh"_s ? u"已找到：0 台设备"_s : u"Found: 0 device(s)"_s);
    h.shot(u"printing-empty"_s);
    SCREEN_VERIFY_CLEAN(h);
}

void TestPrinterScreens::savedPrinters() {
    ScreenHarness h(withPrinters());
    QVERIFY(h.start());
    QVERIFY(h.showRoute(u"/printing"_s));
    QVERIFY(h.waitForItem(u"printing.edit:2"_s));
    h.shot(u"/printing"_s);

    QVERIFY(h.tap(u"printing.autoPrint.off"_s));
    QVERIFY(h.waitUntil([&] { return !h.root().appState()->autoPrintReceipt(); }));
    // The setting is stored as text, so the comparison is with the word false and not with a
    // boolean.
    QCOMPARE(h.preferences().getString(u"autoPrintReceipt"_s), u"false"_s);
    QVERIFY(h.tap(u"printing.autoPrint.on"_s));
    QVERIFY(h.waitUntil([&] { return h.root().appState()->autoPrintReceipt(); }));

    // The SUNMI printer has no transport here: its test page counts as done.
    QVERIFY(h.tap(u"printing.test:2"_s));
    QVERIFY(h.waitForItem(u"toast"_s));
    h.shot(u"printing-tested"_s);
    SCREEN_VERIFY_CLEAN(h);
}

void TestPrinterScreens::editDialog() {
    ScreenHarness h(withPrinters());
    QVERIFY(h.start());
    QVERIFY(loadStore(h));
    QVERIFY(h.showRoute(u"/printing"_s));
    QVERIFY(h.tap(u"printing.edit:0"_s));
    QVERIFY(h.waitForItem(u"dialog:PrinterEditDialog"_s));
    QCOMPARE(h.textOf(u"printerEdit.connection"_s), u"10.0.0.20"_s);
    // Three changes to the saved record: EFTPOS joins INVOICE and ORDER, one zone joins an empty
    // list, and the no-zone switch goes from true to false.
    QVERIFY(h.tap(u"printerEdit.type:EFTPOS"_s));
    QVERIFY(h.tap(u"printerEdit.zone:Kitchen"_s));
    QVERIFY(h.tap(u"printerEdit.noZone.off"_s));
    QTest::qWait(300); // the pills' colour transitions end
    h.shot(u"PrinterEditDialog"_s);

    // The name comes from the text-entry dialog.
    QVERIFY(h.tap(u"printerEdit.name"_s));
    QVERIFY(h.waitForItem(u"dialog:TextEditingDialog"_s));
    // Closing the dialog by name with a result stands in for typing: the text passed here is what
    // the edit dialog receives as the new name.
    QVERIFY(h.root().dialogs()->closeByName(u"TextEditingDialog"_s, u"Kitchen2"_s));
    QVERIFY(h.waitGone(u"dialog:TextEditingDialog"_s));
    QCOMPARE(h.textOf(u"printerEdit.name"_s), u"Kitchen2"_s);

    QVERIFY(h.tap(u"printerEdit.remove"_s));
    QVERIFY(h.waitForItem(u"printerEdit.removeQuestion"_s));
    h.shot(u"PrinterEditDialog-remove"_s);
    // Answering no closes only the question. The edit dialog stays open with its changes, which
    // the save below still needs.
    QVERIFY(h.tap(u"printerEdit.removeNo"_s));
    QVERIFY(h.waitGone(u"printerEdit.removeQuestion"_s));

    QVERIFY(h.tap(u"printerEdit.save"_s));
    QVERIFY(h.waitGone(u"dialog:PrinterEditDialog"_s));
    const CustomerPrinter saved = h.root().printerState()->printers().first();
    QCOMPARE(saved.name, u"Kitchen2"_s);
    // The added type comes after the two saved ones. QList compares in order, so a reordering
    // would fail here.
    QCOMPARE(saved.printTypes, (QList<PrintType>{PrintType::INVOICE, PrintType::ORDER, PrintType::EFTPOS}));
    QCOMPARE(saved.printZones->size(), 1);
    QCOMPARE(saved.printNoZoneItems, false);
    QVERIFY(h.waitForItem(u"toast"_s));
    SCREEN_VERIFY_CLEAN(h);
}

void TestPrinterScreens::addDialog() {
    ScreenHarness h(withPrinters());
    QVERIFY(h.start());
    QVERIFY(loadStore(h));
    QVERIFY(h.showRoute(u"/printing"_s));
    // No scan runs here: a found device is built by hand and turned into a record, and the dialog
    // is opened on it directly.
    const CustomerPrinter found = FoundDevice{u"XP-58"_s, {}, {}, PrinterType::usb}.savePrinter();
    QVERIFY(h.openDialog(u"PrinterEditDialog"_s, PrinterEditDialogState::argumentsFor(found, 0, false)));
    QCOMPARE(h.textOf(u"printerEdit.connection"_s), u"USB"_s);
    // A printer that is not in the list yet has nothing to remove, so the button must be absent.
    QVERIFY(!h.item(u"printerEdit.remove"_s));
    QVERIFY(h.tap(u"printerEdit.type:LABEL"_s));
    QTest::qWait(300);
    h.shot(u"PrinterEditDialog-add"_s);
    QVERIFY(h.tap(u"printerEdit.save"_s));
    QVERIFY(h.waitGone(u"dialog:PrinterEditDialog"_s));
    // The new printer goes to the end: three saved ones plus one make four, and its row on the
    // page gets index 3.
    QCOMPARE(h.root().printerState()->printerCount(), 4);
    QCOMPARE(h.root().printerState()->printers().last().name, u"XP-58"_s);
    QVERIFY(h.waitForItem(u"printing.edit:3"_s));
    SCREEN_VERIFY_CLEAN(h);
}

void TestPrinterScreens::manualAddDialog() {
    ScreenHarness h(withPrinters());
    QVERIFY(h.start());
    QVERIFY(h.showRoute(u"/printing"_s));
    QVERIFY(h.tap(u"printing.manual"_s));
    QVERIFY(h.waitForItem(u"dialog:PrinterManuallyAddedDialog"_s));
    h.shot(u"PrinterManuallyAddedDialog"_s);
    // Connecting before an address is entered brings up a toast and leaves the dialog open.
    QVERIFY(h.tap(u"manualPrinter.connect"_s));
    QVERIFY(h.waitForItem(u"toast"_s));

    // The address of the saved kitchen printer: refused before any connection is tried.
    QVERIFY(h.tap(u"manualPrinter.ip"_s));
    QVERIFY(h.waitForItem(u"dialog:TextEditingDialog"_s));
    QVERIFY(h.root().dialogs()->closeByName(u"TextEditingDialog"_s, u"10.0.0.20"_s));
    QVERIFY(h.waitGone(u"dialog:TextEditingDialog"_s));
    QCOMPARE(h.textOf(u"manualPrinter.ip"_s), u"10.0.0.20"_s);
    QVERIFY(h.tap(u"manualPrinter.connect"_s));
    // The toast from the first attempt may still be showing, so waiting for the item alone could
    // pass too early. The wait is for a text that ends in the refused address.
    QVERIFY(h.waitUntil([&] { return h.textOf(u"toastText"_s).endsWith(u"10.0.0.20"_s); }));
    h.shot(u"PrinterManuallyAddedDialog-duplicate"_s);
    QVERIFY(h.tap(u"manualPrinter.cancel"_s));
    QVERIFY(h.waitGone(u"dialog:PrinterManuallyAddedDialog"_s));
    QCOMPARE(h.root().printerState()->printerCount(), 3);
    SCREEN_VERIFY_CLEAN(h);
}

QTEST_MAIN(TestPrinterScreens)
#include "tst_printerscreens.moc"
