#pragma once

#include "models/Product.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The product tiles of a menu page: name with the options mark, short price, picture.
class ProductGridModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its page")
public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        PriceTextRole,
        ImageUrlRole,
        DescriptionRole,
        AnimationKeyRole,
        HasOptionsRole,
        ProductIdRole,
    };
    Q_ENUM(Role)

    explicit ProductGridModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    void setProducts(QList<Product> products);
    [[nodiscard]] const QList<Product> &products() const { return m_products; }
    // Names follow the display language; the rows stay.
    void languageChanged();

private:
    QList<Product> m_products;
};
