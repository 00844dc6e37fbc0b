// The demo card terminal driven by the real Termbridge over the "payspi" channel.
#include "DemoTerminal.h"
#include "PluginHarness.h"
#include "Termbridge.h"
#include "TerminalLink.h"

#include <QTest>

using namespace termbridgetest;
using embedder::EncodableMap;
using embedder::EncodableValue;

namespace {

// Turns the harness's plain registrar handle into the registrar object Termbridge expects. It
// stays a free function because the harness takes it by address.
void registerTermbridge(VxRegistrar *registrar) {
    payspi::Termbridge::RegisterWithRegistrar(embedder::PluginRegistrar::forHandle(registrar));
}

// What the person at the terminal does during the sale, apart from the outcome the terminal is set
// to. Waits sends no further call, Cancels sends cancelTransaction, and the other two answer the
// signature check with yes or no.
enum class Customer { Waits, Cancels, SignsOff, RefusesSignature };

// Walks response, data and customer_receipt, and falls back to one shared empty value when a level
// is absent, so the caller can ask for a string without a null check. A receipt that is found is
// returned by reference into the event, so the event must outlive it.
const EncodableValue &customerReceipt(const EncodableValue &event) {
    static const EncodableValue none;
    const auto *response = entry(event, "response");
    const auto *data = response ? entry(*response, "data") : nullptr;
    const auto *receipt = data ? entry(*data, "customer_receipt") : nullptr;
    return receipt ? *receipt : none;
}

} // namespace

// The test table passes these enums through Qt's metatype system. The macro must stand at global
// scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(DemoTerminal::Outcome)
Q_DECLARE_METATYPE(Customer)

class TestDemoTerminal : public QObject {
    Q_OBJECT
private slots:
    void purchase_data();
    void purchase();
    void frameForFrame();
};

void TestDemoTerminal::purchase_data() {
    QTest::addColumn<DemoTerminal::Outcome>("outcome");
    QTest::addColumn<Customer>("customer");
    QTest::addColumn<QString>("success");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("receipt"); // the last receipt the terminal printed reaches the app
    using O = DemoTerminal::Outcome;
    QTest::newRow("approved") << O::Approve << Customer::Waits << "SUCCESS"
                              << "APPROVED" << true;
    // Only the ends of the shown text are trimmed before the comparison, so the two spaces inside
    // "DECLINED  51" count.
    QTest::newRow("declined") << O::Decline << Customer::Waits << "FAILED"
                              << "DECLINED  51" << false;
    QTest::newRow("terminal cancels") << O::Cancel << Customer::Waits << "FAILED"
                                      << "CANCELLED" << false;
    // The terminal would approve, but its card comes after 30 seconds, so the cancellation is what
    // ends this sale.
    QTest::newRow("customer cancels") << O::Approve << Customer::Cancels << "FAILED"
                                      << "CANCELLED" << false;
    QTest::newRow("signature accepted") << O::Signature << Customer::SignsOff << "SUCCESS"
                                        << "APPROVED" << true;
    // The sale fails and still carries a customer receipt, so success and receipt are separate
    // columns.
    QTest::newRow("signature refused") << O::Signature << Customer::RefusesSignature << "FAILED"
                                       << "SIGNATURE DECLINED" << true;
}

