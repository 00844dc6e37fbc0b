/*
 * Defines the "vornex.models" logging category once for all users of its header.
 */
#include "models/ModelsLogging.h"

Q_LOGGING_CATEGORY(lcModels, "vornex.models")
