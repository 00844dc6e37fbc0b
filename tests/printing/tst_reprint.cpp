/*
 * Runs order reprints end to end: ReprintJob takes an OrderPrinter from a factory and prints
 * through the real PrinterManager to two fake printers on loopback, whose recorded connections are
 * then decoded or counted. Rig builds that chain and routes by print type, so receipts and kitchen
 * tickets reach one fake and labels the other. FailingAt wraps the real OrderPrinter and throws at
 * a chosen step, which shows where a run stops. The fakes record traffic on their own time, so
 * slip connections are waited for before they are counted.
 */
#include "EscPosDecoder.h"
#include "FakeNetworkPrinter.h"
#include "PrintFixtures.h"
#include "PrintTestSupport.h"
#include "components/history/OrderCardState.h"
#include "printing/Print.h"
#include "service/printer/PrinterManager.h"
#include "states/OrderPrinter.h"
#include "states/PrinterState.h"
#include "utils/Preferences.h"

#include <QtTest>

#include <map>
#include <memory>
#include <stdexcept>

using namespace printfixtures;
using printtest::run;
using namespace Qt::StringLiterals;

namespace {

const QString kSlips = u"10.0.0.1"_s;  // terminal receipts, customer receipts, kitchen tickets
const QString kLabels = u"10.0.0.2"_s; // labels

// Two printers on 127.0.0.1 fakes, reached through the real transport and document printer.
struct Rig {
    // The mode applies to the slip printer only; the label printer accepts in each test, so labels
    // can show whether a run went on past a slip failure.
    explicit Rig(FakeNetworkPrinter::Mode slipMode = FakeNetworkPrinter::Mode::Accept) {
        fakes[kSlips] = std::make_unique<FakeNetworkPrinter>(slipMode);
        fakes[kLabels] = std::make_unique<FakeNetworkPrinter>();
        // Maps a configured address to the port of its fake. The lookup goes through this on each
        // call, so a Rig must not be moved after construction, and an address without a fake makes
        // at() throw.
        auto resolve = [this](const TcpPrinterInput &input) {
            return PrinterEndpoint{u"127.0.0.1"_s, fakes.at(input.ipAddress)->port()};
        };
        manager = std::make_unique<PrinterManager>(std::make_unique<TcpPrinterConnector>(resolve));
        state = std::make_unique<PrinterState>(prefs, manager.get());
        state->addPrinter(networkPrinter(kSlips, {PrintType::EFTPOS, PrintType::INVOICE, PrintType::ORDER}));
        CustomerPrinter labels = networkPrinter(kLabels, {PrintType::LABEL});
        labels.printNoZoneItems = true;
        state->addPrinter(labels);
        factory = makePrintFactory(ui, *state, [] { return std::optional<StoreDetail>(store()); });
    }
    FakeNetworkPrinter &slips() { return *fakes.at(kSlips); }
    FakeNetworkPrinter &labels() { return *fakes.at(kLabels); }

    // Members are destroyed in reverse order: the factory goes before the ui and state it was made
    // from, the state before its manager and preferences, and the fakes last.
    std::map<QString, std::unique_ptr<FakeNetworkPrinter>> fakes;
    Preferences prefs;
    std::unique_ptr<PrinterManager> manager;
    std::unique_ptr<PrinterState> state;
    printtest::RecordingUi ui;
    OrderPrinterFactory factory;
};

// An empty optional means the payment has no terminal receipt. The status is free, so this also
// builds failed payments.
Transaction paid(TransactionStatus status, std::optional<QString> receipt) {
    Transaction t = transaction(PaymentMethod::ASSEMBLYPAYMENT, status);
    t.eftposReceipt = std::move(receipt);
    return t;
}

// The quotes are part of the search text, so a whole text item must match: "SLIP" is not found in
// "SECOND SLIP". The connection index counts from 0 and must exist, so wait for the connections
// first.
bool printed(const FakeNetworkPrinter &printer, int connection, const QString &text) {
    return EscPosDecoder::decode(printer.connections().at(connection).bytes)
        .contains(u"TEXT \"%1\""_s.arg(text));
}

// Lets documents through to the real printer until the step numbered `failAt`, which throws.
class FailingAt : public OrderPrinter {
public:
    // The step counter belongs to the test, which can still read it after the wrapper is gone.
    FailingAt(std::unique_ptr<OrderPrinter> inner, int failAt, int &step)
        : m_inner(std::move(inner))
        , m_failAt(failAt)
        , m_step(step) {}
    // None of these overrides is a coroutine, so check() throws at the call itself, before a task
    // exists and before the inner printer is asked for anything.
    QCoro::Task<> printPaymentReceipt(QString receipt) override {
        check();
        return m_inner->printPaymentReceipt(std::move(receipt));
    }
    QCoro::Task<> printOrder(Order order) override {
        check();
        return m_inner->printOrder(std::move(order));
    }
    QCoro::Task<> printKitchenOrder(Order order) override {
        check();
        return m_inner->printKitchenOrder(std::move(order));
    }
    QCoro::Task<> printOrderLabel(Order order) override {
        check();
        return m_inner->printOrderLabel(std::move(order));
    }

private:
    void check() {
        // The failing step is counted too: with failAt 2, steps 0 and 1 pass, step 2 throws and
        // the counter ends at 3.
        if (m_step++ == m_failAt)
            throw std::runtime_error("printer went away");
    }
    std::unique_ptr<OrderPrinter> m_inner;
    int m_failAt;
    int &m_step;
};

} // namespace

