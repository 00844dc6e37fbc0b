// Times the database's hot paths against plain SQLite: committing one order with five lines and
// its sync job, the order history's query for one day, and that day from the database read to the
// history page's list model. Prints medians and ratios.
#include "db/AppDatabase.h"
#include "models/Product.h"
#include "routes/history/HistoryState.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Both writers use these two constants, so the rows on either side hold the same store and detail
// bytes.
const QString kStore = u"5f0e8a11-0000-4000-8000-0000000000aa"_s;
const QString kTakeAway = u"{\"customerLastName\":\"Li\",\"customerName\":\"Bo\",\"phone\":\"0400000000\","
                          "\"pickUpTime\":null,\"deliveryProvider\":null}"_s;

// The number is padded to the twelve digits of a UUID's last group: n = 3 gives an id ending in
// 000000009003 and a price of 503. lineValues builds its productId with the same pattern, so
// column and JSON name the same product.
QString productJson(int n) {
    Product p;
    p.id = u"00000000-0000-4000-8000-%1"_s.arg(9000 + n, 12, 10, QChar(u'0'));
    p.name = u"Product %1"_s.arg(n);
    p.price = 500 + n;
    return QString::fromUtf8(p.toJson().toJson());
}

// The number 42, the amounts 2750 and 250 and the note are repeated as literals in RawWriter's
// order statement. Change them in both places, or the two sides no longer write the same row.
OrdersCompanion orderValues(const QString &uuid, const QDateTime &at) {
    return OrdersCompanion::insert(uuid, 42, OrderType::TAKEAWAY, at, 2750, 2750, PaymentStatus::UNPAID, 250,
                                   OrderStatus::PENDING, kStore, u"no onion"_s, {}, {}, kTakeAway);
}

// Five lines that belong to orderId. Each call makes new line ids, so lines built for different
// orders can be inserted into one table without clashing.
QList<OrderItemsCompanion> lineValues(const QString &orderId) {
    QList<OrderItemsCompanion> lines;
    for (int n = 0; n < 5; ++n) {
        OrderItemsCompanion c;
        c.uuid = newId();
        c.orderId = orderId;
        c.productId = u"00000000-0000-4000-8000-%1"_s.arg(9000 + n, 12, 10, QChar(u'0'));
        c.quantity = qint64(1);
        c.unitPrice = qint64(500 + n);
        c.product = productJson(n);
        c.options = u"[]"_s;
        // An explicit null, matching the NULL in the raw line statement.
        c.printZone = Value<QString>::null();
        c.discount = qint64(0);
        c.amountPaidInSplitPayment = qint64(0);
        c.quantityPaidInSplitPayment = qint64(0);
        c.sameItem = newId();
        lines << c;
    }
    return lines;
}

