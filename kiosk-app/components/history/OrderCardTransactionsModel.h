#pragma once

#include "models/Transaction.h"

#include <QAbstractListModel>
#include <QList>
#include <QStringList>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

// The payment transactions of the order on the card, one box of text lines each, in list order.
class OrderCardTransactionsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the order card")
public:
    enum Role {
        UuidRole = Qt::UserRole + 1,
        LinesRole, // "Tx ID: ...", "Tx status: ...", ... in the order shown
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    // `zone` is where the creation and completion times are read.
    void setTransactions(const QList<Transaction> &transactions, const QTimeZone &zone);

    // "2026-03-03 14:05:00.000": date, time and milliseconds.
    [[nodiscard]] static QString dateTimeText(const QDateTime &at, const QTimeZone &zone);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

private:
    struct Row {
        QString uuid;
        QStringList lines;
    };
    QList<Row> m_rows;
};