class TestReprint : public QObject {
    Q_OBJECT
private slots:
    void reprintsEveryDocumentInTurn_data();
    void reprintsEveryDocumentInTurn();
    void stopsAtTheFirstError_data();
    void stopsAtTheFirstError();
    void refusingPrinterDoesNotEndTheReprint();
    void oneReprintAtATime();
    void cardReprintsItsOrder();
};

// The expected slip comes from the latest succeeded payment that has a receipt. A later success
// without one falls back to the earlier slip, and a failed payment's receipt is not reprinted.
void TestReprint::reprintsEveryDocumentInTurn_data() {
    QTest::addColumn<QList<Transaction>>("transactions");
    QTest::addColumn<QString>("slip"); // the terminal receipt printed first; "" for none

    const auto ok = TransactionStatus::SUCCEEDED;
    QTest::newRow("later of two successful payments")
        << QList<Transaction>{paid(ok, u"FIRST SLIP"_s), paid(ok, u"SECOND SLIP"_s)} << u"SECOND SLIP"_s;
    QTest::newRow("a later success without a receipt")
        << QList<Transaction>{paid(ok, u"FIRST SLIP"_s), paid(ok, {})} << u"FIRST SLIP"_s;
    QTest::newRow("failed payment's receipt")
        << QList<Transaction>{paid(TransactionStatus::FAILED, u"DECLINED SLIP"_s)} << QString();
    QTest::newRow("unpaid order") << QList<Transaction>{} << QString();
}

void TestReprint::reprintsEveryDocumentInTurn() {
    QFETCH(QList<Transaction>, transactions);
    QFETCH(QString, slip);
    Rig rig;
    ReprintJob job(rig.factory, &rig.ui);
    QVERIFY(run(job.run(takeAway(), transactions)));
    QCOMPARE(rig.ui.toasts, QStringList());

    // The customer receipt and kitchen ticket make two documents, and a terminal slip in front
    // makes three. The customer receipt is therefore connection 0 without a slip and 1 with one.
    const int documents = slip.isEmpty() ? 2 : 3;
    QVERIFY(rig.slips().waitForClosed(documents));
    QCOMPARE(rig.slips().connections().size(), documents);
    if (!slip.isEmpty())
        QVERIFY(printed(rig.slips(), 0, slip));
    // Then the customer receipt (headed by the store) and the kitchen ticket, each on its own connection.
    QVERIFY(printed(rig.slips(), documents - 2, u"ABN: 12 345 678 901"_s));
    // The store's ABN tells the two apart: the kitchen ticket must not carry it.
    QVERIFY(!printed(rig.slips(), documents - 1, u"ABN: 12 345 678 901"_s));
    QVERIFY(rig.labels().waitForClosed(1));
    QCOMPARE(rig.labels().connections().size(), 1);
    QVERIFY(rig.labels().allBytes().contains("PRINT 1"));
    QVERIFY(!job.running());
}

