// How the card-terminal state reads the transport's events: status names, the event names, the
// purchase's results (once each) and the receipts a finished flow prints.
#include "TaskRunner.h"

#include "payspi/client/Payspi.h"
#include "states/SpiState.h"
#include "utils/Preferences.h"
#include "utils/SecretStore.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTest>

namespace {

// Builds a transport event for a purchase of 1250 cents. The entries of extra are inserted last,
// and insert() replaces the value of an existing key, so {"type", "REFUND"} turns the default
// purchase into a refund.
QVariantMap tx(const QString &ref, bool finished, const QString &success, QVariantMap extra = {}) {
    QVariantMap m{{"posRefId", ref},
                  {"type", "PURCHASE"},
                  {"amountCents", 1250},
                  {"finished", finished},
                  {"success", success},
                  {"awaitingGltResponse", false},
                  {"attemptingToCancel", false},
                  {"awaitingSignatureCheck", false}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        m.insert(it.key(), it.value());
    return m;
}

// A Qt message handler is a plain function pointer and cannot capture, so the messages are
// gathered in a variable at namespace scope. It outlives a single row and has to be cleared before
// use.
QStringList g_logged;
void recordLog(QtMsgType, const QMessageLogContext &, const QString &message) {
    g_logged << message;
}

// Holds one SpiState with its own stores and a printer that only records. Payspi::reset() is
// static and works on state that outlives the Rig, so it is called both before the SpiState is
// built and after it is gone.
struct Rig {
    Rig() {
        payspi::Payspi::reset();
        deps.preferences = &prefs;
        deps.secrets = &secrets;
        // A coroutine that completes without suspending, so the receipt is already in the list
        // when the call returns.
        deps.printReceipt = [this](QString receipt) -> QCoro::Task<> {
            printed << receipt;
            co_return;
        };
        spi = std::make_unique<SpiState>(deps);
        // Settings only, no transport set up: the test plays the terminal, and events are matched
        // by their posRefId.
        runTask(spi->init(QStringLiteral("WINDCAVE")));
    }
    // The state is destroyed by hand so that it is gone before the transport is reset.
    ~Rig() {
        spi.reset();
        payspi::Payspi::reset();
    }
    Preferences prefs;
    MemorySecretStore secrets;
    // Points at prefs and secrets, and its printer lambda writes to printed, so those members have
    // to live as long as spi does.
    SpiStateDeps deps;
    QStringList printed;
    std::unique_ptr<SpiState> spi;
};

} // namespace

class TestSpiEvents : public QObject {
    Q_OBJECT
private slots:
    void status_data();
    void status();
    void eventNames_data();
    void eventNames();
    void finishedFlowReceipts_data();
    void finishedFlowReceipts();
    void aPurchaseEndsOnce();
};

void TestSpiEvents::status_data() {
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<QString>("status"); // after the event; it starts PAIRED_CONNECTED with secrets
    QTest::addColumn<bool>("secretsKept");
    // The one row that loses the secrets: unpairing removes them from the state and from the
    // secret store alike.
    QTest::newRow("unpaired") << QVariant("UNPAIRED") << "UNPAIRED" << false;
    QTest::newRow("connecting") << QVariant("PAIRED_CONNECTING") << "PAIRED_CONNECTING" << true;
    QTest::newRow("any letter case") << QVariant("paired_connected") << "PAIRED_CONNECTED" << true;
    // This name is not accepted, so the status set just before it remains. The same goes for the
    // number in the next row, which is not taken as an index into the statuses.
    QTest::newRow("unknown name") << QVariant("PAIRED_DISCONNECTED") << "PAIRED_CONNECTED" << true;
    QTest::newRow("not a text") << QVariant(2) << "PAIRED_CONNECTED" << true;
}

void TestSpiEvents::status() {
    QFETCH(QVariant, argument);
    QFETCH(QString, status);
    QFETCH(bool, secretsKept);
    Rig rig;
    // The secrets come first and the connected status second, so that the row's own event meets a
    // paired terminal with something to lose.
    rig.spi->subscribeSpiEvents(QStringLiteral("secretsChanged"),
                                QVariantMap{{"encKey", "e"}, {"hmacKey", "h"}});
    rig.spi->subscribeSpiEvents(QStringLiteral("statusChanged"), QStringLiteral("PAIRED_CONNECTED"));
    rig.spi->subscribeSpiEvents(QStringLiteral("statusChanged"), argument);
    QCOMPARE(rig.spi->statusName(), status);
    QCOMPARE(rig.spi->hasSecrets(), secretsKept);
    // The state and the secret store must agree on whether there are secrets, and the plain
    // preferences must not hold them in either case.
    QCOMPARE(rig.secrets.get(SpiState::kSecretsKey).has_value(), secretsKept);
    QVERIFY(!rig.prefs.getString(SpiState::kSecretsKey));
}

void TestSpiEvents::eventNames_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantMap>("argument");
    QTest::addColumn<bool>("taken");
    QTest::newRow("transaction") << "txFlowStateChanged" << tx("tx-1", false, "") << true;
    QTest::newRow("any letter case") << "TXFLOWSTATECHANGED" << tx("tx-1", false, "") << true;
    QTest::newRow("unknown event") << "txFlowStateChangedToo" << tx("tx-1", false, "") << false;
    // The empty type replaces the default "PURCHASE". Without a type the event is dropped,
    // although its posRefId matches.
    QTest::newRow("no transaction type")
        << "txFlowStateChanged" << tx("tx-1", false, "", {{"type", ""}}) << false;
    // A finished success, but for "tx-0" while "tx-1" is running. Taking it would end the current
    // purchase with another one's result.
    QTest::newRow("another purchase") << "txFlowStateChanged" << tx("tx-0", true, "SUCCESS") << false;
}

