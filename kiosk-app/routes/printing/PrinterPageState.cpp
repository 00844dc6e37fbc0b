/*
 * Joins the saved-printer list, the device search and the edit and test actions behind one page.
 * Both models are fed from the same printer list in reloadPrinters, which runs at construction and
 * whenever the printers or the language change. Row numbers are turned into copied records at the
 * moment of the tap, and those copies go on to the dialogs or the test print. Long work runs as
 * detached coroutines; after a suspension they either check that the page still exists or leave
 * its members alone.
 */
#include "PrinterPageState.h"

#include "components/print/PrinterEditDialogState.h"
#include "l10n/LocalizedTexts.h"
#include "printing/Print.h"
#include "service/printer/PrinterLog.h"
#include "service/printer/PrinterManager.h"
#include "states/AppRoot.h"
#include "states/AppState.h"
#include "states/PrinterState.h"
#include "utils/Task.h"
#include "utils/ui/Dialogs.h"
#include "utils/ui/UiServices.h"

namespace {
// The printer must live until its run ends: a temporary would be gone at the first suspension.
QCoro::Task<bool> printTestWith(UiServices *ui, PrinterSnapshot snapshot, std::optional<StoreDetail> store,
                                CustomerPrinter printer) {
    Print print(*ui, std::move(snapshot), std::move(store));
    const bool done = co_await print.printTest(std::move(printer));
    co_return done;
}

PrinterPagePeers rootPeers() {
    PrinterPagePeers peers;
    AppRoot *root = AppRoot::current();
    // Without a root the pointers stay null and printTest stays empty; the page's methods test for
    // that before use.
    if (!root)
        return peers;
    peers.printers = root->printerState();
    peers.app = root->appState();
    peers.ui = &root->ui();
    // The callback outlives this function, so printers and app are held by guarded pointers and
    // tested when a test page is printed, not when the peers are built.
    QPointer<PrinterState> printers(peers.printers);
    QPointer<AppState> app(peers.app);
    UiServices *ui = peers.ui;
    peers.printTest = [printers, app, ui](CustomerPrinter printer) -> QCoro::Task<bool> {
        // This lambda is no coroutine, so the throw happens during the call itself, inside the try
        // block of printTestPage.
        if (!printers)
            throw std::runtime_error("no printers");
        return printTestWith(ui, printers->snapshot(), app ? app->storeDetail() : std::nullopt,
                             std::move(printer));
    };
    return peers;
}

QString localized(const QString &key) {
    return LocalizedTexts::instance()->byKey(key);
}
} // namespace

PrinterPageState::PrinterPageState(QObject *parent)
    : PrinterPageState(rootPeers(), parent) {}

PrinterPageState::PrinterPageState(PrinterPagePeers peers, QObject *parent)
    : QObject(parent)
    , m_peers(std::move(peers))
    , m_printers(m_peers.printers) {
    if (m_printers)
        connect(m_printers, &PrinterState::changed, this, &PrinterPageState::reloadPrinters);
    if (m_peers.app)
        connect(m_peers.app, &AppState::changed, this, &PrinterPageState::changed);
    connect(LocalizedTexts::instance(), &LocalizedTexts::languageCodeChanged, this,
            &PrinterPageState::reloadPrinters);
    reloadPrinters();
}

void PrinterPageState::reloadPrinters() {
    const QList<CustomerPrinter> printers = m_printers ? m_printers->printers() : QList<CustomerPrinter>();
    // Models first, signal last, so that bindings such as hasPrinters read the new row count.
    m_saved.setPrinters(printers);
    m_devices.setSaved(printers);
    emit changed();
}

bool PrinterPageState::autoPrint() const {
    return m_peers.app && m_peers.app->autoPrintReceipt();
}

QString PrinterPageState::searchText() const {
    // A running search wins over the other two texts, since _scan sets both flags at its start.
    if (m_scanning)
        return localized(QStringLiteral("searching"));
    return localized(m_hasScanned ? QStringLiteral("searchAgain") : QStringLiteral("searchPrinters"));
}

QString PrinterPageState::foundText() const {
    return localized(QStringLiteral("foundDevices")).arg(m_devices.rowCount());
}

void PrinterPageState::toast(const QString &key) {
    if (m_peers.ui)
        m_peers.ui->showToast(localized(key), ToastPosition::Bottom, kToastMs);
}

