#pragma once

#include "models/OrderItem.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The lines of the order on the card, with their chosen options, in the UI language.
class OrderCardItemsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the order card")
public:
    enum Role {
        QuantityTextRole = Qt::UserRole + 1, // "2 X "
        NameRole,
        // One map per option group with a chosen value: {"name": "Milk:", "values": [{"name",
        // "price" (" ($0.5)" or ""), "quantity" ("X 1")}]}.
        OptionsRole,
        NoteTextRole, // "Note: ..." or ""
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    void setItems(const QList<OrderItem> &items, const QString &languageCode);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

private:
    struct Row {
        QString quantityText;
        QString name;
        QVariantList options;
        QString noteText;
    };
    QList<Row> m_rows;
};
