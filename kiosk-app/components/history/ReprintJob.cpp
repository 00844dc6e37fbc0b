/*
 * Prints an order's documents again by awaiting one print call after another in a single
 * coroutine. start() launches that coroutine detached, while run() can be awaited for its result;
 * both turn a second call away through m_running, which is set before the first co_await and
 * cleared at the end. A missing printer or an exception from a print call ends in the same catch,
 * which skips the documents still to come and makes the result false.
 */
#include "ReprintJob.h"

#include "l10n/LocalizedTexts.h"
#include "utils/Task.h"
#include "utils/ui/UiServices.h"

#include <QLoggingCategory>
#include <QPointer>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcReprint, "vornex.history.reprint")

namespace {
constexpr int kToastMs = 3000;
} // namespace

ReprintJob::ReprintJob(OrderPrinterFactory printer, UiServices *ui, QObject *parent)
    : QObject(parent)
    , m_printer(std::move(printer))
    , m_ui(ui) {}

// Later matches overwrite earlier ones, so list order decides: a succeeded payment with a receipt
// still wins when a succeeded one without a receipt or a failed one follows it.
std::optional<QString> ReprintJob::terminalReceipt(const QList<Transaction> &transactions) {
    std::optional<QString> receipt;
    for (const Transaction &tx : transactions) {
        if (tx.status == TransactionStatus::SUCCEEDED && tx.eftposReceipt)
            receipt = tx.eftposReceipt;
    }
    return receipt;
}

bool ReprintJob::start(const Order &order, const QList<Transaction> &transactions) {
    if (m_running)
        return false;
    detach(run(order, transactions), "reprint");
    return true;
}

QCoro::Task<bool> ReprintJob::run(Order order, QList<Transaction> transactions) {
    if (m_running)
        co_return false;
    // Members must not be read after a co_await without this guard, so what the printing needs is
    // copied to locals first.
    QPointer<ReprintJob> self(this);
    setRunning(true);
    // The job may go with its page while it prints; the documents still go out.
    const OrderPrinterFactory factory = m_printer;
    UiServices *ui = m_ui;
    const std::optional<QString> receipt = terminalReceipt(transactions);
    bool done = true;
    try {
        // Throwing on null sends an empty factory and a factory without a printer down the same
        // path as a print failure.
        const auto printer = [&factory] {
            std::unique_ptr<OrderPrinter> p = factory ? factory() : nullptr;
            if (!p)
                throw std::runtime_error("no printers to reprint on");
            return p;
        };
        if (receipt) {
            // The block keeps the printer alive across the await and destroys it before the next
            // one is made.
            const std::unique_ptr<OrderPrinter> p = printer();
            co_await p->printPaymentReceipt(*receipt);
        }
        {
            const std::unique_ptr<OrderPrinter> p = printer();
            co_await p->printOrder(order);
        }
        {
            const std::unique_ptr<OrderPrinter> p = printer();
            co_await p->printKitchenOrder(order);
        }
        {
            const std::unique_ptr<OrderPrinter> p = printer();
            co_await p->printOrderLabel(order);
        }
    } catch (const std::exception &e) {
        qCWarning(lcReprint) << "reprint of order" << order.orderNumber << "stopped:" << e.what();
        done = false;
    }
    if (!done && ui)
        ui->showToast(LocalizedTexts::instance()->byKey(QStringLiteral("printError")), ToastPosition::Bottom,
                      kToastMs);
    if (self)
        self->setRunning(false);
    co_return done;
}

void ReprintJob::setRunning(bool running) {
    if (m_running == running)
        return;
    m_running = running;
    emit runningChanged();
}
