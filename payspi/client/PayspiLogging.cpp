/*
 * Defines the logging category that the transports' messages go to.
 */
#include "PayspiLogging.h"

Q_LOGGING_CATEGORY(lcPayspi, "vornex.payspi")
