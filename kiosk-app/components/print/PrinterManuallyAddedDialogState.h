#pragma once

#include "PrinterDialogPeers.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The manual add of a network printer: a name and an address, a test connection, then the new
// record. Connect waits for the attempt it started; a second tap meanwhile is ignored, so the
// duplicate check cannot be passed twice with the same address.
class PrinterManuallyAddedDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString ipAddress READ ipAddress WRITE setIpAddress NOTIFY changed)
    /// A test connection is under way; Connect waits.
    Q_PROPERTY(bool connecting READ connecting NOTIFY changed)
public:
    static constexpr int kToastMs = 3000;

    explicit PrinterManuallyAddedDialogState(QObject *parent = nullptr);
    explicit PrinterManuallyAddedDialogState(PrinterDialogPeers peers, QObject *parent = nullptr);

    [[nodiscard]] QString name() const { return m_name; }
    void setName(const QString &name);
    [[nodiscard]] QString ipAddress() const { return m_ipAddress; }
    void setIpAddress(const QString &address);
    [[nodiscard]] bool connecting() const { return m_connecting; }

    // Network is the only connection type offered.
    Q_INVOKABLE void choosePrinterType() {}
    // Opens the text-entry dialog on one field; each text it reports replaces the field's at once.
    Q_INVOKABLE void editPrinterName();
    Q_INVOKABLE void editIpAddress();
    Q_INVOKABLE void cancelHandle();
    // The test connection and, when it succeeds, the save.
    Q_INVOKABLE void connectHandle();
    QCoro::Task<> _connectHandle();

signals:
    void changed();
    // The dialog is done: [name, address] after a save, nothing when cancelled.
    void finished(const QVariant &result);

private:
    void toast(const QString &text);

    PrinterDialogPeers m_peers;
    QPointer<PrinterState> m_printers;
    QString m_name;
    QString m_ipAddress;
    bool m_connecting = false;
};
