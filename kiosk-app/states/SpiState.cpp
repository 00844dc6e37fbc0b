#include "SpiState.h"

#include "AppRoot.h"
#include "payspi/client/Payspi.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSpi, "vornex.spi")

SpiState::SpiState(QObject *parent)
    : QObject(parent) {}

SpiState *SpiState::create(QQmlEngine *, QJSEngine *) {
    return AppRoot::qmlInstance(AppRoot::current()->spiState());
}

void SpiState::setStatus(payspi::SpiStatus status) {
    m_status = status;
    emit changed();
}

QCoro::Task<> SpiState::initiatePurchaseTx(QString posRefId, qint64 amount) {
    qCInfo(lcSpi).noquote() << "Init EFTPOS transaction " + posRefId + ": $" +
                                   QString::number(double(amount) / 100);
    payspi::Payspi::initiatePurchaseTx(posRefId, int(amount));
    co_return;
}
