/*
 * Adapts Print to the ReprintPrinter interface, forwarding each document to it, and supplies the
 * factory that creates such printers. Each factory call takes a fresh printer snapshot and store
 * detail, so later settings apply to the next printer created.
 */
#include "PrintReprintPrinter.h"

#include "printing/Print.h"
#include "states/PrinterState.h"

#include <QPointer>

namespace {
class PrintReprintPrinter : public ReprintPrinter {
public:
    explicit PrintReprintPrinter(Print print)
        : m_print(std::move(print)) {}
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

ReprintPrinterFactory makeReprintPrinterFactory(UiServices &ui, PrinterState &printers,
                                                std::function<std::optional<StoreDetail>()> store) {
    QPointer<PrinterState> state(&printers);
    // ui is captured by reference and must outlive the factory. The printer state is watched
    // through a QPointer instead: once it is destroyed, the factory returns null, which callers
    // must handle.
    return [&ui, state, store = std::move(store)]() -> std::unique_ptr<ReprintPrinter> {
        if (!state)
            return nullptr;
        return std::make_unique<PrintReprintPrinter>(
            Print(ui, state->snapshot(), store ? store() : std::nullopt));
    };
}
