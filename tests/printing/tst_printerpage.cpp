/*
 * Exercises the printer settings page and its edit and manual-add dialogs without a window or real
 * hardware. A test builds a Rig, seeds saved printers, zones and fake devices, then calls the page
 * or dialog state directly, as a tap would. The calls travel through the peers into PrinterState
 * and PrinterManager and end at a local socket or the recording USB channel. Results are read back
 * from the saved list, the stored preference, the recorded toasts and the opened dialogs. Answers
 * from a transport arrive through the event loop, so checks that depend on them wait with QTRY
 * macros, while the others expect the effect at once.
 */
#include "FakeNetworkPrinter.h"
#include "FakeUsbPrinterChannel.h"
#include "PrintFixtures.h"
#include "PrintTestSupport.h"
#include "RecordingUiServices.h"
#include "components/print/PrinterEditDialogState.h"
#include "components/print/PrinterManuallyAddedDialogState.h"
#include "components/print/TextEntry.h"
#include "printing/Print.h"
#include "routes/printing/PrinterPageState.h"
#include "service/printer/PrinterManager.h"
#include "states/AppState.h"
#include "states/PrinterState.h"
#include "utils/Preferences.h"

#include <QAbstractItemModelTester>
#include <QtTest>

#include <map>
#include <memory>

using namespace printfixtures;
using namespace Qt::StringLiterals;

namespace {

// Taken from the constants the states themselves declare, so a changed dialog name cannot leave
// the tests comparing against an old literal.
const QString kEdit = PrinterPageState::kEditDialog;
const QString kManual = PrinterPageState::kManualDialog;
const QString kText = TextEntry::kDialog;

// The real transport and printer list over fakes: network printers by address on 127.0.0.1 (an
// unknown address is dialled where nothing listens) and a recording USB plugin.
struct Rig {
    // The members are built in dependency order: the list state needs the manager, and the manager
    // needs both connectors. The resolver captures this, so a Rig has to stay where it was
    // constructed.
    Rig() {
        refused = std::make_unique<FakeNetworkPrinter>(FakeNetworkPrinter::Mode::Refuse);
        auto resolve = [this](const TcpPrinterInput &input) {
            const auto it = fakes.find(input.ipAddress);
            return PrinterEndpoint{u"127.0.0.1"_s, it == fakes.end() ? refused->port() : it->second->port()};
        };
        // Ownership passes to the USB connector in the next statement. The raw pointer is kept so
        // that tests can script answers and read the recorded calls, and it is valid as long as
        // the manager lives.
        usb = new FakeUsbPrinterChannel;
        manager = std::make_unique<PrinterManager>(
            std::make_unique<TcpPrinterConnector>(resolve),
            std::make_unique<UsbPrinterConnector>(std::unique_ptr<UsbPrinterChannel>(usb)));
        state = std::make_unique<PrinterState>(prefs, manager.get());
        app = std::make_unique<AppState>(prefs, Setting{}, u"en"_s, true);
    }
    // Creates the fake on the first request for an address and returns the same one afterwards, so
    // a test can call it again to inspect what arrived. The mode counts only on that first
    // request; a later call with another mode changes nothing.
    FakeNetworkPrinter &fake(const QString &address,
                             FakeNetworkPrinter::Mode mode = FakeNetworkPrinter::Mode::Accept) {
        auto &slot = fakes[address];
        if (!slot)
            slot = std::make_unique<FakeNetworkPrinter>(mode);
        return *slot;
    }
    // The peers hold plain pointers into the Rig, so a page must be destroyed before it. The tests
    // get this by declaring the Rig first.
    PrinterPagePeers pagePeers() {
        PrinterPagePeers p;
        p.printers = state.get();
        p.app = app.get();
        p.ui = &ui;
        // Takes the snapshot when a test print is asked for, so the print sees the settings and
        // printers of that moment and not those at page creation.
        p.printTest = [this](CustomerPrinter printer) {
            return Print(ui, state->snapshot(), store()).printTest(std::move(printer));
        };
        return p;
    }
    PrinterDialogPeers dialogPeers() {
        // The zones are handed over as a function that copies the current list on each call. A
        // test can therefore replace rig.zones after a dialog is open and have the dialog read the
        // new ones.
        return {state.get(), app.get(), &ui, [this] {
                    return zones;
                }};
    }
    std::unique_ptr<PrinterPageState> page() {
        auto page = std::make_unique<PrinterPageState>(pagePeers());
        // A tester watches its model for as long as it lives and fails the running test on a
        // broken row signal or index. The Rig keeps it, so list changes made later in the test are
        // checked too.
        testers.push_back(std::make_unique<QAbstractItemModelTester>(
            page->savedPrinters(), QAbstractItemModelTester::FailureReportingMode::QtTest));
        testers.push_back(std::make_unique<QAbstractItemModelTester>(
            page->devices(), QAbstractItemModelTester::FailureReportingMode::QtTest));
        return page;
    }
    // For an added printer the tests pass index 0 with isEdit false, since there is no saved row
    // to point at. The arguments go through argumentsFor, the packing function the dialog declares
    // for its callers.
    std::unique_ptr<PrinterEditDialogState> editDialog(const CustomerPrinter &printer, int index,
                                                       bool isEdit) {
        auto dialog = std::make_unique<PrinterEditDialogState>(dialogPeers());
        dialog->setArguments(PrinterEditDialogState::argumentsFor(printer, index, isEdit));
        testers.push_back(std::make_unique<QAbstractItemModelTester>(
            dialog->zones(), QAbstractItemModelTester::FailureReportingMode::QtTest));
        testers.push_back(std::make_unique<QAbstractItemModelTester>(
            dialog->printTypes(), QAbstractItemModelTester::FailureReportingMode::QtTest));
        return dialog;
    }
    // The raw text saved for the printer list, or an empty string when nothing has been stored.
    // Comparing it before and after an action shows whether the action wrote something different.
    QString stored() const {
        return prefs.getString(QString::fromLatin1(PrinterState::kPreferenceKey)).value_or(u""_s);
    }