void TestSpiEvents::eventNames() {
    QFETCH(QString, method);
    QFETCH(QVariantMap, argument);
    QFETCH(bool, taken);
    Rig rig;
    // Makes "tx-1" the current purchase, which the events are matched against. Starting it leaves
    // txFlowState() empty, as the rows expecting false show, so a value there can only come from
    // the event.
    runTask(rig.spi->initiatePurchaseTx(QStringLiteral("tx-1"), 1250));
    rig.spi->subscribeSpiEvents(method, argument);
    QCOMPARE(rig.spi->txFlowState().has_value(), taken);
}

void TestSpiEvents::finishedFlowReceipts_data() {
    QTest::addColumn<QVariantMap>("event");
    QTest::addColumn<QStringList>("printed");
    QTest::addColumn<bool>("successLine");
    // The receipt and the response code sit one level down, under "data" inside the response.
    const auto data = [](const char *code) {
        return QVariantMap{
            {"data", QVariantMap{{"merchant_receipt", "MERCHANT COPY"}, {"host_response_code", code}}}};
    };
    // The same refund with two codes: "001" prints nothing, while "000" in the next row prints the
    // merchant copy.
    QTest::newRow("refund, code 001")
        << tx("tx-1", true, "SUCCESS", {{"type", "REFUND"}, {"response", data("001")}}) << QStringList{}
        << true;
    QTest::newRow("refund, other code")
        << tx("tx-1", true, "SUCCESS", {{"type", "REFUND"}, {"response", data("000")}})
        << QStringList{"MERCHANT COPY"} << true;
    // Same response as the refund that prints, but for a purchase: the merchant copy is not
    // printed, and the success is still logged.
    QTest::newRow("purchase keeps its merchant copy")
        << tx("tx-1", true, "SUCCESS", {{"response", data("000")}}) << QStringList{} << true;
    // The success line depends on the response: a finished SUCCESS without one logs nothing of the
    // kind.
    QTest::newRow("no response") << tx("tx-1", true, "SUCCESS") << QStringList{} << false;
    // This flow is not finished. The slip is printed as soon as a signature is awaited.
    QTest::newRow("signature slip") << tx("tx-1", false, "",
                                          {{"awaitingSignatureCheck", true},
                                           {"signatureRequiredMessage",
                                            QVariantMap{{"receiptToSign", "SIGN"}}}})
                                    << QStringList{"SIGN"} << false;
}

void TestSpiEvents::finishedFlowReceipts() {
    QFETCH(QVariantMap, event);
    QFETCH(QStringList, printed);
    QFETCH(bool, successLine);
    Rig rig;
    runTask(rig.spi->initiatePurchaseTx(QStringLiteral("tx-1"), 1250));
    // The success line is looked for in the log, so the categories have to be switched on. The
    // handler goes in only after the purchase has started, which leaves the event's own messages
    // in the list.
    QLoggingCategory::setFilterRules(QStringLiteral("vornex.*=true"));
    g_logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordLog);
    rig.spi->subscribeSpiEvents(QStringLiteral("txFlowStateChanged"), event);
    QTest::qWait(10); // the slip prints without being waited for
    // Handler and filter rules are global, and a failing check returns from the function at once.
    // Restoring them before the first check keeps a failure here from affecting later tests.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    QVERIFY(rig.spi->txFlowState());
    QCOMPARE(rig.printed, printed);
    QCOMPARE(g_logged.join(u'\n').contains(QLatin1String("Transaction Success.")), successLine);
}

void TestSpiEvents::aPurchaseEndsOnce() {
    Rig rig;
    QSignalSpy changed(rig.spi.get(), &SpiState::changed);
    runTask(rig.spi->initiatePurchaseTx(QStringLiteral("tx-1"), 1250));
    rig.spi->subscribeSpiEvents(QStringLiteral("txFlowStateChanged"), tx("tx-1", true, "SUCCESS"));
    QCOMPARE(rig.spi->txFlowState()->success, QStringLiteral("SUCCESS"));
    // Taken after the first result. The repeated events must leave it unchanged, so they may not
    // even emit changed().
    const qsizetype afterResult = changed.size();
    // Repeated, or a different verdict on the same purchase: the first result stands.
    rig.spi->subscribeSpiEvents(QStringLiteral("txFlowStateChanged"), tx("tx-1", true, "SUCCESS"));
    rig.spi->subscribeSpiEvents(QStringLiteral("txFlowStateChanged"), tx("tx-1", true, "FAILED"));
    QCOMPARE(rig.spi->txFlowState()->success, QStringLiteral("SUCCESS"));
    QCOMPARE(changed.size(), afterResult);
    // Late, after the dialog is done: nothing comes back.
    rig.spi->resetTransaction();
    // After the reset there is no current purchase, so even a matching "tx-1" must not bring a
    // flow state back.
    rig.spi->subscribeSpiEvents(QStringLiteral("txFlowStateChanged"), tx("tx-1", true, "FAILED"));
    QVERIFY(!rig.spi->txFlowState());
    // A retry is a new purchase: its events count again.
    runTask(rig.spi->retryTransaction(QStringLiteral("tx-2"), 1250));
    // FAILED was ignored for "tx-1" after its success. It counts here because "tx-2" has no result
    // yet.
    rig.spi->subscribeSpiEvents(QStringLiteral("txFlowStateChanged"), tx("tx-2", true, "FAILED"));
    QCOMPARE(rig.spi->txFlowState()->success, QStringLiteral("FAILED"));
}

QTEST_GUILESS_MAIN(TestSpiEvents)
#include "tst_spievents.moc"
