/*
 * Defines the lcDb logging category, which Qt's filter rules select by name.
 */
#include "db/DbLogging.h"

Q_LOGGING_CATEGORY(lcDb, "vornex.db")
