#pragma once

#include "db/OrderSummary.h"

#include <QAbstractListModel>
#include <QList>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

// The tiles of the history grid, one per order in the order given, with their texts ready: the
// grid of a busy day is built once per load, not per frame.
class HistoryOrdersModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the history page")
public:
    enum Role {
        UuidRole = Qt::UserRole + 1,
        NumberTextRole, // "# K57"
        TimeTextRole,   // "14:05"
        AmountTextRole, // "$12.50"
        PlaceTextRole,  // the table code of a dine-in order, else the type's name
        StatusTextRole, // "CANCELLED"'s text for a cancelled order, else the payment status's
        SelectedRole,
    };
    Q_ENUM(Role)

    explicit HistoryOrdersModel(QTimeZone zone = QTimeZone::systemTimeZone(), QObject *parent = nullptr);

    void setOrders(const QList<OrderSummary> &orders);
    void clear() { setOrders({}); }
    // Marks the tile of that order; an empty uuid marks none.
    void setSelectedUuid(const QString &uuid);
    [[nodiscard]] QString uuidAt(int row) const;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

private:
    struct Tile {
        QString uuid;
        QString numberText;
        QString timeText;
        QString amountText;
        QString tableCode;
        QString typeKey;
        QString statusKey;
        bool dineIn = false;
    };
    int rowOf(const QString &uuid) const;

    QTimeZone m_zone;
    QList<Tile> m_tiles;
    QString m_selected;
};
