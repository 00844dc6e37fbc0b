#pragma once

#include "FoundDevice.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The printers found by the search, in order of arrival, read against the saved printers.
class DiscoveredDevicesModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the printer page")
public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        InUseRole,    // a saved printer has its name: dimmed, no chevron, taps ignored
        SubtitleRole, // "In Use" or "Tap to Save Printer"
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    void clear();
    void append(const FoundDevice &device);
    // The saved printers changed: titles and in-use marks are read again.
    void setSaved(const QList<CustomerPrinter> &saved);
    [[nodiscard]] const QList<FoundDevice> &devices() const { return m_devices; }
    [[nodiscard]] std::optional<FoundDevice> deviceAt(int row) const;
    [[nodiscard]] bool inUse(int row) const;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

private:
    QList<FoundDevice> m_devices;
    QList<CustomerPrinter> m_saved;
};
