/*
 * Runs print jobs on the configured printers, one job at a time. Each public method wraps its data
 * in a Job; run() waits for its turn in the shared queue, then calls printOn() for every printer
 * that serves that document. printOn() connects, builds and sends, and turns failures into toasts
 * so the next printer still gets its turn. A test page goes through runTest() to one given
 * printer, and its printing failures reach the caller.
 */
#include "printing/Print.h"

#include "printing/Generator.h"
#include "printing/KitchenTicketDocument.h"
#include "printing/LabelDocument.h"
#include "printing/PrintQueue.h"
#include "printing/ReceiptDocument.h"
#include "service/printer/PrinterLog.h"
#include "service/printer/PrinterManager.h"
#include "utils/print/PrintError.h"
#include "utils/ui/UiServices.h"

namespace {

enum class Document { Invoice, Kitchen, Label, Terminal, Test };

// The order is used by the invoice, kitchen and label documents and the text by the terminal
// receipt; the unused part stays empty.
struct Job {
    Document document;
    Order order;
    QString text;
};

QString printerLabel(const CustomerPrinter &p) {
    return p.name.value_or(p.ipAddress.value_or(QStringLiteral("?")));
}

void toast(const Print::Context &ctx, const QString &text) {
    if (ctx.ui)
        ctx.ui->showToast(text, ToastPosition::Bottom, Print::kToastMs);
}

// One printer: load the profile, connect, build, send, disconnect. Answers whether the printer
// was connected. Only a test page passes its failures on; every other failure ends in a toast.
// A printer that does not take the whole document fails its run like any other printing error.
QCoro::Task<> sendOrFail(PrinterManager &manager, QByteArray bytes, PrinterType type) {
    const bool taken = co_await manager.send(std::move(bytes), type);
    // send() reports refusal by its result, so it is turned into an exception here to take the
    // same path as a build error.
    if (!taken)
        throw PrintError(QStringLiteral("the printer did not take the document"));
}

QCoro::Task<bool> printOn(const Print::Context &ctx, PrinterManager &manager, const CustomerPrinter &printer,
                          const Job &job) {
    // Declared outside the try because it is filled there, where loading the profile can throw,
    // and used after it. Each printer gets a new Generator, so the style record starts from the
    // defaults and does not carry over from another printer.
    std::optional<Generator> generator;
    PrinterType type = PrinterType::network;
    bool connected = false;
    try {
        generator.emplace(PaperSize::mm80, CapabilityProfile::load());
        if (!printer.type)
            throw PrintError(QStringLiteral("printer has no connection type"));
        type = *printer.type;
        BasePrinterInput input = UsbPrinterInput{printer.name};
        if (type == PrinterType::network) {
            if (!printer.ipAddress)
                throw PrintError(QStringLiteral("network printer has no address"));
            input = TcpPrinterInput{*printer.ipAddress};
        }
        connected = co_await manager.connect(input, type);
    } catch (const std::exception &e) {
        qCWarning(lcPrinter) << "printer" << printerLabel(printer) << "cannot be driven:" << e.what();
    }
    // Covers a failed profile load, a missing type or address, and a refused or throwing connect.
    // A test page is no exception here: it also gets the toast and false, not an exception.
    if (!connected) {
        toast(ctx, Print::kConnectError);
        co_return false;
    }

    std::exception_ptr failure;
    try {
        Generator &g = *generator;
        switch (job.document) {
        case Document::Invoice:
            co_await sendOrFail(
                manager, ReceiptDocument::build(g, job.order, ctx.store ? &*ctx.store : nullptr, ctx.zone),
                type);
            (void)co_await manager.disconnect(type);
            break;
        case Document::Kitchen:
            co_await sendOrFail(manager, KitchenTicketDocument::build(g, job.order, printer, ctx.zone), type);
            (void)co_await manager.disconnect(type);
            break;
        case Document::Label: {
            const LabelDocument::LabelPlan plan = LabelDocument::plan(job.order, printer);
            int k = 1;
            // Each unit is its own send on the one connection. Quantities 2 and 1 give labels 1/3,
            // 2/3 and 3/3; a failed send ends the loop, so the labels after it are not sent.
            for (const OrderItem &item : plan.items) {
                for (int unit = 0; unit < item.quantity; ++unit) {
                    co_await sendOrFail(manager,
                                        LabelDocument::label(job.order, item, k, plan.total, ctx.zone), type);
                    ++k;
                }
            }
            break;
        }
        case Document::Terminal:
            co_await sendOrFail(manager, ReceiptDocument::terminalReceipt(g, job.text), type);
            (void)co_await manager.disconnect(type);
            break;
        case Document::Test:
            co_await sendOrFail(manager, ReceiptDocument::testPage(g), type);
            (void)co_await manager.disconnect(type);
            break;
        }
    } catch (const std::exception &e) {
        qCWarning(lcPrinter) << "printing on" << printerLabel(printer) << "failed:" << e.what();
        // Kept and rethrown below the handler, while the other documents are finished with a
        // toast.
        if (job.document == Document::Test)
            failure = std::current_exception();
        else
            toast(ctx, job.document == Document::Label ? Print::kLabelError : Print::kPrintError);
    }
    if (failure)
        std::rethrow_exception(failure);

    // A failed send jumps over the disconnect in the switch, so this one closes the connection for
    // invoices and kitchen tickets. For labels it is the one disconnect, after the last unit or
    // the first failure.
    if (job.document == Document::Invoice || job.document == Document::Kitchen ||
        job.document == Document::Label) {
        bool closeFailed = false;
        try {
            (void)co_await manager.disconnect(type);
        } catch (const std::exception &e) {
            qCWarning(lcPrinter) << "closing" << printerLabel(printer) << "failed:" << e.what();
            closeFailed = true;
        }
        if (closeFailed)
            toast(ctx, Print::kPrintError);
    }
    co_return true;
}

bool serves(const CustomerPrinter &printer, Document document) {
    switch (document) {
    case Document::Invoice:
        // A printer without a type compares unequal to sunmi and passes, so it goes on to
        // printOn() and ends in the connect toast instead of being skipped silently.
        return printer.type != PrinterType::sunmi && printer.takes(PrintType::INVOICE);
    case Document::Kitchen:
        return printer.type != PrinterType::sunmi && printer.takes(PrintType::ORDER);
    case Document::Terminal:
        return printer.type != PrinterType::sunmi && printer.takes(PrintType::EFTPOS);
    case Document::Label:
        // A SUNMI label printer is not passed over: it gets the connect toast.
        return printer.takes(PrintType::LABEL);
    case Document::Test:
        return true;
    }
    return false;
}

// Walks a snapshot of the list, so printers added or removed meanwhile do not disturb the run.
// Gives the printers back however the run ends.
struct QueueTurn {
    QPointer<PrintQueue> queue;
    ~QueueTurn() {
        if (queue)
            queue->release();
    }
};

// Context and job are taken by value so they live in the coroutine while it is suspended, whatever
// becomes of the caller's copies.
QCoro::Task<> run(Print::Context ctx, Job job) {
    QPointer<PrintQueue> queue = ctx.printers.queue;
    if (!queue)
        co_return;
    co_await queue->acquire();
    const QueueTurn turn{queue};
    // The queue goes with the printer list: once it is gone there is nothing to print on.
    if (!queue || !ctx.printers.manager)
        co_return;
    for (const CustomerPrinter &printer : ctx.printers.printers) {
        // The printers are served one after another, each awaited to its end; the result is
        // ignored because printOn() has already shown the failure.
        if (serves(printer, job.document))
            (void)co_await printOn(ctx, *ctx.printers.manager, printer, job);
    }
}

QCoro::Task<bool> runTest(Print::Context ctx, CustomerPrinter printer) {
    // Answers true without printing anything or waiting for the queue.
    if (printer.type == PrinterType::sunmi)
        co_return true;
    QPointer<PrintQueue> queue = ctx.printers.queue;
    // With nothing to print on, a test throws, whereas run() returns silently.
    if (!queue || !ctx.printers.manager)
        throw PrintError(QStringLiteral("no printer transport"));
    co_await queue->acquire();
    const QueueTurn turn{queue};
    if (!queue)
        throw PrintError(QStringLiteral("no printer transport"));
    Job job{Document::Test, {}, {}};
    const bool printed = co_await printOn(ctx, *ctx.printers.manager, printer, std::move(job));
    co_return printed;
}

} // namespace

Print::Print(UiServices &ui, PrinterSnapshot printers, std::optional<StoreDetail> store, QTimeZone zone)
    : m_context{&ui, std::move(printers), std::move(store), std::move(zone)} {}

QCoro::Task<> Print::printOrder(Order order) {
    // Passes a copy of the context, so a running job does not depend on this Print object staying
    // alive.
    return run(m_context, Job{Document::Invoice, std::move(order), {}});
}

QCoro::Task<> Print::printKitchenOrder(Order order) {
    return run(m_context, Job{Document::Kitchen, std::move(order), {}});
}

QCoro::Task<> Print::printOrderLabel(Order order) {
    return run(m_context, Job{Document::Label, std::move(order), {}});
}

QCoro::Task<> Print::printPaymentReceipt(QString receipt) {
    return run(m_context, Job{Document::Terminal, {}, std::move(receipt)});
}

QCoro::Task<bool> Print::printTest(CustomerPrinter printer) {
    return runTest(m_context, std::move(printer));
}
