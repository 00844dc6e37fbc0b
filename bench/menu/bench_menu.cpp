// The running menu page ("/menu") over a generated menu of 2,000 products in 10 categories, each
// with its own picture served by the fake backend on 127.0.0.1. Measures, with the software
// renderer: push of "/menu" to its first complete frame (median of the pushes), the time of each
// frame while the grid is flicked (median and 99th percentile of the frame's own work: animation,
// polish, sync, render), and the process's peak resident memory.
#include "ScreenHarness.h"
#include "TaskRunner.h"
#include "states/AppRoot.h"
#include "states/AppState.h"
#include "utils/ui/Navigator.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QQuickItem>
#include <QTest>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The products are numbered through as c * 200 + i, from 0 to 1999, and that number ties together
// the product id, its picture and its URL.
constexpr int kCategories = 10;
constexpr int kPerCategory = 200;

// Colours and circle size follow from n: n = 100 gives a background hue of 3700 % 360 = 100 and a
// radius of 50. The radius stays within 40 to 129, so the circle fits the image. The drawing
// repeats after 360 products, but each has its own URL.
QByteArray picture(int n) {
    QImage image(320, 320, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((n * 37) % 360, 120, 220));
    QPainter p(&image);
    p.setBrush(QColor::fromHsv((n * 53) % 360, 200, 140));
    p.drawEllipse(QPoint(160, 160), 40 + n % 90, 40 + n % 90);
    // Painting has to be finished before the image is encoded below.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Every fourth product has a Size option that asks for exactly one choice, and its type follows
// from that. Prices run from 500 to 2499: n = 300 gives 500 + 2100 % 2000 = 600. The sort orders 0
// to 49 occur four times in a category of 200.
QJsonObject product(int n, const QString &baseUrl) {
    QJsonArray options;
    if (n % 4 == 0)
        options.append(QJsonObject{
            {u"name"_s, u"Size"_s},
            {u"min"_s, 1},
            {u"max"_s, 1},
            {u"optionValues"_s,
             QJsonArray{
                 QJsonObject{{u"name"_s, u"Small"_s}, {u"min"_s, 0}, {u"max"_s, 1}},
                 QJsonObject{{u"name"_s, u"Large"_s}, {u"min"_s, 0}, {u"max"_s, 1}, {u"price"_s, 150}}}}});
    return {{u"id"_s, u"p-%1"_s.arg(n)},
            {u"name"_s, u"Product number %1 with a longer name"_s.arg(n)},
            {u"price"_s, 500 + (n * 7) % 2000},
            {u"sortOrder"_s, n % 50},
            {u"status"_s, u"ACTIVE"_s},
            {u"type"_s, options.isEmpty() ? u"BASIC"_s : u"OPTIONAL"_s},
            {u"imgUrl"_s, baseUrl + u"/img/%1.png"_s.arg(n)},
            {u"options"_s, options},
            {u"config"_s,
             QJsonObject{{u"acceptDineIn"_s, u"AVAILABLE"_s}, {u"acceptTakeaway"_s, u"AVAILABLE"_s}}}};
}

// Picks the sample nearest to the rank, without interpolating: for 600 frames and p = 0.99 it is
// index 593, and p = 1.0 gives the largest. No samples give 0.
double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

int fail(const char *why) {
    std::fprintf(stderr, "bench_menu: %s\n", why);
    return 1;
}

} // namespace

