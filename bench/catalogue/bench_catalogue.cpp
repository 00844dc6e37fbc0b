/*
 * Builds one synthetic menu as compact JSON text and measures what loading it costs, first in
 * resident memory and then in time. The text goes through JsonReader into Menu records and back to
 * text, and the same text also goes through QJsonDocument as a yardstick. The memory pass reads
 * the resident size at fixed points around the life of the parse tree and the records, so the
 * order of its blocks and heap releases is part of the measurement. The timing loop collects one
 * sample per step and run, and the report prints medians. The exit code is 1 when the two reading
 * paths disagree on the category count or a written text comes out empty.
 */
#include "models/Menu.h"
#include "utils/HeapTrim.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// 40 categories of 50 products make 2,000 products, each with 3 options of 4 values, so 12 option
// values per product.
constexpr int kCategories = 40;
constexpr int kProductsPerCategory = 50;
constexpr int kOptions = 3;
constexpr int kValues = 4;

// A one-entry translation list. The Chinese character puts multi-byte UTF-8 into the text, so
// parsing and writing are not measured on plain ASCII alone.
QJsonArray translation(const QString &name) {
    return QJsonArray{QJsonObject{{"description", QJsonValue::Null},
                                  {"name", name + QString::fromUtf8(" 中")},
                                  {"languageId", "zh"},
                                  {"languageCode", "ZH_CN"}}};
}

// Both numbers go into the id, which keeps it unique over the whole menu: c = 3 and p = 7 give
// p-3-7. The categoryId c3 has to match the uuid that generate() gives the category.
QJsonObject product(int c, int p) {
    const QString id = QStringLiteral("p-%1-%2").arg(c).arg(p);
    QJsonArray options;
    for (int o = 0; o < kOptions; ++o) {
        QJsonArray values;
        for (int v = 0; v < kValues; ++v) {
            values.append(QJsonObject{{"name", QStringLiteral("Value %1").arg(v)},
                                      {"abbreviation", QStringLiteral("V%1").arg(v)},
                                      {"price", 50 * v},
                                      {"sortOrder", v},
                                      {"value", QStringLiteral("v%1").arg(v)},
                                      {"translations", translation(QStringLiteral("Value"))}});
        }
        // Only option 0 gets a max of 1; options 1 and 2 get 0, so the text holds both cases.
        options.append(QJsonObject{{"name", QStringLiteral("Option %1").arg(o)},
                                   {"min", 0},
                                   {"max", o == 0 ? 1 : 0},
                                   {"code", QStringLiteral("o%1").arg(o)},
                                   {"optionValues", values},
                                   {"translations", translation(QStringLiteral("Option"))}});
    }
    // The order of the keys here does not reach the text, because QJsonObject keeps its keys
    // sorted. Prices run from 900 to 949 within each category.
    return QJsonObject{
        {"id", id},
        {"name", QStringLiteral("Product %1").arg(p)},
        {"imgUrl", QStringLiteral("https://img.example/%1.png").arg(id)},
        {"description", QStringLiteral("A generated product")},
        {"price", 900 + p},
        {"sortOrder", p},
        {"printZone", QJsonObject{{"uuid", "z1"}, {"name", "Kitchen"}}},
        {"config", QJsonObject{{"acceptDineIn", "AVAILABLE"},
                               {"acceptTakeaway", "AVAILABLE"},
                               {"dynamicPrice", false}}},
        {"options", options},
        {"translations", translation(QStringLiteral("Product"))},
        {"type", "OPTIONAL"},
        {"availableTimes",
         QJsonArray{
             QJsonObject{{"daysOfWeek", QJsonArray{1, 2, 3, 4, 5}}, {"start", "10:00"}, {"end", "21:30"}}}},
        {"status", "ACTIVE"},
        {"gstOption", "INCLUDE"},
        {"categoryId", QStringLiteral("c%1").arg(c)},
        {"productMenuTags", QJsonArray{"t1"}},
        {"menus", QJsonArray{"m1"}},
    };
}

// Nothing here is random, so each start of the program measures the same bytes and results can be
// compared between builds.
QByteArray generate() {
    QJsonArray categories;
    for (int c = 0; c < kCategories; ++c) {
        QJsonArray products;
        for (int p = 0; p < kProductsPerCategory; ++p)
            products.append(product(c, p));
        categories.append(QJsonObject{{"name", QStringLiteral("Category %1").arg(c)},
                                      {"uuid", QStringLiteral("c%1").arg(c)},
                                      {"store", "s1"},
                                      {"sortOrder", c},
                                      {"products", products}});
    }
    const QJsonObject menu{{"description", "Generated"},
                           {"name", "Main"},
                           {"uuid", "m1"},
                           {"store", "s1"},
                           {"type", "DINE_IN"},
                           {"menuCategories", categories},
                           {"translations", translation(QStringLiteral("Menu"))}};
    // Compact leaves out indentation, so the reported size and the parse times are about data and
    // not white space.
    return QJsonDocument(menu).toJson(QJsonDocument::Compact);
}

// Every record the reader builds: menu, categories, products with their configs, windows,
// options, values and translations.
qint64 countRecords(const Menu &m) {
    // The 1 is the menu itself; a menu without a translations list adds nothing.
    qint64 n = 1 + m.translations.value_or(QList<Translation>{}).size();
    for (const MenuCategory &c : m.menuCategories) {
        ++n;
        for (const Product &p : c.products.value_or(QList<Product>{})) {
            // The 2 stands for the product and its config. A generated product whose entries are
            // all kept counts 2 + 1 window + 1 translation + 1 print zone = 5, then 3 options at 2
            // each and 12 values at 2 each, 35 in all.
            n += 2 + p.availableTimes.size() + p.translations.size() + (p.printZone ? 1 : 0);
            for (const Option &o : p.options) {
                n += 1 + o.translations.size();
                for (const OptionValue &v : o.optionValues)
                    n += 1 + v.translations.size();
            }
        }
    }
    return n;
}

