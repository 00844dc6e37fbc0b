/*
 * Serves a flat list of labelled, selectable pills to a view. The owner hands over the complete
 * list each time, and the model works out the smallest notification that fits.
 */
#include "SelectablePillsModel.h"

void SelectablePillsModel::setPills(const QList<Pill> &pills) {
    bool sameLabels = pills.size() == m_pills.size();
    // Differing sizes already end the loop before its first pass, so m_pills is not read past its
    // end.
    for (qsizetype i = 0; sameLabels && i < pills.size(); ++i)
        sameLabels = pills.at(i).label == m_pills.at(i).label;
    // New, removed, renamed or reordered pills reset the whole model, which makes views rebuild
    // their items.
    if (!sameLabels) {
        beginResetModel();
        m_pills = pills;
        endResetModel();
        return;
    }
    for (int i = 0; i < pills.size(); ++i) {
        if (pills.at(i).selected == m_pills.at(i).selected)
            continue;
        m_pills[i].selected = pills.at(i).selected;
        emit dataChanged(index(i), index(i), {SelectedRole});
    }
}

int SelectablePillsModel::rowCount(const QModelIndex &parent) const {
    // Pills have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_pills.size());
}

QVariant SelectablePillsModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Pill &pill = m_pills.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case LabelRole:
        return pill.label;
    case SelectedRole:
        return pill.selected;
    default:
        return {};
    }
}

QHash<int, QByteArray> SelectablePillsModel::roleNames() const {
    return {{LabelRole, "label"}, {SelectedRole, "selected"}};
}