int main(int argc, char *argv[]) {
    // Both variables must be set before the application object exists, since Qt picks the platform
    // while constructing it. The renderer is forced, but a platform chosen by the caller is kept.
    qputenv("QT_QUICK_BACKEND", "software");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, so the lower bounds also catch bad arguments.
    const int pushes = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const int flickFrames = argc > 2 ? std::max(10, atoi(argv[2])) : 600;

    testsupport::ScreenHarness h;
    if (!h.start()) {
        std::fprintf(stderr, "harness: %s\n", qPrintable(h.warnings().join(u'\n')));
        return 1;
    }
    FakeBackend &backend = h.backend();
    QJsonArray menuCategories;
    for (int c = 0; c < kCategories; ++c) {
        QJsonArray items;
        for (int i = 0; i < kPerCategory; ++i) {
            const int n = c * kPerCategory + i;
            items.append(product(n, backend.baseUrl()));
            FakeReply reply = FakeReply::text(200, picture(n));
            reply.contentType = "image/png";
            backend.on("GET", u"/img/%1.png"_s.arg(n), reply);
        }
        // Sort orders fall from 10 for category 0 to 1 for the last one.
        menuCategories.append(QJsonObject{{u"uuid"_s, u"mc-%1"_s.arg(c)},
                                          {u"name"_s, u"Category %1"_s.arg(c)},
                                          {u"sortOrder"_s, kCategories - c},
                                          {u"products"_s, items}});
    }
    backend.on("GET", u"/store/s1/menu/menu-1"_s, FakeReply::json({{u"menuCategories"_s, menuCategories}}));
    runTask(h.root().appState()->fetchStoreDetail(u"s1"_s));
    if (!h.showRoute(u"/home"_s))
        return fail("no home screen");
    // p-49 has the highest sort order of the first category: its tile is the first one shown.
    // The first push loads the menu; the measured pushes find it loaded, as every later customer does.
    h.root().navigator()->pushNamed(u"/menu"_s);
    if (!h.waitForItem(u"menu.product:p-49"_s, 30000))
        return fail("the menu did not show");

    QQuickWindow *window = h.window();
    // Looks the grid up by name at the time of the call, so no pointer is kept from a page that
    // has since been popped.
    auto gridOf = [&h]() {
        return h.item(u"menu.grid"_s);
    };
    std::vector<double> firstFrame;
    for (int i = 0; i < pushes; ++i) {
        h.root().navigator()->pop();
        if (!h.waitForItem(u"/home"_s))
            return fail("no home screen after pop");
        // Lets work left over from the pop run before the clock starts.
        QTest::qWait(200);
        QElapsedTimer t;
        bool done = false;
        double ms = 0;
        // The handler refers to this round's locals, so it has to be disconnected before the round
        // ends. The done flag keeps the first frame that has the tile visible; later frames do not
        // overwrite its time.
        const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
            QQuickItem *tile = h.item(u"menu.product:p-49"_s);
            if (!done && tile && tile->isVisible()) {
                done = true;
                ms = double(t.nsecsElapsed()) / 1e6;
            }
        });
        t.start();
        h.root().navigator()->pushNamed(u"/menu"_s);
        h.waitUntil([&] { return done; }, 10000);
        QObject::disconnect(connection);
        if (!done)
            return fail("no frame with the menu");
        firstFrame.push_back(ms);
    }

    // Flick the grid up and down, timing each frame's work.
    QQuickItem *grid = gridOf();
    if (!grid)
        return fail("no grid");
    // A second for pictures and transitions to settle, so that the frames below are mostly about
    // scrolling.
    QTest::qWait(1000);
    std::vector<double> frames;
    QElapsedTimer frame;
    // A swap counts only after a start seen by the handler below, so the first sample cannot come
    // from a frame that was already under way.
    bool inFrame = false;
    // The direct connection runs the handler inside the signal's emission; a queued one would add
    // waiting time to the sample. The same holds for the swap below.
    const auto started = QObject::connect(
        window, &QQuickWindow::afterAnimating, window,
        [&] {
            frame.start();
            inFrame = true;
        },
        Qt::DirectConnection);
    const auto swapped = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            if (inFrame)
                frames.push_back(double(frame.nsecsElapsed()) / 1e6);
            inFrame = false;
        },
        Qt::DirectConnection);
    double direction = -1;
    QElapsedTimer total;
    total.start();
    // Ends at the wanted number of frames or after two minutes, so a grid that stops producing
    // frames cannot hang the run.
    while (int(frames.size()) < flickFrames && total.elapsed() < 120000) {
        if (!grid->property("moving").toBool()) {
            // The last reachable contentY is the content height less the visible height: 50,000
            // less 1,500 is 48,500, and a grid at rest beyond 46,500 turns back. A negative
            // velocity moves towards the end of the list, a positive one towards its start.
            const double contentY = grid->property("contentY").toDouble();
            const double height = grid->property("contentHeight").toDouble() - grid->height();
            if (contentY > height - 2000)
                direction = 1;
            else if (contentY < 2000)
                direction = -1;
            QMetaObject::invokeMethod(grid, "flick", Q_ARG(qreal, 0), Q_ARG(qreal, direction * 6000));
        }
        // Runs the event loop, without which no frame would be drawn and the grid would not move.
        QTest::qWait(5);
    }
    QObject::disconnect(started);
    QObject::disconnect(swapped);

    // Linux reports ru_maxrss in KiB. It is the peak of the whole process so far, so drawing and
    // holding the 2,000 pictures is part of it.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double rssMb = double(usage.ru_maxrss) / 1024.0;
    std::printf("menu page, %d products in %d categories, software renderer, 1080x1920\n",
                kCategories * kPerCategory, kCategories);
    std::printf("  push to first complete frame   median %7.1f ms  (max %.1f, %d pushes; goal <= 150)\n",
                percentile(firstFrame, 0.5), percentile(firstFrame, 1.0), pushes);
    std::printf("  frame while flicking           median %7.2f ms  p99 %.2f ms  (%zu frames; goal <= 8)\n",
                percentile(frames, 0.5), percentile(frames, 0.99), frames.size());
    std::printf("  peak resident memory           %7.1f MB  (goal <= 150)\n", rssMb);
    // Warnings are printed with the figures but do not change the exit code.
    const QStringList warnings = h.warnings();
    if (!warnings.isEmpty())
        std::printf("  warnings: %s\n", qPrintable(warnings.join(u"; "_s)));
    return 0;
}
