#pragma once

#include <QLoggingCategory>

// Diagnostics of the records: skipped or unreadable parts of otherwise good data.
Q_DECLARE_LOGGING_CATEGORY(lcModels)
