/*
 * Connects the OrderPrinter interface to Print, with one Print object behind each printer the
 * factory hands out.
 */
#include "OrderPrinter.h"

#include "PrinterState.h"
#include "printing/Print.h"

namespace {
class PrintOrderPrinter : public OrderPrinter {
public:
    // Takes a snapshot of the printers, so a new printer has to be requested from the factory to
    // pick up later changes.
    PrintOrderPrinter(UiServices &ui, PrinterState &printers, std::optional<StoreDetail> store)
        : m_print(ui, printers.snapshot(), std::move(store)) {}
    QCoro::Task<> printPaymentReceipt(QString receipt) override {
        return m_print.printPaymentReceipt(std::move(receipt));
    }
    QCoro::Task<> printOrder(Order order) override { return m_print.printOrder(std::move(order)); }
    QCoro::Task<> printKitchenOrder(Order order) override {
        return m_print.printKitchenOrder(std::move(order));
    }
    QCoro::Task<> printOrderLabel(Order order) override { return m_print.printOrderLabel(std::move(order)); }

private:
    Print m_print;
};
} // namespace

OrderPrinterFactory makePrintFactory(UiServices &ui, PrinterState &printers,
                                     std::function<std::optional<StoreDetail>()> store) {
    // The factory can outlive the printer state, and then returns nullptr, which callers must
    // check. The ui is held by plain reference and must outlive the factory.
    QPointer<PrinterState> guard(&printers);
    return [&ui, guard, store = std::move(store)]() -> std::unique_ptr<OrderPrinter> {
        if (!guard)
            return nullptr;
        return std::make_unique<PrintOrderPrinter>(ui, *guard, store ? store() : std::nullopt);
    };
}
