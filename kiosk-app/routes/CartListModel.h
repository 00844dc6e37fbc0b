#pragma once

#include "states/CartItem.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "states/CartState.h"

// The cart page's lines as the customer reads them, addressed by line id: edit and remove find the
// line at the moment they act, so a list that changed meanwhile never hits the wrong line.
class CartListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CartState *cart READ cart WRITE setCart NOTIFY cartChanged)
public:
    enum Role {
        LineIdRole = Qt::UserRole + 1,
        NameRole,
        OptionRowsRole,
        NoteRowRole,
        PriceTextRole,
    };
    Q_ENUM(Role)

    explicit CartListModel(QObject *parent = nullptr);

    [[nodiscard]] CartState *cart() const { return m_cart; }
    void setCart(CartState *cart);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // "Size: Large ($1.50)  ×1, Extra ×2" rows, one per option with a chosen value.
    static QStringList optionRows(const CartItem &line, const QString &language);
    // "Note: ..." or empty.
    static QString noteRow(const CartItem &line);

    // Position of the line in the cart now; -1 when it is gone.
    [[nodiscard]] Q_INVOKABLE int indexOfLine(const QString &lineId) const;
    // The line as the product dialog edits it (a CartItem in a QVariant), or null when gone.
    [[nodiscard]] Q_INVOKABLE QVariant lineForEdit(const QString &lineId) const;
    [[nodiscard]] Q_INVOKABLE QString productName(const QString &lineId) const;
    // Removes the line with that id; false when it is no longer in the cart.
    Q_INVOKABLE bool removeLine(const QString &lineId);

signals:
    void cartChanged();

private:
    QPointer<CartState> m_cart;
};
