/*
 * Serves the store list to views row by row and replaces it only as a whole.
 */
#include "StoreListModel.h"

StoreListModel::StoreListModel(QObject *parent)
    : QAbstractListModel(parent) {}

// The reset pair makes attached views drop their old rows and read everything again.
void StoreListModel::setStores(QList<StoreThumbnail> stores) {
    beginResetModel();
    m_stores = std::move(stores);
    endResetModel();
}

int StoreListModel::rowCount(const QModelIndex &parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_stores.size());
}

QVariant StoreListModel::data(const QModelIndex &index, int role) const {
    // Rejects invalid, foreign or out-of-range indexes before at() is reached.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const StoreThumbnail &store = m_stores.at(index.row());
    switch (role) {
    case IdRole:
        return store.id;
    case Qt::DisplayRole:
    case NameRole:
        return store.name;
    case LogoRole:
        // A store without a logo yields an empty string, not an undefined value.
        return store.logoImgUrl.value_or(QString());
    default:
        return {};
    }
}

QHash<int, QByteArray> StoreListModel::roleNames() const {
    return {{IdRole, "storeId"}, {NameRole, "name"}, {LogoRole, "logoUrl"}};
}
