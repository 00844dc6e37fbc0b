/*
 * Defines the logging category that warnings about failed detached tasks go to.
 */
#include "Task.h"

Q_LOGGING_CATEGORY(lcTask, "vornex.task")
