#pragma once

#include "PrinterDialogPeers.h"
#include "SelectablePillsModel.h"
#include "models/printing/CustomerPrinter.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The edit dialog of one printer: completes a found device before it is saved (add mode) or
// changes or removes a saved printer (edit mode). It works on copies; Save puts a new record in
// place of the one it was opened on, found again by its value, so a list that moved meanwhile
// never has the wrong printer replaced or removed.
class PrinterEditDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// {"printer": the record, "printerIndex": its position when opened, "isEdit"}.
    Q_PROPERTY(QVariantMap arguments READ arguments WRITE setArguments NOTIFY changed)
    Q_PROPERTY(bool isEdit READ isEdit NOTIFY changed)
    /// "Edit Printer" or "Add Printer".
    Q_PROPERTY(QString title READ title NOTIFY changed)
    /// The working name.
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    /// The read-only Connection field: the address, "USB" or "SUNMI".
    Q_PROPERTY(QString connectionText READ connectionText NOTIFY changed)
    /// The store's print zones, selected when the printer serves them.
    Q_PROPERTY(SelectablePillsModel *zones READ zones CONSTANT)
    /// INVOICE, ORDER, EFTPOS, LABEL.
    Q_PROPERTY(SelectablePillsModel *printTypes READ printTypes CONSTANT)
    /// Whether kitchen tickets carry the lines without a zone.
    Q_PROPERTY(bool noZoneItems READ noZoneItems WRITE setNoZoneItems NOTIFY changed)
    /// The removal question is shown.
    Q_PROPERTY(bool confirmingRemove READ confirmingRemove NOTIFY changed)
public:
    static constexpr int kToastMs = 2000;

    explicit PrinterEditDialogState(QObject *parent = nullptr);
    explicit PrinterEditDialogState(PrinterDialogPeers peers, QObject *parent = nullptr);

    [[nodiscard]] static QVariantMap argumentsFor(const CustomerPrinter &printer, int index, bool isEdit);

    [[nodiscard]] QVariantMap arguments() const { return m_arguments; }
    void setArguments(const QVariantMap &arguments);
    void setup(const CustomerPrinter &printer, int index, bool isEdit);

    [[nodiscard]] bool isEdit() const { return m_isEdit; }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString name() const { return m_name; }
    void setName(const QString &name);
    // Asks for the name in the text-entry dialog.
    Q_INVOKABLE void editName();
    [[nodiscard]] QString connectionText() const;
    [[nodiscard]] SelectablePillsModel *zones() { return &m_zonePills; }
    [[nodiscard]] SelectablePillsModel *printTypes() { return &m_typePills; }
    [[nodiscard]] bool noZoneItems() const { return m_noZoneItems; }
    void setNoZoneItems(bool on);
    [[nodiscard]] bool confirmingRemove() const { return m_confirmingRemove; }
    [[nodiscard]] const QList<PrintType> &selectedTypes() const { return m_types; }
    [[nodiscard]] const QList<PrintZone> &selectedZones() const { return m_zones; }

    // LABEL stands alone; any other type drops LABEL. The order of choosing is kept.
    void togglePrintType(PrintType type);
    Q_INVOKABLE void selectPrintType(int row);
    void togglePrintZone(const PrintZone &zone);
    Q_INVOKABLE void selectPrintZone(int row);

    // The record Save stores.
    [[nodiscard]] CustomerPrinter buildPrinter() const;
    // Adds (add mode) or replaces (edit mode) the printer and closes.
    Q_INVOKABLE void save();
    Q_INVOKABLE void askRemove();
    // "Yes" removes the printer and closes the dialog; "No" only the question.
    Q_INVOKABLE void answerRemove(bool yes);
    // Closes without saving anything.
    Q_INVOKABLE void close();

signals:
    void changed();
    // The dialog is done; the view closes it.
    void finished(const QVariant &result);

private:
    [[nodiscard]] QList<PrintZone> storeZones() const;
    [[nodiscard]] int currentIndex() const;
    void refreshPills();

    PrinterDialogPeers m_peers;
    QPointer<PrinterState> m_printers;
    QVariantMap m_arguments;
    CustomerPrinter m_original;
    int m_printerIndex = 0;
    bool m_isEdit = false;
    QString m_name;
    QList<PrintType> m_types;
    QList<PrintZone> m_zones;
    bool m_noZoneItems = true;
    bool m_confirmingRemove = false;
    SelectablePillsModel m_zonePills;
    SelectablePillsModel m_typePills;
};
