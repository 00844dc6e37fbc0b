/*
 * Devices are appended one by one as the search reports them. Titles, subtitles and the in-use
 * mark are worked out on each read against the saved list that setSaved last delivered, so none of
 * them is cached.
 */
#include "DiscoveredDevicesModel.h"

#include "l10n/LocalizedTexts.h"

void DiscoveredDevicesModel::clear() {
    // An already empty list causes no view reset.
    if (m_devices.isEmpty())
        return;
    beginResetModel();
    m_devices.clear();
    endResetModel();
}

void DiscoveredDevicesModel::append(const FoundDevice &device) {
    const int row = int(m_devices.size());
    // Announced before the list grows, as Qt requires: with two devices shown, the new one is row
    // 2, first and last alike.
    beginInsertRows({}, row, row);
    m_devices.append(device);
    endInsertRows();
}

void DiscoveredDevicesModel::setSaved(const QList<CustomerPrinter> &saved) {
    m_saved = saved;
    // No roles are named, so views reread all of them; the guard keeps an empty list from yielding
    // row -1.
    if (!m_devices.isEmpty())
        emit dataChanged(index(0), index(int(m_devices.size()) - 1));
}

std::optional<FoundDevice> DiscoveredDevicesModel::deviceAt(int row) const {
    if (row < 0 || row >= m_devices.size())
        return std::nullopt;
    return m_devices.at(row);
}

bool DiscoveredDevicesModel::inUse(int row) const {
    return row >= 0 && row < m_devices.size() && m_devices.at(row).isInUse(m_saved);
}

int DiscoveredDevicesModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_devices.size());
}

QVariant DiscoveredDevicesModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const FoundDevice &d = m_devices.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return d.displayName(m_saved);
    case InUseRole:
        return d.isInUse(m_saved);
    case SubtitleRole:
        return LocalizedTexts::instance()->byKey(d.isInUse(m_saved) ? QStringLiteral("inUse")
                                                                    : QStringLiteral("tapToSavePrinter"));
    default:
        return {};
    }
}

QHash<int, QByteArray> DiscoveredDevicesModel::roleNames() const {
    return {{TitleRole, "title"}, {InUseRole, "inUse"}, {SubtitleRole, "subtitle"}};
}