    // Members are destroyed from last to first, which matters here: the testers go first, then the
    // states, then the manager that the printer state points to, and the fake servers last. Keep
    // that order when adding a member.
    std::map<QString, std::unique_ptr<FakeNetworkPrinter>> fakes;
    // Stands in for addresses that have no fake, so dialling them fails on the local machine and
    // does not depend on the network.
    std::unique_ptr<FakeNetworkPrinter> refused;
    FakeUsbPrinterChannel *usb;
    Preferences prefs;
    std::unique_ptr<PrinterManager> manager;
    std::unique_ptr<PrinterState> state;
    std::unique_ptr<AppState> app;
    RecordingUiServices ui{{kEdit, kManual, kText}};
    QList<PrintZone> zones;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
};

// Starts from the record a found device yields, so the other fields match a printer saved from the
// search. Both identifications get the same value, and an empty string differs from an absent one:
// the found-device titles depend on that difference.
CustomerPrinter usbPrinter(const QString &name, std::optional<QString> ids = u""_s) {
    CustomerPrinter p = FoundDevice{name, {}, {}, PrinterType::usb}.savePrinter();
    p.vendorId = ids;
    p.productId = ids;
    return p;
}

// Name, address and port are optional because the cards distinguish absent from empty. Passing {}
// gives an absent value, while an empty string gives a present but blank one.
CustomerPrinter netPrinter(std::optional<QString> name, std::optional<QString> address,
                           std::optional<int> port = 9100) {
    CustomerPrinter p;
    p.name = std::move(name);
    p.type = PrinterType::network;
    p.ipAddress = std::move(address);
    p.port = port;
    p.printerMode = PrinterMode::RECEIPT;
    return p;
}

// Reads one role from top to bottom through the public model interface. A missing value turns into
// an empty string, so this helper cannot tell absent from blank.
QStringList column(QAbstractItemModel *model, int role) {
    QStringList out;
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->data(model->index(row, 0), role).toString();
    return out;
}

// Gives the marks in row order, which is not the order in which the pills were chosen.
QList<bool> selectedPills(SelectablePillsModel *model) {
    QList<bool> out;
    for (const SelectablePillsModel::Pill &p : model->pills())
        out << p.selected;
    return out;
}

enum class Action {
    AutoOn,
    AutoOff,
    AutoOffTwice,
    TestUsb,
    TestReachable,
    TestRefused,
    TestReset,
    TestOutsideTheList,
    Edit,
    SearchFindsNothing,
    SearchFindsTwo,
    TapFoundDevice,
    TapDeviceInUse,
    ManualAdd,
};

} // namespace

// The macro has to stand at global scope, so it follows the closed anonymous namespace. It lets
// the enum travel through the test table as a column value.
Q_DECLARE_METATYPE(Action)

class TestPrinterPage : public QObject {
    Q_OBJECT
private slots:
    // QTest runs a slot once per row of the _data slot with the same name. The tests build their
    // Rig inside the slot, so no printer or toast carries over from one row to the next.
    void pageActions_data();
    void pageActions();
    void savedPrinterCards();
    void foundDeviceTitles_data();
    void foundDeviceTitles();
    void searchShowsItsProgress();
    void editOpensOnTheRecordShown();

    void addFromFoundDevice();
    void printTypeRules_data();
    void printTypeRules();
    void zonesMatchByUuidAndName();
    void zonesFollowTheStore();
    void closeChangesNothing();
    void editSaveNormalisesTheRecord();
    void editFindsItsPrinterAfterTheListMoved();
    void removeAsksFirst();

    void manualAdd_data();
    void manualAdd();
    void connectWaitsForItsAttempt();
    void manualAddGreetsUsbPrinters();
    void manualFieldsTakeTheEnteredText();
    void editDialogNameFromTheTextEntry();
};

void TestPrinterPage::pageActions_data() {
    QTest::addColumn<Action>("action");
    // The complete list of toasts expected at the end, so an extra message fails the row just as a
    // missing one does.
    QTest::addColumn<QStringList>("toasts");
    QTest::addColumn<QString>("dialog"); // the dialog the action opens, "" for none
    // The stored preference text; an empty value means the row does not check it.
    QTest::addColumn<QString>("autoPrint");

    const QStringList none;
    QTest::newRow("auto print on") << Action::AutoOn << none << QString() << u"true"_s;
    QTest::newRow("auto print off") << Action::AutoOff << none << QString() << u"false"_s;
    QTest::newRow("auto print off twice") << Action::AutoOffTwice << none << QString() << u"false"_s;
    QTest::newRow("test a USB printer")
        << Action::TestUsb << QStringList{u"Printing Testing Page Successfully"_s} << QString() << QString();
    QTest::newRow("test a reachable printer")
        << Action::TestReachable << QStringList{u"Printing Testing Page Successfully"_s} << QString()
        << QString();
    QTest::newRow("test a printer that refuses")
        << Action::TestRefused << QStringList{Print::kConnectError} << QString() << QString();
    QTest::newRow("test a printer that drops the page")
        << Action::TestReset << QStringList{u"Printing Error"_s} << QString() << QString();
    QTest::newRow("test outside the list")
        << Action::TestOutsideTheList << QStringList{u"Printing Error"_s} << QString() << QString();
    QTest::newRow("edit") << Action::Edit << none << kEdit << QString();
    QTest::newRow("search finds nothing")
        << Action::SearchFindsNothing << QStringList{u"No printers found"_s} << QString() << QString();
    QTest::newRow("search finds two") << Action::SearchFindsTwo << none << QString() << QString();
    QTest::newRow("tap a found device") << Action::TapFoundDevice << none << kEdit << QString();
    QTest::newRow("tap a device in use") << Action::TapDeviceInUse << none << QString() << QString();
    QTest::newRow("manual add") << Action::ManualAdd << none << kManual << QString();
}

