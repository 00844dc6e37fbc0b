// Commits offline orders to a database file in a loop and prints each order's number once its
// commit returned; the crash test kills it at random points.
#include "CrashOrders.h"
#include "DbFixtures.h"
#include "db/AppDatabase.h"

#include <QDateTime>

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <database file> <first order number>\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int first = std::atoi(argv[2]);
    try {
        AppDatabase db(path);
        const QDateTime createdAt = QDateTime::fromSecsSinceEpoch(1714540000);
        for (int n = first; n < first + 5000; ++n) {
            QList<OrderItemsCompanion> items;
            for (int j = 0; j < crashorders::linesFor(n); ++j)
                items << fixtures::line(crashorders::lineNumber(n, j), n);
            (void)db.insertOrder(fixtures::order(n, createdAt), items, true);
            std::printf("%d\n", n);
            std::fflush(stdout);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "crash writer: %s\n", e.what());
        return 1;
    }
    return 0;
}
