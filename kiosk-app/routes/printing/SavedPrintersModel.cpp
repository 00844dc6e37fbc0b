/*
 * Keeps its own copy of the saved printers and replaces it whole, so row numbers refer to the list
 * last set. Titles and port texts are worked out on each read, in the current language.
 */
#include "SavedPrintersModel.h"

#include "l10n/LocalizedTexts.h"

void SavedPrintersModel::setPrinters(const QList<CustomerPrinter> &printers) {
    beginResetModel();
    m_printers = printers;
    endResetModel();
}

std::optional<CustomerPrinter> SavedPrintersModel::printerAt(int row) const {
    if (row < 0 || row >= m_printers.size())
        return std::nullopt;
    return m_printers.at(row);
}

QString SavedPrintersModel::titleOf(const CustomerPrinter &printer) {
    // An empty name falls through to the address just like an absent one.
    if (printer.name && !printer.name->isEmpty())
        return *printer.name;
    if (printer.ipAddress)
        return *printer.ipAddress;
    return LocalizedTexts::instance()->byKey(QStringLiteral("printer"));
}

int SavedPrintersModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_printers.size());
}

QVariant SavedPrintersModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CustomerPrinter &p = m_printers.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return titleOf(p);
    case StatusTextRole:
        // A record without a port shows 9100, the same port savePrinter gives a found device.
        return LocalizedTexts::instance()->byKey(QStringLiteral("inUsePort")).arg(p.port.value_or(9100));
    default:
        return {};
    }
}

QHash<int, QByteArray> SavedPrintersModel::roleNames() const {
    return {{TitleRole, "title"}, {StatusTextRole, "statusText"}};
}