// Resident set size in KiB, from /proc/self/status; 0 where there is none.
qint64 rssKiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The line has the form "VmRSS:   12345 kB": mid(6) drops the label, trimmed() the padding,
    // and the first word left is 12345.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Takes a copy, so sorting leaves the caller's samples in run order. The vector must not be empty;
// for an even count this is the upper of the two middle values.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // Text that is not a number converts to 0 and is raised to 1, so the medians have at least one
    // sample.
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 9;
    const QByteArray text = generate();

    // Memory first, in a heap the timing runs have not touched yet: what one load leaves resident
    // with the menu kept, before and after the freed parse heap goes back.
    heaptrim::releaseFreed(); // what generating the text left behind is not the load's
    const qint64 rssBefore = rssKiB();
    qint64 rssParsed = 0, rssLoaded = 0, rssKept = 0;
    {
        // Declared outside the inner block so that the records outlive the parse tree, which goes
        // at that block's closing brace.
        Menu kept;
        {
            const JsonReader root = JsonReader::parse(text);
            rssParsed = rssKiB();
            kept = Menu::fromJson(root);
            rssLoaded = rssKiB();
        }
        // Read before the heap release: the allocator may still hold the tree's freed pages, and
        // the difference to rssKept shows how much.
        const qint64 rssFreed = rssKiB();
        heaptrim::releaseFreed();
        rssKept = rssKiB();
        // Assigning an empty menu drops the records here, while the figures can still be read and
        // printed in this scope.
        kept = Menu();
        heaptrim::releaseFreed();
        const qint64 rssGone = rssKiB();
        std::printf("RSS: +%.1f MiB with the parse tree alone\n", (rssParsed - rssBefore) / 1024.0);
        std::printf("RSS: +%.1f MiB with parse tree and records, +%.1f MiB after the tree is freed, "
                    "+%.1f MiB after the freed heap is returned (goal <= 30)\n",
                    (rssLoaded - rssBefore) / 1024.0, (rssFreed - rssBefore) / 1024.0,
                    (rssKept - rssBefore) / 1024.0);
        std::printf("RSS: +%.1f MiB once the menu goes too\n", (rssGone - rssBefore) / 1024.0);
    }

    std::vector<double> parseMs;
    std::vector<double> readMs;
    std::vector<double> writeMs;
    std::vector<double> qtWriteMs;
    std::vector<double> qtParseMs;
    std::vector<double> qtReadMs;
    qint64 products = 0;
    qint64 records = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        const JsonReader root = JsonReader::parse(text);
        parseMs.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        const Menu menu = Menu::fromJson(root);
        readMs.push_back(double(t.nsecsElapsed()) / 1e6);
        // The same text through Qt's JSON tree, the form the kiosk read menus from before.
        t.restart();
        const QJsonDocument doc = QJsonDocument::fromJson(text);
        qtParseMs.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        // Taking the object out of the document and wrapping it in a JsonReader counts as read
        // time on this path.
        const Menu viaQt = Menu::fromJson(JsonReader(doc.object()));
        qtReadMs.push_back(double(t.nsecsElapsed()) / 1e6);
        // A different category count would mean the two paths did different work, and their times
        // could not be compared.
        if (viaQt.menuCategories.size() != menu.menuCategories.size())
            return 1;
        t.restart();
        const QByteArray back = menu.toJson().toJson();
        writeMs.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        const QByteArray qtBack = doc.toJson(QJsonDocument::Compact);
        qtWriteMs.push_back(double(t.nsecsElapsed()) / 1e6);
        if (qtBack.isEmpty())
            return 1;
        products = 0;
        for (const MenuCategory &c : menu.menuCategories)
            products += c.products ? c.products->size() : 0;
        // Counted after the clocks have been read, so the walk over the records is in no sample.
        // Each run overwrites the figure with that of the same text.
        records = countRecords(menu);
        if (back.isEmpty())
            return 1;
    }

    const double parse = median(parseMs);
    const double read = median(readMs);
    // The sum of two medians, which may come from different runs, not the median of the per-run
    // sums.
    const double total = parse + read;
    std::printf("catalogue: %lld products, %lld records, %.1f KiB of JSON, median of %d runs\n",
                static_cast<long long>(products), static_cast<long long>(records), text.size() / 1024.0,
                runs);
    std::printf("parse JSON text:       %8.2f ms\n", parse);
    std::printf("read into records:     %8.2f ms\n", read);
    // Milliseconds become seconds for the rates: 2,000 products in 50 ms are 40,000 products/s.
    std::printf("parse + read:          %8.2f ms  (goal <= 80; %.0f products/s, %.0f records/s)\n", total,
                products / (total / 1000.0), records / (total / 1000.0));
    std::printf("through Qt's JSON tree: parse %.2f ms + read %.2f ms = %.2f ms\n", median(qtParseMs),
                median(qtReadMs), median(qtParseMs) + median(qtReadMs));
    std::printf("write back (ordered):  %8.2f ms  (QJsonDocument writing the parsed text: %.2f ms)\n",
                median(writeMs), median(qtWriteMs));
    return 0;
}
