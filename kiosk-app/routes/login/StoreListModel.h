/*
 * Declares a flat, read-only list model that gives views the id, name and logo of each store.
 */
#pragma once

#include "models/StoreThumbnail.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The stores an account administers, in the backend's order, for the store picker.
class StoreListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the login")
public:
    // Starts above Qt::UserRole to keep clear of Qt's built-in roles such as Qt::DisplayRole.
    enum Role { IdRole = Qt::UserRole + 1, NameRole, LogoRole };

    explicit StoreListModel(QObject *parent = nullptr);

    void setStores(QList<StoreThumbnail> stores);
    [[nodiscard]] const QList<StoreThumbnail> &stores() const { return m_stores; }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

private:
    // Changed only through setStores(), so views are told of each replacement.
    QList<StoreThumbnail> m_stores;
};
