#pragma once

#include "models/Transaction.h"
#include "models/WindcaveMeta.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;
class QJSEngine;
class UiServices;

// Windcave as the ordering flow sees it: the configured station, the transaction being paid and
// the station's latest display. Polling and the dialogs live with the payment providers.
class WindcaveState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString stationId READ stationIdText NOTIFY changed)
public:
    explicit WindcaveState(QObject *parent = nullptr);
    // The root's instance for QML; it stays owned by the root.
    static WindcaveState *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] const std::optional<QString> &stationId() const { return m_stationId; }
    [[nodiscard]] QString stationIdText() const { return m_stationId.value_or(QString()); }
    void setStationId(std::optional<QString> stationId);

    [[nodiscard]] const std::optional<WindcaveMeta> &windcaveMeta() const { return m_windcaveMeta; }
    void setWindcaveMeta(std::optional<WindcaveMeta> meta);
    [[nodiscard]] const std::optional<Transaction> &transaction() const { return m_transaction; }
    [[nodiscard]] bool lastTransactionFinished() const { return m_lastTransactionFinished; }

    // Marks the transaction unfinished and follows it on the backend until it ends.
    virtual void startTransaction(const QString &transactionId, UiServices *ui);
    // Holds the backend transaction being paid.
    virtual void setWindcaveTransaction(const Transaction &transaction);

signals:
    void changed();

private:
    std::optional<QString> m_stationId;
    std::optional<WindcaveMeta> m_windcaveMeta;
    std::optional<Transaction> m_transaction;
    bool m_lastTransactionFinished = true;
};