void TestPrinterPage::pageActions() {
    QFETCH(Action, action);
    QFETCH(QStringList, toasts);
    QFETCH(QString, dialog);
    QFETCH(QString, autoPrint);
    Rig rig;
    // The saved rows are the indices used below: 0 is a USB printer, 1 accepts, 2 has no fake and
    // so is refused, and 3 accepts the connection but resets it. Index 4 is the first one outside
    // the list.
    rig.fake(u"10.0.0.1"_s);
    rig.fake(u"10.0.0.7"_s, FakeNetworkPrinter::Mode::Reset);
    rig.state->addPrinter(usbPrinter(u"Kitchen"_s));
    rig.state->addPrinter(netPrinter(u""_s, u"10.0.0.1"_s));
    rig.state->addPrinter(netPrinter(u"Bar"_s, u"10.0.0.9"_s));
    rig.state->addPrinter(netPrinter(u"Dropper"_s, u"10.0.0.7"_s));
    // The search lists XP-80 first, which is not saved, and Kitchen second, which is. Tapping row
    // 0 therefore opens the edit dialog and tapping row 1 does nothing.
    rig.usb->printers = {QVariantMap{{u"name"_s, u"XP-80"_s}}, QVariantMap{{u"name"_s, u"Kitchen"_s}}};
    auto page = rig.page();
    QSignalSpy changed(page.get(), &PrinterPageState::changed);

    // Lets the event loop run briefly, so that a late second toast would be recorded before the
    // exact comparison after the switch.
    const auto settle = [&] {
        QTest::qWait(20);
    };
    switch (action) {
    case Action::AutoOn:
        page->setAutoPrint(true);
        break;
    case Action::AutoOff:
        page->setAutoPrint(false);
        QVERIFY(!page->autoPrint());
        break;
    case Action::AutoOffTwice:
        page->setAutoPrint(false);
        page->setAutoPrint(false);
        QCOMPARE(changed.size(), 2); // stored and told again although nothing changed
        break;
    case Action::TestUsb:
        page->printTest(0);
        QTRY_COMPARE(rig.ui.toastTexts().size(), 1);
        QVERIFY(rig.usb->methods().contains(u"printBytes"_s));
        break;
    case Action::TestReachable:
        page->printTest(1);
        QTRY_COMPARE(rig.ui.toastTexts().size(), 1);
        // The toast alone does not prove that the bytes arrived. Waiting for the connection to
        // close comes first, so the printer side has received what was sent before its data is
        // read.
        QVERIFY(rig.fake(u"10.0.0.1"_s).waitForClosed(1));
        QVERIFY(!rig.fake(u"10.0.0.1"_s).allBytes().isEmpty());
        break;
    case Action::TestRefused:
        page->printTest(2);
        QTRY_COMPARE(rig.ui.toastTexts().size(), 1);
        settle(); // no success toast follows the failure
        break;
    case Action::TestReset:
        page->printTest(3);
        QTRY_COMPARE(rig.ui.toastTexts().size(), 1);
        settle();
        break;
    case Action::TestOutsideTheList:
        // There is no wait here: an index without a printer has to be answered before the call
        // returns, as the toasts are compared right after the switch.
        page->printTest(4);
        break;
    case Action::Edit:
        page->editPrinter(1);
        break;
    case Action::SearchFindsNothing:
        // Emptied before the scan, because the plugin answers from this list when it is asked.
        rig.usb->printers.clear();
        page->scan();
        QTRY_VERIFY(!page->scanning());
        break;
    case Action::SearchFindsTwo:
        page->scan();
        QTRY_VERIFY(!page->scanning());
        QCOMPARE(page->foundText(), u"Found: 2 device(s)"_s);
        break;
    case Action::TapFoundDevice:
    case Action::TapDeviceInUse:
        page->scan();
        QTRY_VERIFY(!page->scanning());
        page->openDevice(action == Action::TapFoundDevice ? 0 : 1);
        break;
    case Action::ManualAdd:
        page->showManuallyAddedDialog();
        // Opening the manual dialog also hides the loading indicator, once.
        QCOMPARE(rig.ui.loadingHidden, 1);
        break;
    }
    QCOMPARE(rig.ui.toastTexts(), toasts);
    // Compares the most recent dialog, or an empty name if none was opened.
    QCOMPARE(rig.ui.dialogNames().isEmpty() ? QString() : rig.ui.dialogNames().last(), dialog);
    if (!autoPrint.isEmpty())
        QCOMPARE(rig.prefs.getString(u"autoPrintReceipt"_s).value_or(QString()), autoPrint);
    QCOMPARE(rig.state->printerCount(), 4); // no action of the page itself changes the list
}

