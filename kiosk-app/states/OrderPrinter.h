#pragma once

#include "models/Order.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class PrinterState;
class UiServices;
struct StoreDetail;

// What a completed order prints: the customer receipt, the kitchen tickets and the item labels,
// and on a reprint the card terminal's receipt. A printer that cannot be reached is reported by
// printing itself; other failures throw.
class OrderPrinter {
public:
    virtual ~OrderPrinter() = default;
    virtual QCoro::Task<> printPaymentReceipt(QString receipt) = 0;
    virtual QCoro::Task<> printOrder(Order order) = 0;
    virtual QCoro::Task<> printKitchenOrder(Order order) = 0;
    virtual QCoro::Task<> printOrderLabel(Order order) = 0;
};

// A new printer for each use.
using OrderPrinterFactory = std::function<std::unique_ptr<OrderPrinter>()>;

// The production factory: each printer is a new `Print` over the saved printers, headed by the
// store profile.
OrderPrinterFactory makePrintFactory(UiServices &ui, PrinterState &printers,
                                     std::function<std::optional<StoreDetail>()> store);
