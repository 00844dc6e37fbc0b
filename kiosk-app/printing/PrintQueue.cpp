/*
 * Hands the printers to one run at a time; a woken waiter re-tests the flag, since another may
 * have taken it first.
 */
#include "printing/PrintQueue.h"

#include <QCoroSignal>
#include <QPointer>

QCoro::Task<> PrintQueue::acquire() {
    QPointer<PrintQueue> self(this);
    while (self && self->m_busy)
        co_await qCoro(self.data(), &PrintQueue::released);
    if (self)
        self->m_busy = true;
}

void PrintQueue::release() {
    m_busy = false;
    emit released();
}