void TestPrinterPage::savedPrinterCards() {
    Rig rig;
    auto page = rig.page();
    QVERIFY(!page->hasPrinters());
    QCOMPARE(page->searchText(), u"Search for Printers"_s);
    QCOMPARE(page->foundText(), u"Found: 0 device(s)"_s);

    rig.state->addPrinter(usbPrinter(u"Kitchen"_s));
    rig.state->addPrinter(netPrinter(u""_s, u"10.0.0.1"_s));
    rig.state->addPrinter(netPrinter(u""_s, {}));
    rig.state->addPrinter(netPrinter({}, {}, std::nullopt));
    rig.state->addPrinter(netPrinter(u"Bar"_s, u"10.0.0.2"_s, 9101));
    QVERIFY(page->hasPrinters());
    QCOMPARE(column(page->savedPrinters(), SavedPrintersModel::TitleRole),
             (QStringList{u"Kitchen"_s, u"10.0.0.1"_s, u"Printer"_s, u"Printer"_s, u"Bar"_s}));
    // Every saved printer, USB ones too, shows its port; an absent one as 9100.
    QCOMPARE(column(page->savedPrinters(), SavedPrintersModel::StatusTextRole),
             (QStringList{u"In Use - Port 9100"_s, u"In Use - Port 9100"_s, u"In Use - Port 9100"_s,
                          u"In Use - Port 9100"_s, u"In Use - Port 9101"_s}));
    // Five cards minus the removed one leave four. The model tester also checks the signals sent
    // for the removal.
    rig.state->removePrinter(0);
    QCOMPARE(page->savedPrinters()->rowCount(), 4);
}

void TestPrinterPage::foundDeviceTitles_data() {
    QTest::addColumn<QList<CustomerPrinter>>("saved");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("inUse");

    QTest::newRow("nothing saved") << QList<CustomerPrinter>{} << u"XP-80"_s << u"XP-80"_s << false;
    // A saved USB printer with empty identifications adds its name in brackets to another found
    // device, since the device reports none either. XP-80 beside a saved Kitchen becomes XP-80
    // (Kitchen).
    QTest::newRow("beside a USB printer saved from the search")
        << QList<CustomerPrinter>{usbPrinter(u"Kitchen"_s)} << u"XP-80"_s << u"XP-80 (Kitchen)"_s << false;
    QTest::newRow("the saved USB printer itself")
        << QList<CustomerPrinter>{usbPrinter(u"Kitchen"_s)} << u"Kitchen"_s << u"Kitchen"_s << true;
    // In use is decided by the name alone here: a network printer called XP-80 marks the USB
    // device XP-80 as taken.
    QTest::newRow("a network printer of the same name")
        << QList<CustomerPrinter>{netPrinter(u"XP-80"_s, u"10.0.0.1"_s)} << u"XP-80"_s << u"XP-80"_s << true;
    // Absent identifications do not match empty ones, so no name is added to the title.
    QTest::newRow("USB printer without identifications")
        << QList<CustomerPrinter>{usbPrinter(u"Kitchen"_s, std::nullopt)} << u"XP-80"_s << u"XP-80"_s
        << false;
    // The lookup stops at the first matching printer. Its blank name adds nothing, and the Kitchen
    // entry behind it is not tried.
    QTest::newRow("the first match has no name")
        << QList<CustomerPrinter>{usbPrinter(u""_s), usbPrinter(u"Kitchen"_s)} << u"XP-80"_s << u"XP-80"_s
        << false;
}

void TestPrinterPage::foundDeviceTitles() {
    QFETCH(QList<CustomerPrinter>, saved);
    QFETCH(QString, device);
    QFETCH(QString, title);
    QFETCH(bool, inUse);
    Rig rig;
    for (const CustomerPrinter &p : saved)
        rig.state->addPrinter(p);
    // Set after saving and before the scan, so the title is worked out against the full saved
    // list.
    rig.usb->printers = {QVariantMap{{u"name"_s, device}}};
    auto page = rig.page();
    page->scan();
    QTRY_VERIFY(!page->scanning());
    DiscoveredDevicesModel *devices = page->devices();
    QCOMPARE(column(devices, DiscoveredDevicesModel::TitleRole), QStringList{title});
    QCOMPARE(devices->data(devices->index(0), DiscoveredDevicesModel::InUseRole).toBool(), inUse);
    QCOMPARE(column(devices, DiscoveredDevicesModel::SubtitleRole),
             QStringList{inUse ? u"In Use"_s : u"Tap to Save Printer"_s});
}

void TestPrinterPage::searchShowsItsProgress() {
    Rig rig;
    // Delays the plugin's answer until after scan() has returned; otherwise the searching state
    // could be over before the checks below read it.
    rig.usb->answerLater = true;
    rig.usb->printers = {QVariantMap{{u"name"_s, u"XP-80"_s}}};
    auto page = rig.page();
    page->scan();
    QVERIFY(page->scanning());
    QVERIFY(page->hasScanned());
    QCOMPARE(page->searchText(), u"Searching..."_s);
    page->scan(); // the button waits for the search
    QTRY_VERIFY(!page->scanning());
    // One getList call for two scan() calls proves that the second was ignored while the first was
    // running.
    QCOMPARE(rig.usb->methods().count(u"getList"_s), 1);
    QCOMPARE(page->searchText(), u"Search Again"_s);
    // The USB answer came after the (empty) network one and still counts: no "No printers found".
    QCOMPARE(rig.ui.toastTexts(), QStringList());
    QCOMPARE(page->foundText(), u"Found: 1 device(s)"_s);

    // A new search starts from nothing; a failing one says so.
    rig.usb->failing.insert(u"getList"_s);
    page->scan();
    // Read before the answer can arrive, so it shows that the old device is dropped at the start
    // of a search and not when the result comes in.
    QCOMPARE(page->devices()->rowCount(), 0);
    QTRY_VERIFY(!page->scanning());
    // The toast list was empty until now, so this exact comparison also rules out an additional
    // message about finding no printers.
    QCOMPARE(rig.ui.toastTexts(), QStringList{u"Unexpected exception"_s});
}

