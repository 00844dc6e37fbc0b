#pragma once

#include "DiscoveredDevicesModel.h"
#include "SavedPrintersModel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

class AppState;
class PrinterState;
class UiServices;

// What the printer page works with.
struct PrinterPagePeers {
    PrinterState *printers = nullptr;
    AppState *app = nullptr;
    UiServices *ui = nullptr;
    // The test page on one printer: false when it could not be connected; a failure after the
    // connect is thrown.
    std::function<QCoro::Task<bool>(CustomerPrinter)> printTest;
};

// The staff's printer page: automatic printing on or off, the saved printers with their test
// print and edit dialog, the USB search and the manual add. Taps act on the record shown, never
// on a position that may have moved since.
class PrinterPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// Automatic printing of receipts, tickets and labels after payment.
    Q_PROPERTY(bool autoPrint READ autoPrint NOTIFY changed)
    Q_PROPERTY(SavedPrintersModel *savedPrinters READ savedPrinters CONSTANT)
    Q_PROPERTY(DiscoveredDevicesModel *devices READ devices CONSTANT)
    /// Whether any printer is saved.
    Q_PROPERTY(bool hasPrinters READ hasPrinters NOTIFY changed)
    /// A search is under way.
    Q_PROPERTY(bool scanning READ scanning NOTIFY changed)
    /// A search has been started on this page.
    Q_PROPERTY(bool hasScanned READ hasScanned NOTIFY changed)
    /// The search button's text.
    Q_PROPERTY(QString searchText READ searchText NOTIFY changed)
    /// "Found: 2 device(s)".
    Q_PROPERTY(QString foundText READ foundText NOTIFY changed)
public:
    static inline const QString kEditDialog = QStringLiteral("PrinterEditDialog");
    static inline const QString kManualDialog = QStringLiteral("PrinterManuallyAddedDialog");
    static constexpr int kToastMs = 3000;

    // The application root's printers, settings and screen.
    explicit PrinterPageState(QObject *parent = nullptr);
    explicit PrinterPageState(PrinterPagePeers peers, QObject *parent = nullptr);

    [[nodiscard]] bool autoPrint() const;
    [[nodiscard]] SavedPrintersModel *savedPrinters() { return &m_saved; }
    [[nodiscard]] DiscoveredDevicesModel *devices() { return &m_devices; }
    [[nodiscard]] bool hasPrinters() const { return m_saved.rowCount() > 0; }
    [[nodiscard]] bool scanning() const { return m_scanning; }
    [[nodiscard]] bool hasScanned() const { return m_hasScanned; }
    [[nodiscard]] QString searchText() const;
    [[nodiscard]] QString foundText() const;

    Q_INVOKABLE void setAutoPrint(bool on);
    // The test page on the saved printer of that card.
    Q_INVOKABLE void printTest(int row);
    QCoro::Task<> printTestPage(CustomerPrinter printer);
    // Opens the edit dialog on the saved printer of that card.
    Q_INVOKABLE void editPrinter(int row);
    // Opens the edit dialog in add mode on a found device that is not in use.
    Q_INVOKABLE void openDevice(int row);
    Q_INVOKABLE void scan();
    QCoro::Task<> _scan();
    Q_INVOKABLE void showManuallyAddedDialog();

signals:
    void changed();

private:
    void reloadPrinters();
    void openEditDialog(const CustomerPrinter &printer, int index, bool isEdit);
    QCoro::Task<> _showManuallyAddedDialog();
    void toast(const QString &key);

    PrinterPagePeers m_peers;
    QPointer<PrinterState> m_printers;
    SavedPrintersModel m_saved;
    DiscoveredDevicesModel m_devices;
    bool m_scanning = false;
    bool m_hasScanned = false;
};
