#pragma once

#include "models/printing/CustomerPrinter.h"
#include "printing/PrintQueue.h"

#include <QList>
#include <QPointer>

class PrinterManager;

// The printers a run visits, as they stood when it was handed over, with the transport that
// drives them and the queue that runs take turns through. The queue lives with the printer list;
// once it is gone a run prints nothing.
struct PrinterSnapshot {
    QList<CustomerPrinter> printers;
    PrinterManager *manager = nullptr;
    QPointer<PrintQueue> queue;
};