void TestPrinterPage::editOpensOnTheRecordShown() {
    Rig rig;
    rig.state->addPrinter(netPrinter(u"A"_s, u"10.0.0.1"_s));
    rig.state->addPrinter(netPrinter(u"B"_s, u"10.0.0.2"_s));
    auto page = rig.page();
    page->editPrinter(1);
    const QVariantMap arguments = rig.ui.lastDialog(kEdit).arguments;
    // The dialog receives the whole record as well as its index. The record lets it recognise its
    // printer again if the list changes while it is open.
    QCOMPARE(arguments.value(u"printer"_s).value<CustomerPrinter>(), rig.state->printers().at(1));
    QCOMPARE(arguments.value(u"printerIndex"_s).toInt(), 1);
    QCOMPARE(arguments.value(u"isEdit"_s).toBool(), true);
    page->editPrinter(2); // no such card
    // Still one dialog: an index past the end is ignored, without opening an empty editor.
    QCOMPARE(rig.ui.dialogNames().size(), 1);
}

void TestPrinterPage::addFromFoundDevice() {
    Rig rig;
    // Filled before the dialog is created, because it reads the zones while being set up.
    rig.zones = {PrintZone{u"z1"_s, u"Bar"_s}, PrintZone{u"z2"_s, u"Kitchen"_s}};
    auto dialog = rig.editDialog(FoundDevice{u"XP-80"_s, {}, {}, PrinterType::usb}.savePrinter(), 0, false);
    QSignalSpy finished(dialog.get(), &PrinterEditDialogState::finished);
    QCOMPARE(dialog->title(), u"Add Printer"_s);
    QCOMPARE(dialog->connectionText(), u"USB"_s);
    QCOMPARE(dialog->name(), u"XP-80"_s);
    QVERIFY(dialog->noZoneItems());
    QCOMPARE(column(dialog->zones(), SelectablePillsModel::LabelRole), (QStringList{u"Bar"_s, u"Kitchen"_s}));
    QCOMPARE(column(dialog->printTypes(), SelectablePillsModel::LabelRole),
             (QStringList{u"INVOICE"_s, u"ORDER"_s, u"EFTPOS"_s, u"LABEL"_s}));
    QCOMPARE(selectedPills(dialog->zones()), (QList<bool>{false, false}));
    QCOMPARE(selectedPills(dialog->printTypes()), (QList<bool>{false, false, false, false}));

    // Row 1 is ORDER among the types and Kitchen among the zones. The saved record below must hold
    // exactly these two choices.
    dialog->selectPrintType(1);
    dialog->selectPrintZone(1);
    dialog->save();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(rig.ui.toastTexts(), QStringList()); // adding says nothing
    QCOMPARE(rig.state->printerCount(), 1);
    const CustomerPrinter saved = rig.state->printers().first();
    QCOMPARE(saved.name, u"XP-80"_s);
    QCOMPARE(saved.type, PrinterType::usb);
    QCOMPARE(saved.port, 9100);
    // Present but empty, not absent. This is what later lets the printer lend its name to other
    // found devices.
    QCOMPARE(saved.vendorId, u""_s);
    QCOMPARE(saved.productId, u""_s);
    QCOMPARE(saved.printNoZoneItems, true);
    QCOMPARE(saved.printKitchenOrderSplitItem, false);
    QCOMPARE(saved.printerMode, PrinterMode::RECEIPT);
    QCOMPARE(saved.printTypes, QList<PrintType>{PrintType::ORDER});
    QCOMPARE(saved.printZones, QList<PrintZone>{rig.zones.at(1)});
    // The dialog leaves the language unset, which is different from choosing a default one.
    QCOMPARE(saved.language, std::nullopt);
}

void TestPrinterPage::printTypeRules_data() {
    QTest::addColumn<QList<int>>("taps"); // pill rows: INVOICE, ORDER, EFTPOS, LABEL
    QTest::addColumn<QList<PrintType>>("selected");

    using T = PrintType;
    // INVOICE and ORDER are chosen first, then LABEL clears both, because a label printer cannot
    // share its printer with other types.
    QTest::newRow("label stands alone") << QList<int>{0, 1, 3} << QList<T>{T::LABEL};
    // Tapping ORDER after LABEL removes LABEL but does not bring back the INVOICE that LABEL had
    // cleared.
    QTest::newRow("another type drops label") << QList<int>{0, 1, 3, 1} << QList<T>{T::ORDER};
    // The selection keeps the order of the taps, so EFTPOS stands before INVOICE although its pill
    // comes later in the row.
    QTest::newRow("order of choosing") << QList<int>{2, 0} << QList<T>{T::EFTPOS, T::INVOICE};
    QTest::newRow("second tap removes") << QList<int>{1, 2, 1} << QList<T>{T::EFTPOS};
    QTest::newRow("label off again") << QList<int>{3, 3} << QList<T>{};
}

void TestPrinterPage::printTypeRules() {
    QFETCH(QList<int>, taps);
    QFETCH(QList<PrintType>, selected);
    Rig rig;
    auto dialog = rig.editDialog(netPrinter(u"A"_s, u"10.0.0.1"_s), 0, false);
    for (int row : taps)
        dialog->selectPrintType(row);
    QCOMPARE(dialog->selectedTypes(), selected);
    // The marks are rebuilt in pill order, so one expected list checks both the tap order of the
    // selection and the position of the highlighted pills.
    QList<bool> marks;
    for (PrintType t : {PrintType::INVOICE, PrintType::ORDER, PrintType::EFTPOS, PrintType::LABEL})
        marks << selected.contains(t);
    QCOMPARE(selectedPills(dialog->printTypes()), marks);
}

