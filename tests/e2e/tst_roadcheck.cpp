// The end-of-road check itself: a road broken on purpose fails with a message that names what differs.
#include "RoadCheck.h"

#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using e2e::RoadCheck;
using e2e::RoadEvidence;

// Registers the type with Qt's meta-type system, through which addColumn and QFETCH store and
// return a row's evidence.
Q_DECLARE_METATYPE(RoadEvidence)

namespace {

// Shared by the backend order and the database row, so both sides describe the same order; it also
// appears in an expected message below.
const QString kOrder = u"4d5e6f70-8192-4a3b-9c4d-5e6f708192a3"_s;

// An order of $18.40 paid by a wallet while the backend was down, as a good road leaves it.
RoadEvidence goodRoad() {
    RoadEvidence e;
    e.backendOrders = {
        QJsonObject{{u"uuid"_s, kOrder}, {u"amount"_s, 1840}, {u"paymentStatus"_s, u"PAID"_s}}};
    // Both requests start with /store/s1/offline/ and one of them goes on with order, which gives
    // the counts of 2 and 1 that goodCheck() expects.
    e.backendRequests = {u"POST /store/s1/offline/order {\"uuid\":\"o1\"}"_s,
                         u"POST /store/s1/offline/transaction {\"uuid\":\"t1\"}"_s};
    e.orderRows = {{{u"uuid"_s, kOrder}, {u"amount"_s, u"1840"_s}, {u"paymentStatus"_s, u"PAID"_s}}};
    e.syncJobRows = {{{u"type"_s, u"ORDER"_s}, {u"action"_s, u"CREATE"_s}},
                     {{u"type"_s, u"TRANSACTION"_s}, {u"action"_s, u"CREATE"_s}}};
    // 18.40 stands here twice, but the dollar sign is on the total line alone. The wrong total row
    // relies on that to change the total and leave the item price.
    e.receipts = {u"LITTLE LANTERN\nWonton Noodle Soup   18.40\nTotal           $18.40\nThank you\n"_s};
    e.kitchenTickets = {u"KITCHEN\n1 x Wonton Noodle Soup\n"_s};
    return e;
}

// The expectations that goodRoad() meets in full. The two request patterns overlap on purpose: an
// order request counts towards both.
RoadCheck goodCheck() {
    RoadCheck check;
    check.orders(1)
        .totalCents(1840)
        .paid(true)
        .receipts(1)
        .kitchenTickets(1)
        .syncJobs({u"ORDER/CREATE"_s, u"TRANSACTION/CREATE"_s})
        .requests(u"POST /store/s1/offline/order"_s, 1)
        .requests(u"POST /store/s1/offline/"_s, 2);
    return check;
}

} // namespace

// Two table-driven tests: one runs the whole check over evidence with known faults, the other
// tries the reading of a receipt's total by itself.
class TestRoadCheck : public QObject {
    Q_OBJECT
private slots:
    void namesWhatDiffers_data();
    void namesWhatDiffers();
    void receiptTotalLine_data();
    void receiptTotalLine();
};

// Each broken row starts from a fresh goodRoad(), so the listed differences come from the change
// made in that row and nothing else. The first row, left unchanged, must give an empty list.
void TestRoadCheck::namesWhatDiffers_data() {
    QTest::addColumn<RoadEvidence>("evidence");
    QTest::addColumn<QStringList>("differences");

    QTest::newRow("as it should be") << goodRoad() << QStringList{};

    RoadEvidence wrongTotal = goodRoad();
    wrongTotal.receipts[0].replace(u"$18.40"_s, u"$17.40"_s);
    QTest::newRow("wrong total at the printer")
        << wrongTotal << QStringList{u"total on the printed receipt: expected 18.40, got 17.40"_s};

    RoadEvidence missingJob = goodRoad();
    missingJob.syncJobRows.removeLast();
    QTest::newRow("missing sync job") << missingJob
                                      << QStringList{u"sync jobs: expected ORDER/CREATE, TRANSACTION/CREATE, "
                                                     u"got ORDER/CREATE"_s};

    RoadEvidence sentTwice = goodRoad();
    // Repeating the order request raises both counts, from 1 to 2 and from 2 to 3, so one fault is
    // reported by two messages.
    sentTwice.backendRequests << sentTwice.backendRequests.first();
    QTest::newRow("sync job sent twice")
        << sentTwice
        << QStringList{u"requests \"POST /store/s1/offline/order\": expected 1, got 2"_s,
                       u"requests \"POST /store/s1/offline/\": expected 2, got 3"_s};

    RoadEvidence twiceInDb = goodRoad();
    // The repeated row has the same uuid, so it shows up in the count of all orders and again in
    // the lookup by order id.
    twiceInDb.orderRows << twiceInDb.orderRows.first();
    QTest::newRow("order twice in the database")
        << twiceInDb
        << QStringList{u"orders in the database: expected 1, got 2"_s,
                       u"database rows of order "_s + kOrder + u": expected 1, got more"_s};

    RoadEvidence unpaid = goodRoad();
    // Two faults at once show that the check carries on after the first difference. The database
    // row still says PAID, so the payment message is about the backend alone.
    unpaid.backendOrders = {
        QJsonObject{{u"uuid"_s, kOrder}, {u"amount"_s, 1840}, {u"paymentStatus"_s, u"UNPAID"_s}}};
    unpaid.kitchenTickets.clear();
    QTest::newRow("unpaid, no kitchen ticket")
        << unpaid
        << QStringList{u"backend payment status: expected PAID, got UNPAID"_s,
                       u"kitchen tickets: expected 1, got 0"_s};
}

void TestRoadCheck::namesWhatDiffers() {
    QFETCH(RoadEvidence, evidence);
    QFETCH(QStringList, differences);
    // The lists are compared whole, so the wording, the number and the order of the messages all
    // matter. A new message in the check means new expected text in these rows.
    QCOMPARE(goodCheck().differences(evidence), differences);
}

// The total comes back without its dollar sign and with two decimals: $18.4 gives 18.40 and $18
// gives 18.00. Upper or lower case makes no difference, as TOTAL and Total both match.
void TestRoadCheck::receiptTotalLine_data() {
    QTest::addColumn<QString>("receipt");
    QTest::addColumn<QString>("total");
    QTest::newRow("dollar sign") << u"Subtotal  16.00\nTOTAL   $18.40\n"_s << u"18.40"_s;
    // Subtotal contains the word total but must not count as the total line; with no other
    // candidate the result is an empty string.
    QTest::newRow("subtotal is not the total") << u"Subtotal  16.00\n"_s << QString();
    QTest::newRow("first total line") << u"Total 9.90\nTotal paid 9.90\n"_s << u"9.90"_s;
    QTest::newRow("shortest money form") << u"Total: $18.4\n"_s << u"18.40"_s;
    QTest::newRow("whole dollars") << u"Total: $18\n"_s << u"18.00"_s;
}

void TestRoadCheck::receiptTotalLine() {
    QFETCH(QString, receipt);
    QFETCH(QString, total);
    QCOMPARE(RoadCheck::receiptTotal(receipt), total);
}

QTEST_GUILESS_MAIN(TestRoadCheck)
#include "tst_roadcheck.moc"
