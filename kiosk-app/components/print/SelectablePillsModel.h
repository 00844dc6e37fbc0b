#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A row of pills that can each be selected: the print zones and print types of the edit dialog.
class SelectablePillsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the printer edit dialog")
public:
    enum Role {
        LabelRole = Qt::UserRole + 1,
        SelectedRole,
    };
    Q_ENUM(Role)

    struct Pill {
        QString label;
        bool selected = false;
    };

    using QAbstractListModel::QAbstractListModel;

    // Same labels as before: only the selection marks that changed are reported.
    void setPills(const QList<Pill> &pills);
    [[nodiscard]] const QList<Pill> &pills() const { return m_pills; }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

private:
    QList<Pill> m_pills;
};
