#pragma once

#include "ReprintJob.h"
#include "models/StoreDetail.h"

#include <functional>
#include <optional>

class PrinterState;

// The reprint's documents through the document printer: a new `Print` over the saved printers
// for each document, its receipts headed by the store profile held at that moment.
ReprintPrinterFactory makeReprintPrinterFactory(UiServices &ui, PrinterState &printers,
                                                std::function<std::optional<StoreDetail>()> store);
