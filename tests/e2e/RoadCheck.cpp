/*
 * Holds the facts a test expects at the end of a road and compares them with the evidence gathered
 * there. Setters store one expectation and return the object, so a check reads as one chain;
 * differences() then walks the expectations in a fixed order and skips those that were not set. A
 * mismatch adds a line of text instead of stopping, so one run reports them together, and an empty
 * list means that what was asked for holds. Money is held in cents and becomes text only for
 * messages and for the receipt comparison.
 */
#include "RoadCheck.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace e2e {

namespace {

// The remainder is padded to two digits: 1590 gives "15.90" and 1805 gives "18.05". The amount
// must be zero or more, as a negative remainder would print its own sign after the point.
QString dollars(qint64 cents) {
    return u"%1.%2"_s.arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

QString listText(const QStringList &items) {
    return items.isEmpty() ? u"none"_s : items.join(u", "_s);
}

} // namespace

// Zero is an expectation too: orders(0) demands that there are none, while leaving the call out
// checks nothing.
RoadCheck &RoadCheck::orders(int count) {
    m_orders = count;
    return *this;
}

RoadCheck &RoadCheck::totalCents(qint64 cents) {
    m_total = cents;
    return *this;
}

RoadCheck &RoadCheck::paid(bool paid) {
    m_paid = paid;
    return *this;
}

RoadCheck &RoadCheck::receipts(int count) {
    m_receipts = count;
    return *this;
}

RoadCheck &RoadCheck::kitchenTickets(int count) {
    m_kitchenTickets = count;
    return *this;
}

RoadCheck &RoadCheck::syncJobs(QStringList jobs) {
    m_syncJobs = std::move(jobs);
    return *this;
}

// Adds to a list where the other setters overwrite, so one check can count several paths.
RoadCheck &RoadCheck::requests(const QString &methodAndPath, int count) {
    m_requests.append({methodAndPath, count});
    return *this;
}

RoadCheck &RoadCheck::stationMessages(int atLeast) {
    m_stationMessages = atLeast;
    return *this;
}

QString RoadCheck::receiptTotal(const QString &receipt) {
    // "Total: $18.4", "TOTAL   18.40": the amount at the end of the first line that starts so.
    static const QRegularExpression amount(u"(\\d+)(?:\\.(\\d{1,2}))?\\s*$"_s);
    for (const QString &line : receipt.split(u'\n')) {
        const QString trimmed = line.trimmed();
        // "Subtotal" does not start with "total", so such a line is passed over.
        if (!trimmed.startsWith(u"total"_s, Qt::CaseInsensitive))
            continue;
        const QRegularExpressionMatch m = amount.match(trimmed);
        // A missing or short fraction is filled with zeros: "Total: $18.4" gives "18.40" and
        // "TOTAL 18" gives "18.00". A total line that does not end in a number is skipped and the
        // search goes on.
        if (m.hasMatch())
            return m.captured(1) + u'.' + m.captured(2).leftJustified(2, u'0');
    }
    return {};
}

QStringList RoadCheck::differences(const RoadEvidence &e) const {
    QStringList out;
    const auto differ = [&out](const QString &what, const QString &expected, const QString &got) {
        out << u"%1: expected %2, got %3"_s.arg(what, expected, got);
    };
    if (m_orders) {
        if (e.backendOrders.size() != *m_orders)
            differ(u"orders at the backend"_s, QString::number(*m_orders),
                   QString::number(e.backendOrders.size()));
        if (e.orderRows.size() != *m_orders)
            differ(u"orders in the database"_s, QString::number(*m_orders),
                   QString::number(e.orderRows.size()));
        // Equal counts could hide one order stored twice and another missing, so the uuids are
        // checked as well: first for repeats, then for backend orders without a row.
        QSet<QString> seen;
        for (const auto &row : e.orderRows) {
            if (seen.contains(row.value(u"uuid"_s)))
                differ(u"database rows of order "_s + row.value(u"uuid"_s), u"1"_s, u"more"_s);
            seen.insert(row.value(u"uuid"_s));
        }
        for (const QJsonValue &order : e.backendOrders) {
            if (!seen.contains(order[u"uuid"].toString()))
                differ(u"database row of backend order "_s + order[u"uuid"].toString(), u"1"_s, u"none"_s);
        }
    }
    // The one total is expected of every order and receipt, so it suits roads whose orders cost
    // the same. Empty lists pass here; orders() and receipts() are what demand that something
    // exists.
    if (m_total) {
        for (const QJsonValue &order : e.backendOrders) {
            if (order[u"amount"].toInteger() != *m_total)
                differ(u"backend order total (cents)"_s, QString::number(*m_total),
                       QString::number(order[u"amount"].toInteger()));
        }
        for (const auto &row : e.orderRows) {
            if (row.value(u"amount"_s) != QString::number(*m_total))
                differ(u"database order total (cents)"_s, QString::number(*m_total), row.value(u"amount"_s));
        }
        for (const QString &receipt : e.receipts) {
            const QString printed = receiptTotal(receipt);
            if (printed != dollars(*m_total))
                differ(u"total on the printed receipt"_s, dollars(*m_total),
                       printed.isEmpty() ? u"no total line"_s : printed);
        }
    }
    if (m_paid) {
        const QString want = *m_paid ? u"PAID"_s : u"UNPAID"_s;
        for (const QJsonValue &order : e.backendOrders) {
            if (order[u"paymentStatus"].toString() != want)
                differ(u"backend payment status"_s, want, order[u"paymentStatus"].toString());
        }
    }
    if (m_receipts && e.receipts.size() != *m_receipts)
        differ(u"printed receipts"_s, QString::number(*m_receipts), QString::number(e.receipts.size()));
    if (m_kitchenTickets && e.kitchenTickets.size() != *m_kitchenTickets)
        differ(u"kitchen tickets"_s, QString::number(*m_kitchenTickets),
               QString::number(e.kitchenTickets.size()));
    // The whole list is compared, so a missing, extra or reordered job is a difference. An empty
    // list that was set demands an empty queue.
    if (m_syncJobs) {
        QStringList jobs;
        for (const auto &row : e.syncJobRows)
            jobs << row.value(u"type"_s) + u'/' + row.value(u"action"_s);
        if (jobs != *m_syncJobs)
            differ(u"sync jobs"_s, listText(*m_syncJobs), listText(jobs));
    }
    for (const auto &[wanted, count] : m_requests) {
        const qsizetype n = std::count_if(
            e.backendRequests.cbegin(), e.backendRequests.cend(), [&wanted](const QString &line) {
                // The added space ends the path: "GET /a" counts "GET /a ..." but not "GET /ab
                // ...".
                return wanted.endsWith(u'/') ? line.startsWith(wanted) : line.startsWith(wanted + u' ');
            });
        if (n != count)
            differ(u"requests \""_s + wanted + u'"', QString::number(count), QString::number(n));
    }
    if (m_stationMessages && e.stationMessages.size() < *m_stationMessages)
        differ(u"station messages"_s, u"at least "_s + QString::number(*m_stationMessages),
               QString::number(e.stationMessages.size()));
    return out;
}

} // namespace e2e
