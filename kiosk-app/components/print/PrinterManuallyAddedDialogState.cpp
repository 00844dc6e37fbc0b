/*
 * Adds a network printer from a typed name and address, but only after a test connection to that
 * address succeeds. connectHandle() starts a coroutine that checks the input, waits for the
 * connection and then saves the record. Each refusal shows a toast and leaves the dialog open for
 * another try. The wait can outlast the dialog, so what is needed afterwards is held in local
 * copies and guarded pointers.
 */
#include "PrinterManuallyAddedDialogState.h"

#include "TextEntry.h"

#include "l10n/LocalizedTexts.h"
#include "service/printer/PrinterLog.h"
#include "service/printer/PrinterManager.h"
#include "states/PrinterState.h"
#include "utils/Task.h"
#include "utils/ui/Dialogs.h"
#include "utils/ui/UiServices.h"

namespace {
QString localized(const QString &key) {
    return LocalizedTexts::instance()->byKey(key);
}
} // namespace

PrinterManuallyAddedDialogState::PrinterManuallyAddedDialogState(QObject *parent)
    : PrinterManuallyAddedDialogState(PrinterDialogPeers::fromRoot(), parent) {}

PrinterManuallyAddedDialogState::PrinterManuallyAddedDialogState(PrinterDialogPeers peers, QObject *parent)
    : QObject(parent)
    , m_peers(peers)
    , m_printers(peers.printers) {}

void PrinterManuallyAddedDialogState::setName(const QString &name) {
    if (name == m_name)
        return;
    m_name = name;
    emit changed();
}

void PrinterManuallyAddedDialogState::setIpAddress(const QString &address) {
    if (address == m_ipAddress)
        return;
    m_ipAddress = address;
    emit changed();
}

void PrinterManuallyAddedDialogState::toast(const QString &text) {
    if (m_peers.ui)
        m_peers.ui->showToast(text, ToastPosition::Bottom, kToastMs);
}

void PrinterManuallyAddedDialogState::editPrinterName() {
    if (m_peers.ui)
        TextEntry::edit(m_peers.ui->dialogs(), this, m_name, QStringLiteral("manualPrinter.name"),
                        [this](const QString &text) { setName(text); });
}

void PrinterManuallyAddedDialogState::editIpAddress() {
    if (m_peers.ui)
        TextEntry::edit(m_peers.ui->dialogs(), this, m_ipAddress, QStringLiteral("manualPrinter.ip"),
                        [this](const QString &text) { setIpAddress(text); });
}

void PrinterManuallyAddedDialogState::cancelHandle() {
    emit finished({});
}

void PrinterManuallyAddedDialogState::connectHandle() {
    // Tested here to avoid starting a task for nothing, and again in the coroutine because that
    // can be called directly.
    if (m_connecting)
        return;
    detach(_connectHandle(), "manual printer connect");
}

QCoro::Task<> PrinterManuallyAddedDialogState::_connectHandle() {
    if (m_connecting)
        co_return;
    // A copy, because the field can still be edited during the wait: the address that was tested
    // is the one saved and reported. The name is read only after the wait, so a late change to it
    // counts.
    const QString address = m_ipAddress;
    if (address.isEmpty()) {
        toast(localized(QStringLiteral("missIP")));
        co_return;
    }
    const QString ipSuffix = localized(QStringLiteral("ipLabel")) + address;
    if (!m_printers) {
        toast(localized(QStringLiteral("printerConnectError")) + ipSuffix);
        co_return;
    }
    for (const CustomerPrinter &p : m_printers->printers()) {
        // Compares the exact text, so another spelling of the same address is not recognised.
        // Printers without an address never match.
        if (p.ipAddress == address) {
            toast(localized(QStringLiteral("printerAlreadyAdded")) + ipSuffix);
            co_return;
        }
    }

    // The dialog or the printer state may be destroyed during the wait; these pointers then turn
    // null instead of dangling.
    QPointer<PrinterManuallyAddedDialogState> self(this);
    QPointer<PrinterState> printers = m_printers;
    UiServices *ui = m_peers.ui;
    // Set before the first suspension, so a second tap already finds it.
    m_connecting = true;
    emit changed();
    bool connected = false;
    // A missing transport and a connection error both end in the catch with connected still false,
    // and so share the failure toast below.
    try {
        PrinterManager *manager = printers->printerManager();
        if (!manager)
            throw std::runtime_error("no printer transport");
        // A named input: g++ 12 destroys a converted temporary argument of a co_await twice.
        BasePrinterInput input = TcpPrinterInput{address};
        connected = co_await manager->connect(std::move(input), PrinterType::network);
    } catch (const std::exception &e) {
        qCWarning(lcPrinter) << "test connection to" << address << "failed:" << e.what();
    }
    // With the dialog gone, none of its members may be touched, and nothing is saved.
    if (!self)
        co_return;
    m_connecting = false;
    emit changed();
    // A printer state that vanished during the wait is treated like a failed connection, since
    // there is no list to add to.
    if (!connected || !printers) {
        if (ui)
            ui->showToast(localized(QStringLiteral("printerConnectError")) + ipSuffix, ToastPosition::Bottom,
                          kToastMs);
        co_return;
    }
    // The connection stays with the transport until its next network connect replaces it.
    CustomerPrinter printer;
    printer.name = m_name;
    printer.type = PrinterType::network;
    printer.ipAddress = address;
    printer.port = 9100;
    printer.printerMode = PrinterMode::RECEIPT;
    printers->addPrinter(printer);
    // Detached, so the dialog closes without waiting for the USB printers.
    detach(printers->initUSBPrinters(), "USB printer greeting");
    emit finished(QStringList{m_name, address});
}