void TestPrinterPage::zonesMatchByUuidAndName() {
    Rig rig;
    // Two zones share a name and differ only in their id. The printer has z1, so a match by name
    // alone would wrongly mark both.
    rig.zones = {PrintZone{u"z1"_s, u"Bar"_s}, PrintZone{u"z9"_s, u"Bar"_s}};
    CustomerPrinter p = netPrinter(u"A"_s, u"10.0.0.1"_s);
    p.printZones = QList<PrintZone>{PrintZone{u"z1"_s, u"Bar"_s}};
    auto dialog = rig.editDialog(p, 0, true);
    QCOMPARE(selectedPills(dialog->zones()), (QList<bool>{true, false}));
    dialog->selectPrintZone(1);
    QCOMPARE(selectedPills(dialog->zones()), (QList<bool>{true, true}));
    // Tapping a marked zone removes just that one, so z9 stays selected although it has the same
    // name.
    dialog->selectPrintZone(0);
    QCOMPARE(dialog->selectedZones(), QList<PrintZone>{rig.zones.at(1)});
}

void TestPrinterPage::zonesFollowTheStore() {
    Rig rig;
    auto dialog = rig.editDialog(netPrinter(u"A"_s, u"10.0.0.1"_s), 0, true);
    QCOMPARE(dialog->zones()->rowCount(), 0);
    rig.zones = {PrintZone{u"z1"_s, u"Bar"_s}, PrintZone{u"z2"_s, {}}};
    // The dialog does not poll the zone function; the app state's change signal makes it read the
    // zones again. A zone without a name still gets a pill, with a blank label.
    emit rig.app->changed();
    QCOMPARE(column(dialog->zones(), SelectablePillsModel::LabelRole), (QStringList{u"Bar"_s, u""_s}));
}

void TestPrinterPage::closeChangesNothing() {
    Rig rig;
    rig.zones = {PrintZone{u"z1"_s, u"Bar"_s}};
    rig.state->addPrinter(netPrinter(u"A"_s, u"10.0.0.1"_s));
    const QString before = rig.stored();
    const CustomerPrinter saved = rig.state->printers().first();
    auto dialog = rig.editDialog(saved, 0, true);
    QSignalSpy finished(dialog.get(), &PrinterEditDialogState::finished);
    // Touches the name, a type, a zone and the no-zone switch, so that each of these edits is
    // shown to live in the dialog until it is saved.
    dialog->setName(u"Renamed"_s);
    dialog->selectPrintType(0);
    dialog->selectPrintZone(0);
    dialog->setNoZoneItems(false);
    dialog->close();
    QCOMPARE(finished.size(), 1);
    // Checks the list in memory and the stored text separately, as a change could reach one
    // without the other.
    QCOMPARE(rig.state->printers().first(), saved);
    QCOMPARE(rig.stored(), before);
}

void TestPrinterPage::editSaveNormalisesTheRecord() {
    Rig rig;
    // Starts with values the dialog does not offer for editing, to show which survive a save. The
    // mode goes from LABEL to RECEIPT, item splitting is switched off and port 9101 becomes 9100,
    // while the language and the print types are kept.
    CustomerPrinter p = netPrinter(u"A"_s, u"10.0.0.1"_s, 9101);
    p.printerMode = PrinterMode::LABEL;
    p.printKitchenOrderSplitItem = true;
    p.language = PrinterLanguage::SECONDARY;
    p.printTypes = QList<PrintType>{PrintType::INVOICE};
    rig.state->addPrinter(p);
    auto dialog = rig.editDialog(p, 0, true);
    QCOMPARE(dialog->title(), u"Edit Printer"_s);
    QCOMPARE(dialog->connectionText(), u"10.0.0.1"_s);
    dialog->setName(QString());
    dialog->save();
    const CustomerPrinter saved = rig.state->printers().first();
    QCOMPARE(saved.printerMode, PrinterMode::RECEIPT);
    QCOMPARE(saved.printKitchenOrderSplitItem, false);
    QCOMPARE(saved.port, 9100);
    QCOMPARE(saved.language, PrinterLanguage::SECONDARY);
    // A cleared name is saved as a present, empty string, not as an absent one.
    QCOMPARE(saved.name, u""_s);
    QCOMPARE(saved.printTypes, QList<PrintType>{PrintType::INVOICE});
    QCOMPARE(saved.printNoZoneItems, true);
    QCOMPARE(rig.ui.toasts.size(), 1);
    QCOMPARE(rig.ui.toasts.first().text, u"Updated Successfully."_s);
    QCOMPARE(rig.ui.toasts.first().position, ToastPosition::Bottom);
    QCOMPARE(rig.ui.toasts.first().durationMs, 2000);
}

