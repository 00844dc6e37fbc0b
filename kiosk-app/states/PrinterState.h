#pragma once

#include "models/printing/CustomerPrinter.h"
#include "printing/PrintQueue.h"
#include "printing/PrinterSnapshot.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class PrinterManager;
class QQmlEngine;
class QJSEngine;
class Preferences;

// The configured printers, in the order every document visits them, kept under "printSetting".
// The list is read once, synchronously, when the state is made; every change rewrites it whole.
class PrinterState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// Number of configured printers.
    Q_PROPERTY(int printerCount READ printerCount NOTIFY changed)
public:
    static constexpr const char *kPreferenceKey = "printSetting";

    PrinterState(Preferences &prefs, PrinterManager *manager, QObject *parent = nullptr);
    // The root's instance for QML; it stays owned by the root.
    static PrinterState *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] PrinterManager *printerManager() const { return m_manager; }
    [[nodiscard]] const QList<CustomerPrinter> &printers() const { return m_printers; }
    [[nodiscard]] int printerCount() const { return int(m_printers.size()); }
    // Document runs take turns through this queue.
    [[nodiscard]] PrintQueue &printQueue() { return m_queue; }
    // What a print run is handed: the printers as they are now, the transport and the queue.
    [[nodiscard]] PrinterSnapshot snapshot() { return {m_printers, m_manager, &m_queue}; }

    void addPrinter(const CustomerPrinter &printer);
    // An index outside the list changes nothing (logged).
    void updatePrinter(int index, const CustomerPrinter &printer);
    void removePrinter(int index);

    // Greets every saved USB printer with one ready line on 58 mm paper, then closes it. A failed
    // connect does not stop the greeting; a failed capability load ends it (thrown).
    QCoro::Task<> initUSBPrinters();

signals:
    void changed();

private:
    void _loadPrinters();
    void _savePrinters();

    Preferences &m_prefs;
    PrinterManager *m_manager;
    QList<CustomerPrinter> m_printers;
    PrintQueue m_queue;
};
