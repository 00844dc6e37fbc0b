// Builds the take-away receipt of the golden test again and again and prints the time per
// receipt. Run: build/bench/printing/bench_printing [count]
#include "PrintFixtures.h"
#include "printing/Generator.h"
#include "printing/ReceiptDocument.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 10000;
    const Order order = printfixtures::takeAway();
    const StoreDetail store = printfixtures::store();
    const QTimeZone zone = printfixtures::sydney();
    const CapabilityProfile profile = CapabilityProfile::load();

    qsizetype bytes = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        Generator g(PaperSize::mm80, profile);
        bytes += ReceiptDocument::build(g, order, &store, zone).size();
    }
    const qint64 ns = timer.nsecsElapsed();
    QTextStream(stdout) << "receipts: " << count << "\n"
                        << "bytes per receipt: " << bytes / count << "\n"
                        << "microseconds per receipt: "
                        << QString::number(double(ns) / 1000.0 / count, 'f', 2) << "\n";
    return 0;
}