void TestPrinterPage::editFindsItsPrinterAfterTheListMoved() {
    Rig rig;
    rig.state->addPrinter(netPrinter(u"A"_s, u"10.0.0.1"_s));
    rig.state->addPrinter(netPrinter(u"B"_s, u"10.0.0.2"_s));
    rig.state->addPrinter(netPrinter(u"C"_s, u"10.0.0.3"_s));
    // Both dialogs are opened before the list shifts and hold the old indices 1 and 2. After A is
    // removed, index 1 means C and index 2 is past the end, so relying on the index would
    // overwrite the wrong printer or remove none.
    auto edit = rig.editDialog(rig.state->printers().at(1), 1, true);
    auto remove = rig.editDialog(rig.state->printers().at(2), 2, true);
    rig.state->removePrinter(0); // B is now first, C second
    edit->setName(u"B2"_s);
    edit->save();
    QCOMPARE(rig.state->printers().at(0).name, u"B2"_s);
    QCOMPARE(rig.state->printers().at(1).name, u"C"_s);
    remove->askRemove();
    remove->answerRemove(true);
    QCOMPARE(rig.state->printerCount(), 1);
    QCOMPARE(rig.state->printers().at(0).name, u"B2"_s);

    // A printer no longer saved is neither replaced nor re-added.
    auto gone = rig.editDialog(netPrinter(u"Z"_s, u"10.0.0.9"_s), 0, true);
    gone->save();
    QCOMPARE(rig.state->printerCount(), 1);
    QCOMPARE(rig.state->printers().at(0).name, u"B2"_s);
}

void TestPrinterPage::removeAsksFirst() {
    Rig rig;
    rig.state->addPrinter(netPrinter(u"A"_s, u"10.0.0.1"_s));
    auto dialog = rig.editDialog(rig.state->printers().first(), 0, true);
    QSignalSpy finished(dialog.get(), &PrinterEditDialogState::finished);
    dialog->askRemove();
    QVERIFY(dialog->confirmingRemove());
    // Declining only takes back the question; the dialog stays open and the printer stays saved.
    dialog->answerRemove(false);
    QVERIFY(!dialog->confirmingRemove());
    QCOMPARE(rig.state->printerCount(), 1);
    QCOMPARE(finished.size(), 0);
    dialog->askRemove();
    dialog->answerRemove(true);
    QCOMPARE(rig.state->printerCount(), 0);
    QCOMPARE(finished.size(), 1);
    // Removing the last printer writes an empty list and does not delete the stored entry.
    QCOMPARE(rig.stored(), u"{\"printers\":[]}"_s);

    // Add mode has no removal.
    auto adding = rig.editDialog(usbPrinter(u"XP-80"_s), 0, false);
    adding->askRemove();
    QVERIFY(!adding->confirmingRemove());
}

void TestPrinterPage::manualAdd_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("name");
    QTest::addColumn<FakeNetworkPrinter::Mode>("mode");
    QTest::addColumn<QStringList>("toasts");
    // Zero means the attempt was turned down before dialling or was refused; one means the printer
    // was really contacted before it was saved.
    QTest::addColumn<int>("connections"); // at the fake for `address`
    QTest::addColumn<bool>("saved");

    const auto accept = FakeNetworkPrinter::Mode::Accept;
    QTest::newRow("no address") << u""_s << u"Front"_s << accept
                                << QStringList{u"Please input an IP address"_s} << 0 << false;
    // The duplicate is found by comparing addresses first, so the saved printer is not contacted.
    QTest::newRow("address of a saved printer")
        << u"10.0.0.1"_s << u"Front"_s << accept << QStringList{u"Printer Already Added! IP: 10.0.0.1"_s} << 0
        << false;
    QTest::newRow("printer that refuses")
        << u"10.0.0.5"_s << u"Front"_s << FakeNetworkPrinter::Mode::Refuse
        << QStringList{u"Unable to connect printer! Please check your printer. IP: 10.0.0.5"_s} << 0 << false;
    QTest::newRow("reachable printer") << u"10.0.0.6"_s << u"Front"_s << accept << QStringList() << 1 << true;
    QTest::newRow("reachable printer without a name")
        << u"10.0.0.6"_s << u""_s << accept << QStringList() << 1 << true;
    // Not normalised: the same address with a blank is another printer.
    QTest::newRow("saved address with a blank")
        << u"10.0.0.1 "_s << u""_s << accept << QStringList() << 1 << true;
}

void TestPrinterPage::manualAdd() {
    QFETCH(QString, address);
    QFETCH(QString, name);
    QFETCH(FakeNetworkPrinter::Mode, mode);
    QFETCH(QStringList, toasts);
    QFETCH(int, connections);
    QFETCH(bool, saved);
    Rig rig;
    rig.fake(u"10.0.0.1"_s);
    rig.state->addPrinter(netPrinter(u"Saved"_s, u"10.0.0.1"_s));
    // For the saved address this returns the fake made above, and the row's mode has no effect.
    // The address with a trailing blank is a different key, so it gets a fake of its own.
    FakeNetworkPrinter &target = rig.fake(address, mode);
    // The expected number is compared as an increase over this count, so only connections made by
    // the attempt itself are measured.
    const int before = int(target.connections().size());
    PrinterManuallyAddedDialogState dialog(rig.dialogPeers());
    QSignalSpy finished(&dialog, &PrinterManuallyAddedDialogState::finished);
    dialog.setName(name);
    dialog.setIpAddress(address);
    // Runs the awaitable form of the handler, so the checks that follow can read its outcome
    // directly.
    printtest::run(dialog._connectHandle());

    QCOMPARE(rig.ui.toastTexts(), toasts);
    // The printer side may notice the connection a little later than the dialog does, so this
    // check waits while the toast check does not.
    QTRY_COMPARE(int(target.connections().size()) - before, connections);
    QCOMPARE(rig.state->printerCount(), saved ? 2 : 1);
    QCOMPARE(finished.size(), saved ? 1 : 0);
    QVERIFY(!dialog.connecting());
    if (!saved) {
        QCOMPARE(dialog.ipAddress(), address); // the texts stay for another try
        QCOMPARE(dialog.name(), name);
        return;
    }
    QCOMPARE(finished.first().first().toStringList(), (QStringList{name, address}));
    // Fields not set here keep their defaults, so the comparison also fails if the dialog fills in
    // something extra, such as zones or types.
    CustomerPrinter expected;
    expected.name = name;
    expected.type = PrinterType::network;
    expected.ipAddress = address;
    expected.port = 9100;
    expected.printerMode = PrinterMode::RECEIPT;
    QCOMPARE(rig.state->printers().last(), expected);
    auto page = rig.page();
    QCOMPARE(column(page->savedPrinters(), SavedPrintersModel::TitleRole).last(),
             name.isEmpty() ? address : name);
}

