#pragma once

#include "CartItem.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The cart's lines for list views; it reads the cart's own list and is told of every change.
class CartItemsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the cart")
public:
    enum Role {
        LineIdRole = Qt::UserRole + 1,
        ProductIdRole,
        NameRole,
        NoteRole,
        QuantityRole,
        LinePriceRole,
        OptionNamesRole,
    };
    Q_ENUM(Role)

    explicit CartItemsModel(const QList<CartItem> &items, QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // Called by the cart around each change of its list.
    void beginAppend();
    void endAppend();
    void beginRemove(int row);
    void endRemove();
    void rowChanged(int row);
    void beginReset();
    void endReset();

private:
    const QList<CartItem> &m_items;
};