void PrinterPageState::setAutoPrint(bool on) {
    // Stored again also when it is already so.
    if (m_peers.app)
        m_peers.app->setAutoPrintReceipt(on);
}

void PrinterPageState::printTest(int row) {
    // printerAt returns a copy, so a list change while the test page prints cannot swap the
    // target.
    const std::optional<CustomerPrinter> printer = m_saved.printerAt(row);
    if (!printer) {
        toast(QStringLiteral("printError"));
        return;
    }
    detach(printTestPage(*printer), "test page");
}

QCoro::Task<> PrinterPageState::printTestPage(CustomerPrinter printer) {
    // The toasts outlive the page: the screen services belong to the root.
    UiServices *ui = m_peers.ui;
    const auto show = [ui](const QString &key) {
        if (ui)
            ui->showToast(localized(key), ToastPosition::Bottom, kToastMs);
    };
    bool connected = false;
    bool failed = false;
    try {
        // Thrown inside the try so that an absent callback ends in the same printError toast as a
        // failed print.
        if (!m_peers.printTest)
            throw std::runtime_error("no document printer");
        connected = co_await m_peers.printTest(std::move(printer));
    } catch (const std::exception &e) {
        qCWarning(lcPrinter) << "test page failed:" << e.what();
        failed = true;
    }
    if (failed)
        show(QStringLiteral("printError"));
    else if (connected)
        show(QStringLiteral("printTestSuccess"));
    // Not connected: the printer's own connect toast stays.
}

void PrinterPageState::openEditDialog(const CustomerPrinter &printer, int index, bool isEdit) {
    if (m_peers.ui)
        m_peers.ui->dialogs().open(kEditDialog, PrinterEditDialogState::argumentsFor(printer, index, isEdit));
}

void PrinterPageState::editPrinter(int row) {
    if (const std::optional<CustomerPrinter> printer = m_saved.printerAt(row))
        openEditDialog(*printer, row, true);
}

void PrinterPageState::openDevice(int row) {
    const std::optional<FoundDevice> device = m_devices.deviceAt(row);
    if (!device || m_devices.inUse(row))
        return;
    // Index 0 goes along with isEdit false, as a found device has no row in the saved list.
    openEditDialog(device->savePrinter(), 0, false);
}

void PrinterPageState::scan() {
    // _scan sets m_scanning before its first suspension, so a second tap during a search returns
    // here. _scan does not test the flag itself.
    if (m_scanning)
        return;
    detach(_scan(), "printer search");
}

QCoro::Task<> PrinterPageState::_scan() {
    QPointer<PrinterPageState> self(this);
    m_scanning = true;
    m_hasScanned = true;
    m_devices.clear();
    emit changed();

    PrinterManager *manager = m_printers ? m_printers->printerManager() : nullptr;
    bool failed = false;
    // The search ends when both discoveries have: USB devices that arrive later than the
    // (always empty) network answer still count, so "No printers found" is never premature.
    for (const PrinterType type : {PrinterType::usb, PrinterType::network}) {
        QList<PrinterDevice> found;
        try {
            if (!manager)
                throw std::runtime_error("no printer transport");
            found = co_await manager->discovery(type);
        } catch (const std::exception &e) {
            qCWarning(lcPrinter) << "printer search failed:" << e.what();
            // A failure does not end the loop: if USB yields two devices and the network then
            // throws, both stay listed and the error toast is shown.
            failed = true;
        }
        // The page may have been destroyed while the discovery was suspended; no member may be
        // touched before this check.
        if (!self)
            co_return;
        for (const PrinterDevice &device : found)
            m_devices.append(FoundDevice{device.name, QString(), QString(), type});
        if (!found.isEmpty())
            emit changed();
    }
    m_scanning = false;
    // Failure is tested first, so a search that broke down does not claim that there are no
    // printers.
    if (failed)
        toast(QStringLiteral("unexpectedException"));
    else if (m_devices.rowCount() == 0)
        toast(QStringLiteral("noPrintersFound"));
    emit changed();
}

void PrinterPageState::showManuallyAddedDialog() {
    detach(_showManuallyAddedDialog(), "manual printer dialog");
}

QCoro::Task<> PrinterPageState::_showManuallyAddedDialog() {
    if (!m_peers.ui)
        co_return;
    m_peers.ui->hideLoading();
    (void)co_await m_peers.ui->dialogs().show(kManualDialog);
}
