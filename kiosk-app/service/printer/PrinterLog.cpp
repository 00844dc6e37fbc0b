/*
 * Defines the logging category that the printer code writes its messages to.
 */
#include "service/printer/PrinterLog.h"

Q_LOGGING_CATEGORY(lcPrinter, "vornex.printing")