// Steps are 0 terminal receipt, 1 customer receipt, 2 kitchen tickets, 3 labels. A failure at step
// 2 leaves two slips already printed, and 4 lies past the last step, so all documents print.
void TestReprint::stopsAtTheFirstError_data() {
    QTest::addColumn<int>("failAt");
    QTest::addColumn<int>("slipConnections");
    QTest::addColumn<int>("labelConnections");
    QTest::newRow("terminal receipt") << 0 << 0 << 0;
    QTest::newRow("customer receipt") << 1 << 1 << 0;
    QTest::newRow("kitchen tickets") << 2 << 2 << 0;
    QTest::newRow("labels") << 3 << 3 << 0;
    QTest::newRow("nothing fails") << 4 << 3 << 1;
}

void TestReprint::stopsAtTheFirstError() {
    QFETCH(int, failAt);
    QFETCH(int, slipConnections);
    QFETCH(int, labelConnections);
    Rig rig;
    int step = 0;
    ReprintJob job([&] { return std::make_unique<FailingAt>(rig.factory(), failAt, step); }, &rig.ui);
    const bool done = run(job.run(takeAway(), {paid(TransactionStatus::SUCCEEDED, u"SLIP"_s)}));
    QCOMPARE(done, failAt == 4);
    QCOMPARE(step, std::min(failAt + 1, 4)); // nothing is asked of the printers after the failure
    QCOMPARE(rig.ui.toasts, failAt == 4 ? QStringList() : QStringList{u"Printing Error"_s});
    QVERIFY(rig.slips().waitForClosed(slipConnections));
    QCOMPARE(rig.slips().connections().size(), slipConnections);
    QCOMPARE(rig.labels().connections().size(), labelConnections);
    QVERIFY(!job.running());
}

// Unlike an exception from the printer, a refused connection leaves run() returning true. The
// three toasts belong to the three slip documents.
void TestReprint::refusingPrinterDoesNotEndTheReprint() {
    Rig rig(FakeNetworkPrinter::Mode::Refuse);
    ReprintJob job(rig.factory, &rig.ui);
    QVERIFY(run(job.run(takeAway(), {paid(TransactionStatus::SUCCEEDED, u"SLIP"_s)})));
    // Each document run reports the printer it could not reach, and the labels still print.
    QCOMPARE(rig.ui.toasts, QStringList(3, Print::kConnectError));
    QVERIFY(rig.labels().waitForClosed(1));
    QCOMPARE(rig.labels().connections().size(), 1);
}

void TestReprint::oneReprintAtATime() {
    Rig rig;
    ReprintJob job(rig.factory, &rig.ui);
    // Two signals are expected for the first run, one at its start and one at its end; the refused
    // start() and run() must add none.
    QSignalSpy running(&job, &ReprintJob::runningChanged);
    QVERIFY(job.start(takeAway(), {}));
    QVERIFY(job.running());
    QVERIFY(!job.start(takeAway(), {}));
    QVERIFY(!run(job.run(takeAway(), {})));
    QTRY_VERIFY(!job.running());
    QCOMPARE(running.size(), 2);
    // Without payments there is no terminal slip, so one run makes two connections. A count of two
    // also proves that the refused calls printed nothing.
    QVERIFY(rig.slips().waitForClosed(2));
    QCOMPARE(rig.slips().connections().size(), 2);

    QVERIFY(job.start(takeAway(), {}));
    QTRY_VERIFY(!job.running());
    // The fake keeps its earlier connections, so the second run brings the total from two to four.
    QVERIFY(rig.slips().waitForClosed(4));
    QCOMPARE(rig.slips().connections().size(), 4);
}

void TestReprint::cardReprintsItsOrder() {
    Rig rig;
    OrderCardState card(
        rig.factory, &rig.ui, [] { return u"en"_s; }, sydney());
    card.reprint(); // no order: nothing
    QVERIFY(!card.reprinting());

    card.setOrder(takeAway(), {paid(TransactionStatus::SUCCEEDED, u"SLIP"_s)});
    // Created after setOrder() so that only the start and the end of the reprint are counted.
    QSignalSpy changed(&card, &OrderCardState::changed);
    card.reprint();
    QVERIFY(card.reprinting());
    QTRY_VERIFY(!card.reprinting());
    QCOMPARE(changed.size(), 2);
    QVERIFY(rig.slips().waitForClosed(3));
    QVERIFY(printed(rig.slips(), 0, u"SLIP"_s));
    QVERIFY(rig.labels().waitForClosed(1));
}

// No window is needed, but the sockets and coroutines need the event loop of a core application.
QTEST_GUILESS_MAIN(TestReprint)
#include "tst_reprint.moc"