void TestPrinterPage::connectWaitsForItsAttempt() {
    Rig rig;
    FakeNetworkPrinter &printer = rig.fake(u"10.0.0.6"_s);
    PrinterManuallyAddedDialogState dialog(rig.dialogPeers());
    QSignalSpy finished(&dialog, &PrinterManuallyAddedDialogState::finished);
    dialog.setIpAddress(u"10.0.0.6"_s);
    dialog.connectHandle();
    // The flag is set before the call returns, which is what lets the next call be ignored.
    QVERIFY(dialog.connecting());
    dialog.connectHandle(); // a second tap while the first attempt runs
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY(!dialog.connecting());
    // One saved printer and one connection show that the second tap neither queued another attempt
    // nor added a duplicate.
    QCOMPARE(rig.state->printerCount(), 1);
    QCOMPARE(printer.connections().size(), 1);
}

void TestPrinterPage::manualAddGreetsUsbPrinters() {
    Rig rig;
    rig.fake(u"10.0.0.6"_s);
    rig.state->addPrinter(usbPrinter(u"Kitchen"_s));
    PrinterManuallyAddedDialogState dialog(rig.dialogPeers());
    dialog.setIpAddress(u"10.0.0.6"_s);
    printtest::run(dialog._connectHandle());
    // Adding a network printer also sends something to the USB printer already saved. That print
    // may still be running when the handler is done, hence the wait.
    QTRY_VERIFY(rig.usb->methods().contains(u"printBytes"_s));
    // The channel has to be connected, by the saved name, before bytes are sent to it.
    QCOMPARE(rig.usb->calls.first().method, u"connectPrinter"_s);
    QCOMPARE(rig.usb->calls.first().arguments.value(u"name"_s).toString(), u"Kitchen"_s);
}

void TestPrinterPage::manualFieldsTakeTheEnteredText() {
    Rig rig;
    PrinterManuallyAddedDialogState dialog(rig.dialogPeers());
    dialog.setName(u"Front"_s);
    dialog.editPrinterName();
    RecordingUiServices::OpenedDialog entry = rig.ui.lastDialog(kText);
    QCOMPARE(entry.arguments.value(u"text"_s).toString(), u"Front"_s);
    // Every key's text shows at once, before the entry closes.
    rig.ui.dialogs().report(entry.id, u"Fr"_s);
    QCOMPARE(dialog.name(), u"Fr"_s);
    // Reports are matched by the id of the entry that was opened, so text from another dialog
    // leaves the field alone.
    rig.ui.dialogs().report(entry.id + 100, u"not ours"_s);
    QCOMPARE(dialog.name(), u"Fr"_s);
    // Closing with a result replaces the last reported text: Fr becomes Bar.
    QVERIFY(rig.ui.closeDialog(kText, u"Bar"_s));
    QCOMPARE(dialog.name(), u"Bar"_s);

    dialog.editIpAddress();
    entry = rig.ui.lastDialog(kText);
    QCOMPARE(entry.arguments.value(u"text"_s).toString(), QString());
    rig.ui.dialogs().report(entry.id, u"10.0.0.8"_s);
    QCOMPARE(dialog.ipAddress(), u"10.0.0.8"_s);
    // Dismissed: the field keeps the last text reported.
    QVERIFY(rig.ui.closeDialog(kText));
    QCOMPARE(dialog.ipAddress(), u"10.0.0.8"_s);
    // The entry is closed, so its id no longer counts and a late report is dropped.
    rig.ui.dialogs().report(entry.id, u"after close"_s);
    QCOMPARE(dialog.ipAddress(), u"10.0.0.8"_s);
    // The second entry wrote only to the address; the name set through the first one is unchanged.
    QCOMPARE(dialog.name(), u"Bar"_s);
    dialog.cancelHandle();
    QCOMPARE(rig.state->printerCount(), 0);
}

void TestPrinterPage::editDialogNameFromTheTextEntry() {
    Rig rig;
    auto dialog = rig.editDialog(usbPrinter(u"XP-80"_s), 0, false);
    dialog->editName();
    const RecordingUiServices::OpenedDialog entry = rig.ui.lastDialog(kText);
    QCOMPARE(entry.arguments.value(u"text"_s).toString(), u"XP-80"_s);
    // The reported text shows in the dialog at once, but it reaches the saved list only through
    // save() below.
    rig.ui.dialogs().report(entry.id, u"Bar printer"_s);
    QCOMPARE(dialog->name(), u"Bar printer"_s);
    QVERIFY(rig.ui.closeDialog(kText, u"Bar printer"_s));
    dialog->save();
    QCOMPARE(rig.state->printers().first().name, u"Bar printer"_s);
}

// Runs the tests under a core application without a GUI. That still provides the event loop which
// the sockets, the delayed answers and the waiting macros need.
QTEST_GUILESS_MAIN(TestPrinterPage)
#include "tst_printerpage.moc"