void TestDemoTerminal::purchase() {
    QFETCH(DemoTerminal::Outcome, outcome);
    QFETCH(Customer, customer);
    QFETCH(QString, success);
    QFETCH(QString, result);
    QFETCH(bool, receipt);

    DemoTerminal::Options options;
    // Port 0 lets the system choose a free port; the real number is read back from the terminal
    // below.
    options.port = 0;
    options.outcome = outcome;
    // A customer who cancels does so long before a card would be presented.
    options.cardDelay =
        customer == Customer::Cancels ? std::chrono::seconds(30) : std::chrono::milliseconds(0);
    DemoTerminal terminal(options);
    QVERIFY(terminal.port() != 0);
    // Each row runs a new terminal on its own port, so the shared link must be pointed at it
    // before the plugin pairs.
    payspi::TerminalLink::instance().setPortForTesting(terminal.port());
    PluginHarness h(&registerTermbridge);

    h.call("init", EncodableMap{});
    h.call("pair");
    QVERIFY(h.waitForFinished("pairingFlowStateChanged"));
    // Drops what was recorded so far, so front() and back() below belong to this sale.
    h.clear();
    // Amounts are in cents: 1250 has to appear as "AUD 12.50" in the prompt and on the receipt.
    h.call("initiatePurchaseTx", EncodableMap{{"posRefId", "demo-0001"},
                                              {"purchaseAmount", int32_t(1250)},
                                              {"tipAmount", int32_t(0)},
                                              {"cashoutAmount", int32_t(0)},
                                              {"promptForCashout", false}});
    QVERIFY(h.waitForEvents("txFlowStateChanged", 1));
    QCOMPARE(QString::fromStdString(text(h.events("txFlowStateChanged").front().argument, "displayMessage"))
                 .trimmed(),
             QStringLiteral("PRESENT CARD  AUD 12.50"));
    if (customer == Customer::Cancels) {
        h.call("cancelTransaction");
    } else if (customer != Customer::Waits) {
        // The answer may go out only once the terminal has asked. All recorded events are
        // searched, since the asking one need not be the latest.
        QVERIFY(h.pumpUntil([&] {
            for (const auto &e : h.events("txFlowStateChanged"))
                if (flag(e.argument, "awaitingSignatureCheck"))
                    return true;
            return false;
        }));
        h.call("acceptSignature", EncodableMap{{"accepted", customer == Customer::SignsOff}});
    }
    QVERIFY(h.waitForFinished("txFlowStateChanged"));
    const EncodableValue last = h.events("txFlowStateChanged").back().argument;
    QCOMPARE(QString::fromStdString(text(last, "success")), success);
    QCOMPARE(QString::fromStdString(text(last, "displayMessage")).trimmed(), result);
    // The pointer is null when the value is no string, which includes the empty value
    // customerReceipt falls back to. The next check therefore catches a missing receipt as well as
    // an unexpected one.
    const auto *customerCopy = customerReceipt(last).as<std::string>();
    QCOMPARE(customerCopy != nullptr, receipt);
    if (customerCopy)
        QVERIFY(QString::fromStdString(*customerCopy).contains(QStringLiteral("TOTAL AUD 12.50")));
    h.shutdown();
}

// A frame the terminal does not expect in its state gets no answer; a new logon starts afresh.
void TestDemoTerminal::frameForFrame() {
    DemoTerminal::Options options;
    options.port = 0;
    options.cardDelay = std::chrono::milliseconds(100);
    DemoTerminal terminal(options);
    // The clock is read once and later moments are added to it, so the 100 ms card delay is tested
    // without sleeping.
    const auto t0 = std::chrono::steady_clock::now();
    QVERIFY(terminal.respond("#0008Y001", t0).empty()); // a key while idle
    QCOMPARE(terminal.respond("#0011G 00010", t0).size(), size_t(1));
    std::string purchase = "#0000M000P01000000000000001250";
    // The purchase gets one reply at once; the rest waits for the card.
    QCOMPARE(terminal.respond(purchase, t0).size(), size_t(1));
    QVERIFY(
        terminal.respond(std::string(), t0 + std::chrono::milliseconds(50)).empty()); // card not yet there
    // An empty input only lets time pass: at 50 ms the card is not there, at 150 ms it is, and two
    // frames come out together.
    QCOMPARE(terminal.respond(std::string(), t0 + std::chrono::milliseconds(150)).size(), size_t(2));
    QVERIFY(
        terminal.respond(std::string(), t0 + std::chrono::milliseconds(200)).empty()); // waits for the ack
}

QTEST_GUILESS_MAIN(TestDemoTerminal)
#include "tst_demoterminal.moc"
