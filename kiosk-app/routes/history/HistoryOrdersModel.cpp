/*
 * Turns order summaries into ready-made tile texts and serves them to the grid by role. Numbers,
 * times and amounts are formatted once in setOrders, while type and status are kept as
 * string-table keys that data resolves at each read, so they follow the current language. The
 * selection is held as a uuid beside the tiles rather than in them, so it outlives a reload, and
 * changing it redraws at most two rows.
 */
#include "HistoryOrdersModel.h"

#include "l10n/LocalizedTexts.h"
#include "printing/PrintAmounts.h"
#include "utils/json/EnumText.h"

HistoryOrdersModel::HistoryOrdersModel(QTimeZone zone, QObject *parent)
    : QAbstractListModel(parent)
    , m_zone(std::move(zone)) {
    // The type and status names are looked up when shown, so a language switch redraws them.
    connect(LocalizedTexts::instance(), &LocalizedTexts::languageCodeChanged, this, [this] {
        // With no tiles the last row would be -1, which has no valid index, so an empty model
        // emits nothing.
        if (!m_tiles.isEmpty())
            emit dataChanged(index(0), index(int(m_tiles.size()) - 1), {PlaceTextRole, StatusTextRole});
    });
}

void HistoryOrdersModel::setOrders(const QList<OrderSummary> &orders) {
    QList<Tile> tiles;
    tiles.reserve(orders.size());
    for (const OrderSummary &order : orders) {
        Tile t;
        t.uuid = order.uuid;
        t.numberText = QStringLiteral("# K") + QString::number(order.orderNumber);
        t.timeText =
            QDateTime::fromSecsSinceEpoch(order.createdAtSecs, m_zone).toString(QStringLiteral("HH:mm"));
        t.amountText = u'$' + PrintAmounts::twoDecimals(order.amount);
        t.dineIn = order.type == OrderType::DINEIN;
        t.tableCode = order.tableCode.value_or(QString());
        t.typeKey = EnumText<OrderType>::name(order.type);
        // Cancellation outranks payment: a cancelled order that was PAID gets the key CANCELLED.
        t.statusKey = order.status == OrderStatus::CANCELLED
                          ? QStringLiteral("CANCELLED")
                          : EnumText<PaymentStatus>::name(order.paymentStatus);
        tiles.append(std::move(t));
    }
    // The tiles are complete before the reset begins, which keeps the time between begin and end
    // to a single move. m_selected is left alone, so a new tile with the same uuid shows as
    // selected again.
    beginResetModel();
    m_tiles = std::move(tiles);
    endResetModel();
}

void HistoryOrdersModel::setSelectedUuid(const QString &uuid) {
    if (uuid == m_selected)
        return;
    // The old row has to be found before m_selected changes. Either row is -1 when nothing is
    // selected or the order is not among the tiles, and is then skipped.
    const int before = rowOf(m_selected);
    m_selected = uuid;
    const int after = rowOf(m_selected);
    for (int row : {before, after}) {
        if (row >= 0)
            emit dataChanged(index(row), index(row), {SelectedRole});
    }
}

QString HistoryOrdersModel::uuidAt(int row) const {
    return row >= 0 && row < m_tiles.size() ? m_tiles.at(row).uuid : QString();
}

int HistoryOrdersModel::rowOf(const QString &uuid) const {
    if (uuid.isEmpty())
        return -1;
    for (int i = 0; i < m_tiles.size(); ++i) {
        if (m_tiles.at(i).uuid == uuid)
            return i;
    }
    return -1;
}

int HistoryOrdersModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_tiles.size());
}

QVariant HistoryOrdersModel::data(const QModelIndex &index, int role) const {
    // Rejects invalid, out-of-range and child indexes, so the unchecked access below stays within
    // m_tiles.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Tile &t = m_tiles.at(index.row());
    switch (role) {
    case UuidRole:
        return t.uuid;
    case Qt::DisplayRole:
    case NumberTextRole:
        return t.numberText;
    case TimeTextRole:
        return t.timeText;
    case AmountTextRole:
        return t.amountText;
    case PlaceTextRole:
        return t.dineIn ? t.tableCode : LocalizedTexts::instance()->byKey(t.typeKey);
    case StatusTextRole:
        return LocalizedTexts::instance()->byKey(t.statusKey);
    case SelectedRole:
        return !m_selected.isEmpty() && t.uuid == m_selected;
    default:
        return {};
    }
}

QHash<int, QByteArray> HistoryOrdersModel::roleNames() const {
    return {{UuidRole, "uuid"},           {NumberTextRole, "numberText"},
            {TimeTextRole, "timeText"},   {AmountTextRole, "amountText"},
            {PlaceTextRole, "placeText"}, {StatusTextRole, "statusText"},
            {SelectedRole, "selected"}};
}