// With the 300 commit rounds this picks index 150, the upper of the two middle samples; with 21
// rounds it is the true middle, index 10.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// SQLITE_DONE and SQLITE_ROW are the successful results of a step, SQLITE_OK that of the other
// calls. Anything else ends the process, so callers go on without handling errors.
void check(int rc, sqlite3 *db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

// The same rows as insertOrder writes, by hand: prepared once, one transaction per order.
class RawWriter {
public:
    // Opening comes first because the statements are compiled against the open file's schema; a
    // missing table makes prepare fail and ends the program.
    explicit RawWriter(const QString &path) {
        check(sqlite3_open(path.toUtf8().constData(), &m_db), m_db);
        // The tables come from a kiosk database created at this path beforehand.
        prepare(&m_order,
                "INSERT INTO orders (uuid, order_number, type, created_at, amount, refundable_amount, "
                "subtotal, payment_status, gst_amount, status, store_id, take_away_detail, client_note) "
                "VALUES (?, 42, 1, ?, 2750, 0, 2750, 0, 250, 0, ?, ?, 'no onion')");
        // Six values are bound, in the order line uuid, order id, product id, unit price, product
        // JSON, same_item; write() relies on these positions. The rest are literals equal to what
        // lineValues sets.
        prepare(
            &m_line,
            "INSERT INTO order_items (uuid, order_id, product_id, quantity, unit_price, product, "
            "options, print_zone, discount, amount_paid_in_split_payment, quantity_paid_in_split_payment, "
            "same_item) VALUES (?, ?, ?, 1, ?, ?, '[]', NULL, 0, 0, 0, ?)");
        prepare(&m_job, "INSERT INTO sync_jobs (uuid, type, action, status, payload, created_at) "
                        "VALUES (?, 0, 0, 0, ?, ?)");
    }
    // The statements go before the connection, because sqlite3_close refuses to close while
    // prepared statements are still open.
    ~RawWriter() {
        sqlite3_finalize(m_order);
        sqlite3_finalize(m_line);
        sqlite3_finalize(m_job);
        sqlite3_close(m_db);
    }

    // Seven inserts, one order, five lines and one job for the benchmark's input, share one
    // transaction. Without the explicit BEGIN each insert would commit on its own and pay for its
    // own flush to disk. The time is in seconds since the epoch.
    void write(const QString &orderId, qint64 at, const QList<OrderItemsCompanion> &lines,
               const QByteArray &payload) {
        check(sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr), m_db);
        const QByteArray id = orderId.toUtf8(), store = kStore.toUtf8(), ta = kTakeAway.toUtf8();
        // Bind positions start at 1. SQLITE_TRANSIENT makes SQLite copy the bytes; bindings
        // survive a reset, so the statement would otherwise keep pointers into buffers that are
        // gone when this method returns.
        sqlite3_bind_text(m_order, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(m_order, 2, at);
        sqlite3_bind_text(m_order, 3, store.constData(), int(store.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(m_order, 4, ta.constData(), int(ta.size()), SQLITE_TRANSIENT);
        step(m_order);
        for (const OrderItemsCompanion &l : lines) {
            // Each value is dereferenced without a test, so the lines must have these fields set,
            // as lineValues does.
            const QByteArray uuid = l.uuid.value()->toUtf8(), pid = l.productId.value()->toUtf8(),
                             product = l.product.value()->toUtf8(), same = l.sameItem.value()->toUtf8();
            sqlite3_bind_text(m_line, 1, uuid.constData(), int(uuid.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(m_line, 2, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(m_line, 3, pid.constData(), int(pid.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(m_line, 4, *l.unitPrice.value());
            sqlite3_bind_text(m_line, 5, product.constData(), int(product.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(m_line, 6, same.constData(), int(same.size()), SQLITE_TRANSIENT);
            step(m_line);
        }
        const QByteArray job = newId().toUtf8();
        sqlite3_bind_text(m_job, 1, job.constData(), int(job.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(m_job, 2, payload.constData(), int(payload.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(m_job, 3, at);
        step(m_job);
        check(sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr), m_db);
    }

    // Many orders in one transaction: fills the history table quickly.
    void fill(int count, const QDateTime &first, int perDay) {
        check(sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr), m_db);
        const QByteArray store = kStore.toUtf8(), ta = kTakeAway.toUtf8();
        // With perDay = 500 the orders are 100 seconds apart: i = 1250 falls on day 2 at position
        // 250, 25,000 seconds after 07:00, which is 13:56:40. Only order rows are written, no
        // lines or jobs.
        for (int i = 0; i < count; ++i) {
            const QByteArray id = newId().toUtf8();
            // Spread over 07:00 to about 21:00 of each day.
            const qint64 at =
                first.addDays(i / perDay).addSecs(qint64(i % perDay) * 50000 / perDay).toSecsSinceEpoch();
            sqlite3_bind_text(m_order, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(m_order, 2, at);
            sqlite3_bind_text(m_order, 3, store.constData(), int(store.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(m_order, 4, ta.constData(), int(ta.size()), SQLITE_TRANSIENT);
            step(m_order);
        }
        check(sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr), m_db);
    }

private:
    // The length -1 lets SQLite read the statement up to its terminating zero.
    void prepare(sqlite3_stmt **st, const char *sql) {
        check(sqlite3_prepare_v2(m_db, sql, -1, st, nullptr), m_db);
    }
    // The result is checked before the reset, while the error message still belongs to this step.
    // The reset is needed before the statement can be bound and run again.
    void step(sqlite3_stmt *st) {
        check(sqlite3_step(st), m_db);
        sqlite3_reset(st);
    }
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_order = nullptr;
    sqlite3_stmt *m_line = nullptr;
    sqlite3_stmt *m_job = nullptr;
};

// Both databases lie in the same directory, so both sides commit to the same disk.
void benchCommit(const QString &dir, int rounds) {
    const QString oursPath = dir + u"/ours.sqlite"_s, rawPath = dir + u"/raw.sqlite"_s;
    AppDatabase ours(oursPath);
    {
        // This object lives only for the block, so it is gone before RawWriter opens the file and
        // prepares its statements.
        AppDatabase schemaOnly(rawPath);
        (void)schemaOnly.getPendingSyncJobs();
    }
    RawWriter raw(rawPath);
    const QDateTime at = QDateTime::currentDateTime();
    // The payload the kiosk queues, so both sides write the same bytes.
    QByteArray payload;
    {
        const QString id = newId();
        // This order is committed before the timed rounds. Its sync job must be in the pending
        // list, since constFirst needs a non-empty one.
        ours.insertOrder(orderValues(id, at), lineValues(id), true);
        payload = ours.getPendingSyncJobs().constFirst().payload.toUtf8();
    }

    std::vector<double> oursMs, rawMs;
    QElapsedTimer t;
    for (int i = 0; i < rounds; ++i) {
        // Values are built outside the timed part: the caller has them ready.
        const QString a = newId(), b = newId();
        const OrdersCompanion order = orderValues(a, at);
        const QList<OrderItemsCompanion> lines = lineValues(a), rawLines = lineValues(b);
        // Alternate which side goes first so neither profits from the other's flush.
        const auto runOurs = [&] {
            t.start();
            ours.insertOrder(order, lines, true);
            oursMs.push_back(double(t.nsecsElapsed()) / 1e6);
        };
        const auto runRaw = [&] {
            t.start();
            raw.write(b, at.toSecsSinceEpoch(), rawLines, payload);
            rawMs.push_back(double(t.nsecsElapsed()) / 1e6);
        };
        // Even rounds start with AppDatabase and odd ones with the raw writer, so 300 rounds give
        // each side the first place 150 times.
        if (i % 2 == 0) {
            runOurs();
            runRaw();
        } else {
            runRaw();
            runOurs();
        }
    }
    // The ratio is taken between the two medians: 0.6 ms against 0.4 ms prints 1.50.
    const double o = median(oursMs), r = median(rawMs);
    std::printf("commit of one order, 5 lines and its sync job (median of %d):\n", rounds);
    std::printf("  AppDatabase::insertOrder  %8.3f ms\n  raw SQLite C calls       %8.3f ms\n  ratio %.2f "
                "(goal <= 1.5)\n",
                o, r, o / r);
}

// Fills total orders over total / perDay days and times the query for the first day. The file name
// carries perDay, so a second call with another density does not add to the first one's rows.
void benchHistory(const QString &dir, int total, int perDay, int rounds) {
    const QString path = dir + u"/history-%1.sqlite"_s.arg(perDay);
    AppDatabase db(path);
    (void)db.getPendingSyncJobs();
    // 10,000 orders at 500 a day start 20 days ago and end yesterday; at 10,000 a day they all
    // fall on yesterday.
    const QDate firstDay = QDate::currentDate().addDays(-(total / perDay));
    {
        // The block closes the second connection before the timing starts; by then fill() has
        // committed its rows, which db can read.
        RawWriter raw(path);
        raw.fill(total, QDateTime(firstDay, QTime(7, 0)), perDay);
    }
    // The whole calendar day, to its last millisecond. The filled orders lie between 07:00 and
    // about 21:00, well inside it.
    const QDateTime start(firstDay, QTime(0, 0)), end(firstDay, QTime(23, 59, 59, 999));
    std::vector<double> ms;
    qsizetype found = 0;
    QElapsedTimer t;
    for (int i = 0; i < rounds; ++i) {
        t.start();
        found = db.getOrders(start, end, {}).size();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("day's history over %d orders (%lld on the day, median of %d): %8.3f ms (goal <= 20)\n",
                total, qlonglong(found), rounds, median(ms));
}

// The history page's whole load of a busy day: the query, the filters and the tiles of its model.
void benchHistoryModel(const QString &dir, int total, int perDay, int rounds) {
    // The prefix keeps this file apart from the one benchHistory makes for the same perDay.
    const QString path = dir + u"/history-model-%1.sqlite"_s.arg(perDay);
    AppDatabase db(path);
    (void)db.getPendingSyncJobs();
    const QDate firstDay = QDate::currentDate().addDays(-(total / perDay));
    {
        RawWriter raw(path);
        raw.fill(total, QDateTime(firstDay, QTime(7, 0)), perDay);
    }
    HistoryPeers peers;
    // A plain pointer: db is declared before history and so is destroyed after it.
    peers.database = &db;
    // The clock stands still at noon of the first filled day. The real date would not do, because
    // the last filled day is yesterday.
    peers.clock = [firstDay] {
        return QDateTime(firstDay, QTime(12, 0));
    };
    HistoryState history(peers);
    std::vector<double> ms;
    QElapsedTimer t;
    for (int i = 0; i < rounds; ++i) {
        t.start();
        history.refresh();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("day's history into the page's list model (%d rows, median of %d): %8.3f ms (goal <= 30)\n",
                history.orders()->rowCount(), rounds, median(ms));
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // The directory is removed when main returns, after the benchmarks below have closed their
    // databases.
    QTemporaryDir tmp(QDir::currentPath() + u"/bench-db-XXXXXX"_s); // on disk, so commits pay for durability
    if (!tmp.isValid())
        return 1;
    benchCommit(tmp.path(), 300);
    // The same table size twice: first 500 of 10,000 orders match the day, then all of them, which
    // separates the cost of finding rows from that of reading them.
    benchHistory(tmp.path(), 10000, 500, 21);
    benchHistory(tmp.path(), 10000, 10000, 21);
    benchHistoryModel(tmp.path(), 10000, 500, 21);
    return 0;
}
