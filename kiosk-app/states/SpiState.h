#pragma once

#include "payspi/client/SpiEnums.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class UiServices;

// The local card terminal as the ordering flow sees it: its pairing status and the purchase
// start. Pairing, settings and the terminal's events live with the payment providers.
class SpiState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The terminal's pairing status; every status but UNPAIRED counts as ready.
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
public:
    explicit SpiState(QObject *parent = nullptr);
    // The root's instance for QML; it stays owned by the root.
    static SpiState *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] payspi::SpiStatus status() const { return m_status; }
    void setStatus(payspi::SpiStatus status);
    [[nodiscard]] bool ready() const { return m_status != payspi::SpiStatus::UNPAIRED; }

    // The screen services the terminal's dialogs and look-ups use; set before a purchase.
    [[nodiscard]] UiServices *element() const { return m_element; }
    void setElement(UiServices *element) { m_element = element; }

    // Asks the terminal for a purchase of `amount` cents under `posRefId`; completes once the
    // request has been handed to the terminal plugin.
    virtual QCoro::Task<> initiatePurchaseTx(QString posRefId, qint64 amount);

signals:
    void changed();

private:
    payspi::SpiStatus m_status = payspi::SpiStatus::UNPAIRED;
    UiServices *m_element = nullptr;
};
