#pragma once

#include "models/printing/CustomerPrinter.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The saved printers' cards, in list order. It holds the list as last shown, so a tap acts on the
// record the staff saw.
class SavedPrintersModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the printer page")
public:
    enum Role {
        TitleRole = Qt::UserRole + 1, // the name, else the address, else "Printer"
        StatusTextRole,               // "In Use - Port 9100"
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    void setPrinters(const QList<CustomerPrinter> &printers);
    [[nodiscard]] const QList<CustomerPrinter> &printers() const { return m_printers; }
    [[nodiscard]] std::optional<CustomerPrinter> printerAt(int row) const;

    [[nodiscard]] static QString titleOf(const CustomerPrinter &printer);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

private:
    QList<CustomerPrinter> m_printers;
};
