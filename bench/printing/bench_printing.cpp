// Builds the take-away receipt of the golden test again and again and prints the median time per
// receipt. Run: build/bench/printing/bench_printing [count]; compare.sh puts it beside the npm encoder.
#include "PrintFixtures.h"
#include "printing/Generator.h"
#include "printing/ReceiptDocument.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <vector>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 10000;
    const Order order = printfixtures::takeAway();
    const StoreDetail store = printfixtures::store();
    const QTimeZone zone = printfixtures::sydney();
    const CapabilityProfile profile = CapabilityProfile::load();

    // Ten batches, the median reported: one slow moment on a busy machine moves one batch only.
    const int batch = std::max(1, count / 10);
    qsizetype bytes = 0, oneReceipt = 0;
    std::vector<double> microseconds;
    QElapsedTimer timer;
    for (int b = 0; b < 10; ++b) {
        timer.start();
        for (int i = 0; i < batch; ++i) {
            Generator g(PaperSize::mm80, profile);
            oneReceipt = ReceiptDocument::build(g, order, &store, zone).size();
            bytes += oneReceipt;
        }
        microseconds.push_back(double(timer.nsecsElapsed()) / 1000.0 / batch);
    }
    std::sort(microseconds.begin(), microseconds.end());
    QTextStream(stdout) << "receipts: " << batch * 10 << "\n"
                        << "bytes per receipt: " << oneReceipt << "\n"
                        << "microseconds per receipt: " << QString::number(microseconds[5], 'f', 2) << "\n";
    if (bytes == 0)
        return 1;
    return 0;
}
