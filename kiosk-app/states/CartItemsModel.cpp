/*
 * Shows the cart's lines to list views straight from the cart's own list, held by reference, so
 * the list must outlive the model. Views learn of added, removed or reset lines through the
 * begin/end pairs: begin before the list changes, end right after it. rowCount and data then read
 * the list as it stands, without a copy that could go stale.
 */
#include "CartItemsModel.h"

#include "l10n/LocalizedTexts.h"

CartItemsModel::CartItemsModel(const QList<CartItem> &items, QObject *parent)
    : QAbstractListModel(parent)
    , m_items(items) {}

int CartItemsModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant CartItemsModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_items.size())
        return {};
    const CartItem &item = m_items.at(index.row());
    // Read at each call, so names follow a language switch once the view asks again; without the
    // text table the language is empty.
    const QString language =
        LocalizedTexts::instance() ? LocalizedTexts::instance()->languageCode() : QString();
    switch (role) {
    case LineIdRole:
        return item.itemUuid.value_or(QString());
    case ProductIdRole:
        return item.product.id;
    case Qt::DisplayRole:
    case NameRole:
        return item.product.getNameByLocale(language);
    case NoteRole:
        return item.note.value_or(QString());
    case QuantityRole:
        return item.quantity;
    case LinePriceRole:
        return item.linePrice();
    case OptionNamesRole: {
        QStringList names;
        for (const OptionState &option : item.options) {
            for (const OptionValueState &value :
                 option.optionValuesState.value_or(QList<OptionValueState>())) {
                if (value.quantity > 0)
                    names << value.optionValue.getNameByLocale(language);
            }
        }
        return names;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> CartItemsModel::roleNames() const {
    return {{LineIdRole, "lineId"},
            {ProductIdRole, "productId"},
            {NameRole, "name"},
            {NoteRole, "note"},
            {QuantityRole, "quantity"},
            {LinePriceRole, "linePrice"},
            {OptionNamesRole, "optionNames"}};
}

// Must run before the line is added, as the new row is taken from the present size: with 2 lines
// it announces row 2.
void CartItemsModel::beginAppend() {
    beginInsertRows({}, int(m_items.size()), int(m_items.size()));
}
void CartItemsModel::endAppend() {
    endInsertRows();
}
void CartItemsModel::beginRemove(int row) {
    beginRemoveRows({}, row, row);
}
void CartItemsModel::endRemove() {
    endRemoveRows();
}
void CartItemsModel::rowChanged(int row) {
    // No roles are named, so views take every role of the row as changed.
    emit dataChanged(index(row), index(row));
}
void CartItemsModel::beginReset() {
    beginResetModel();
}
void CartItemsModel::endReset() {
    endResetModel();
}
