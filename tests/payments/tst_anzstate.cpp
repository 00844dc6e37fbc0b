// The ANZ terminal state against the plugin's events, with a scaled pairing-step limit and a
// stand-in TIM transport that records the calls and answers each at once.
#include "RecordingUiServices.h"
#include "TaskRunner.h"

#include "components/anz/AnzTransactionDialogState.h"
#include "payspi/client/Payspi.h"
#include "states/AnzState.h"
#include "utils/Preferences.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Status = AnzState::ANZPairingFlowStatus;
using Tx = AnzState::ANZTransactionStatus;
using Connection = AnzState::ANZConnectionStatus;

namespace {
// Each call appends its name to the test's list and finishes without suspending. A call that
// returns therefore proves nothing about its outcome: the flow moves on when the test emits the
// matching event. The list and the status text are held by reference, so their owner must outlive
// the transport.
class FakeTimTransport : public payspi::PayspiPlatform {
public:
    FakeTimTransport(QStringList &calls, QString &status)
        : m_calls(calls)
        , m_status(status) {}
    QCoro::Task<> init(const std::optional<QString> &, const std::optional<QString> &,
                       const payspi::PayspiInitOptions &) override {
        return record("timApiInit");
    }
    QCoro::Task<> timApiConnect() override { return record("timApiConnect"); }
    QCoro::Task<> timApiLogin() override { return record("timApiLogin"); }
    QCoro::Task<> timApiActivate() override { return record("timApiActivate"); }
    // Recorded under another name than the method's own. notReadyRefusesTheCharge searches the
    // list for this exact string, so a change on one side alone would let its check pass without
    // testing anything.
    QCoro::Task<> timApiCharge(int) override { return record("timApiStartTransaction"); }
    // Reads the text when called, not when the transport is built, so a test can change the answer
    // halfway, for example from logged in to disconnected after a charge has started.
    QCoro::Task<QString> getTerminalStatus() override {
        m_calls << QStringLiteral("getTerminalStatus");
        co_return m_status;
    }

private:
    // A QCoro task starts running at the call, and there is nothing to await here, so the name is
    // already in the list when the caller gets the task back.
    QCoro::Task<> record(const char *name) {
        m_calls << QString::fromLatin1(name);
        co_return;
    }
    QStringList &m_calls;
    QString &m_status;
};

// An AnzState on a fresh Payspi client whose transport is the fake. The client is static and
// outlives a test, hence the reset at both ends. No preferences are passed in.
struct Rig {
    Rig() {
        payspi::Payspi::reset();
        // The factory keeps a pointer to this rig, so it has to be replaced before the rig goes.
        // It is set before initTerminal so that the state meets the fake and not the default
        // transport.
        payspi::Payspi::setTransportFactory(
            [this](const QString &) { return std::make_unique<FakeTimTransport>(calls, terminalStatus); });
        AnzStateDeps deps;
        deps.ui = &ui;
        // Leaves 60 ms for a step. The waits in the tests are chosen around that: 40 ms stays
        // within the limit, 120 ms is twice as long. A new scale needs new waits.
        deps.timeScale = 0.001; // the 60 s limit, scaled down a thousandfold
        anz = std::make_unique<AnzState>(deps);
        runTask(anz->initTerminal(&ui));
    }
    // The state goes first, while the transport it listens to still exists. Then the client drops
    // the transport, and the empty factory replaces the lambda that points into this rig.
    ~Rig() {
        anz.reset();
        payspi::Payspi::reset();
        payspi::Payspi::setTransportFactory({});
    }
    // Plays the plugin's part by raising the transport's own signal. The tests compare the state
    // straight afterwards, so they rely on the handler running within the emit and not from a
    // later event loop turn.
    void emitEvent(const QVariantMap &e) { emit payspi::Payspi::transport().event(e); }
    // Reports the terminal as logged in without running the pairing chain. Purchase tests call it
    // before startTransaction, which refuses the charge otherwise.
    void loggedIn() { emitEvent({{"type", "terminalStatusChanged"}, {"connectionStatus", "LOGGED_IN"}}); }

    // Members are destroyed in reverse order, so the list, the status text and the UI recorder,
    // all used by the state or the transport by reference or pointer, must stay above the state.
    QStringList calls;
    // What "getTerminalStatus" answers.
    QString terminalStatus = QStringLiteral("status: connectionStatus=logged_in, x=1");
    RecordingUiServices ui;
    std::unique_ptr<AnzState> anz;
};

QVariantMap ok(const char *type) {
    return {{"type", QString::fromLatin1(type)}, {"status", "success"}};
}

// The caller's entries are extras such as a surcharge or an error message. Type and receipts are
// inserted after them and replace entries with the same keys.
QVariantMap approval(QVariantMap more = {}) {
    more.insert(QStringLiteral("type"), QStringLiteral("transactionCompleted"));
    // The null entry between the two receipts is deliberate: reading has to skip it, so three
    // entries become two and the cardholder's moves from index 2 to index 1, which approvals()
    // checks.
    more.insert(QStringLiteral("receipts"),
                QVariantList{QVariantMap{{"recipient", "merchant"}, {"value", "M"}}, QVariant(),
                             QVariantMap{{"recipient", "cardholder"}, {"value", "C"}}});
    return more;
}
} // namespace

class TestAnzState : public QObject {
    Q_OBJECT
private slots:
    void pairingChain();
    void stepTimesOut_data();
    void stepTimesOut();
    void approvals_data();
    void approvals();
    void errorEvents_data();
    void errorEvents();
    void notReadyRefusesTheCharge();
    void lateFailureKeepsTheApproval();
    void chargeDialogViews_data();
    void chargeDialogViews();
    void receiptChoice_data();
    void receiptChoice();
    void settingsStayPlainAndReceiptsStayOutOfTheLog();
    void noPluginEndsTheChainIdle();
};

// A success event for one step makes the state issue the next call by itself. The test calls
// startConnection once, and the recorded list then shows connect, login and activate in that
// order, with nothing repeated.
void TestAnzState::pairingChain() {
    Rig rig;
    runTask(rig.anz->startConnection());
    rig.emitEvent(ok("connectCompleted"));
    QCOMPARE(rig.anz->pairingFlowStatus(), Status::loggingIn);
    rig.emitEvent(ok("loginCompleted"));
    QCOMPARE(rig.anz->pairingFlowStatus(), Status::activating);
    rig.emitEvent(ok("activateCompleted"));
    QCOMPARE(rig.anz->pairingFlowStatus(), Status::activated);
    QCOMPARE(rig.calls, (QStringList{"timApiInit", "timApiConnect", "timApiLogin", "timApiActivate"}));
    // The limit ended with the chain.
    QTest::qWait(120);
    // The wait was twice the scaled limit. A timer still running from the last step would have
    // turned activated into failed by now and left a toast.
    QCOMPARE(rig.anz->pairingFlowStatus(), Status::activated);
    QVERIFY(rig.ui.toastTexts().isEmpty());
    // A failed step asks the terminal where it stands; the lower-case answer still counts.
    runTask(rig.anz->startConnection());
    rig.emitEvent({{"type", "connectCompleted"}, {"status", "failure"}});
    // The answer is free text, "status: connectionStatus=logged_in, x=1", so the value has to be
    // found between other words. The query follows the failed step, hence the polling compare.
    QTRY_COMPARE(rig.anz->connectionStatus(), Connection::loggedIn);
    // Pairing flow and connection status are separate: a terminal that reports itself logged in
    // does not undo the failed step.
    QCOMPARE(rig.anz->pairingFlowStatus(), Status::failed);
}

// The answers are the steps that succeed before the terminal falls silent, and step names the one
// then left waiting. That name is also compared inside the toast text.
void TestAnzState::stepTimesOut_data() {
    QTest::addColumn<QVariantList>("answers");
    QTest::addColumn<QString>("step");
    QTest::newRow("no answer to connect") << QVariantList{} << "connecting";
    QTest::newRow("no answer to login") << QVariantList{ok("connectCompleted")} << "loggingIn";
    // Two answers come 40 ms apart, so at least 80 ms have passed when activation begins. One 60
    // ms limit for the whole chain would have expired; the row passes because the limit starts
    // anew with the step.
    QTest::newRow("activation gets its own limit")
        << QVariantList{ok("connectCompleted"), ok("loginCompleted")} << "activating";
}

void TestAnzState::stepTimesOut() {
    QFETCH(QVariantList, answers);
    QFETCH(QString, step);
    Rig rig;
    runTask(rig.anz->startConnection());
    for (const QVariant &answer : answers) {
        QTest::qWait(40); // each step within its limit
        rig.emitEvent(answer.toMap());
    }
    QCOMPARE(rig.anz->pairingFlowStatus(), step == "connecting"  ? Status::connecting
                                           : step == "loggingIn" ? Status::loggingIn
                                                                 : Status::activating);
    QTRY_COMPARE(rig.anz->pairingFlowStatus(), Status::failed);
    // The text gives the unscaled 60 seconds although the test waited about 60 ms. Comparing the
    // whole list also catches a second toast for the same timeout.
    QCOMPARE(rig.ui.toastTexts(), QStringList{"Pairing step timeout: " + step + " exceeded 60 seconds"});
}

void TestAnzState::approvals_data() {
    QTest::addColumn<bool>("purchaseRunning");
    QTest::addColumn<QVariantMap>("completion");
    QTest::addColumn<Tx>("status");
    QTest::addColumn<QString>("error");
    QTest::newRow("approved") << true << approval() << Tx::completed << "";
    QTest::newRow("stray approval while idle") << false << approval() << Tx::idle << "";
    // The event type says completed, yet a message in it decides the outcome: the purchase fails
    // and that message is what the state reports.
    QTest::newRow("completion with an error message")
        << true << approval({{"errorMessage", "CARD DECLINED"}}) << Tx::failed << "CARD DECLINED";
    // Amounts must arrive as integers. With 1.5 the state does not round: the whole completion is
    // rejected, and the purchase ends as failed with the name of the bad field in the message.
    QTest::newRow("a real-number surcharge fails to read")
        << true << approval({{"surchargeAmount", 1.5}}) << Tx::failed
        << "Error parsing transaction data: surchargeAmount is not an integer";
}

// Rows with a purchase start it first and must see processing, which shows that the charge call
// itself decides nothing. The idle row skips that, so its approval belongs to no purchase and is
// dropped.
void TestAnzState::approvals() {
    QFETCH(bool, purchaseRunning);
    QFETCH(QVariantMap, completion);
    QFETCH(Tx, status);
    QFETCH(QString, error);
    Rig rig;
    rig.loggedIn();
    if (purchaseRunning) {
        runTask(rig.anz->startTransaction(1250.0));
        QCOMPARE(rig.anz->transactionStatus(), Tx::processing);
    }
    rig.emitEvent(completion);
    QCOMPARE(rig.anz->transactionStatus(), status);
    QCOMPARE(rig.anz->transactionMessage(), error);
    if (status == Tx::completed) {
        QCOMPARE(rig.anz->transactionData()->receipts->size(), 2);
        QCOMPARE(rig.anz->transactionData()->receipts->at(1).value("value"), QStringLiteral("C"));
    }
    // A second approval of the same purchase changes nothing.
    const Tx before = rig.anz->transactionStatus();
    // This matters most in the failed rows: an approval arriving after the failure must not turn
    // it into completed. In the idle row it is one more stray event.
    rig.emitEvent(approval());
    QCOMPARE(rig.anz->transactionStatus(), before);
}

void TestAnzState::errorEvents_data() {
    QTest::addColumn<QVariantMap>("error");
    QTest::addColumn<QStringList>("toasts");
    QTest::addColumn<Tx>("status");
    QTest::addColumn<bool>("communication");
    // A pending request is no verdict on the purchase, so it stays in processing while staff get
    // two toasts, the longer hint first. The comma in the hint is the full-width one and part of
    // the compared text.
    QTest::newRow("busy terminal") << QVariantMap{{"resultCode", "REQUEST_PENDING"},
                                                  {"localizedMessage", "Busy"}}
                                   << QStringList{"Busy\uFF0Cplease check terminal.", "Busy"}
                                   << Tx::processing << false;
    QTest::newRow("declined purchase") << QVariantMap{{"source", "transactionCompleted"},
                                                      {"message", "DECLINED"},
                                                      {"localizedMessage", "Declined"}}
                                       << QStringList{"Declined"} << Tx::failed << false;
    // There is no result code here, so the failure is recognised by the marker somewhere inside
    // the message. The technical text is shown first, then the localized one.
    QTest::newRow("communication failure in the message")
        << QVariantMap{{"source", "transactionCompleted"},
                       {"message", "x TIM_COMMUNICATION_FAILURE y"},
                       {"localizedMessage", "Lost"}}
        << QStringList{"Communication error: x TIM_COMMUNICATION_FAILURE y", "Lost"} << Tx::failed << true;
}

void TestAnzState::errorEvents() {
    QFETCH(QVariantMap, error);
    QFETCH(QStringList, toasts);
    QFETCH(Tx, status);
    QFETCH(bool, communication);
    Rig rig;
    rig.loggedIn();
    runTask(rig.anz->startTransaction(500.0));
    // Changed after the charge has started, since the purchase needs a logged-in terminal, and
    // before the event, since the fake answers the follow-up status query at once.
    rig.terminalStatus = QStringLiteral("connectionStatus=DISCONNECTED");
    error.insert(QStringLiteral("type"), QStringLiteral("error"));
    rig.emitEvent(error);
    QCOMPARE(rig.ui.toastTexts(), toasts);
    QCOMPARE(rig.anz->transactionStatus(), status);
    QCOMPARE(rig.anz->hasCommunicationError(), communication);
    // A lost connection reaches beyond the purchase: the pairing flow counts as failed, although
    // this test never ran it, and the connection status follows the terminal's new answer.
    if (communication) {
        QCOMPARE(rig.anz->pairingFlowStatus(), Status::failed);
        QCOMPARE(rig.anz->connectionStatus(), Connection::disconnected);
    }
}

// The refusal comes from the state's own record of the connection. The purchase fails with a
// message for the dialog, and the missing call shows that the terminal was not asked to charge.
void TestAnzState::notReadyRefusesTheCharge() {
    Rig rig;
    rig.emitEvent({{"type", "terminalStatusChanged"}, {"connectionStatus", "LOGGED_OUT"}});
    runTask(rig.anz->startTransaction(500.0));
    QCOMPARE(rig.anz->transactionStatus(), Tx::failed);
    QCOMPARE(rig.anz->transactionMessage(), QStringLiteral("Terminal not ready for transaction"));
    QVERIFY(!rig.calls.contains("timApiStartTransaction"));
}

// Completed is final. The error names the purchase as its source, so it would fail one still in
// processing; here it changes neither the status nor the empty message, and a paid purchase is not
// reported as failed.
void TestAnzState::lateFailureKeepsTheApproval() {
    Rig rig;
    rig.loggedIn();
    runTask(rig.anz->startTransaction(1250.0));
    rig.emitEvent(approval());
    QCOMPARE(rig.anz->transactionStatus(), Tx::completed);
    rig.emitEvent({{"type", "error"}, {"source", "transactionCompleted"}, {"message", "TIMEOUT"}});
    QCOMPARE(rig.anz->transactionStatus(), Tx::completed);
    QCOMPARE(rig.anz->transactionMessage(), QString());
}

// What the charge dialog shows for each purchase outcome, and when it gives way to the notice
// that the terminal is unavailable.
void TestAnzState::chargeDialogViews_data() {
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<QVariantList>("events");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("terminalSurcharge");
    QTest::addColumn<bool>("unavailable");
    const QVariantMap declined{
        {"type", "error"}, {"source", "transactionCompleted"}, {"message", "DECLINED"}};
    // Differs from the declined event by its result code. That is what makes the dialog ask to be
    // closed in favour of the notice, while a plain decline stays open with its message.
    const QVariantMap lost{{"type", "error"},
                           {"source", "transactionCompleted"},
                           {"resultCode", "API_CONNECTION_LOST_TERMINAL"},
                           {"message", "lost"}};
    QTest::newRow("processing") << true << QVariantList{} << "processing"
                                << ""
                                << "" << false;
    // The amount is scaled by its exponent: 150 with exponent 2 is 150 / 100, shown as "$1.50". It
    // is separate from the surcharge given to the dialog, which is 18 cents in all rows.
    QTest::newRow("completed with a surcharge")
        << true << QVariantList{approval({{"surchargeAmount", 150}, {"surchargeExponent", 2}})} << "completed"
        << ""
        << "$1.50" << false;
    QTest::newRow("a zero surcharge shows no row")
        << true << QVariantList{approval({{"surchargeAmount", 0}, {"surchargeExponent", 2}})} << "completed"
        << ""
        << "" << false;
    QTest::newRow("completed stays when the terminal drops afterwards")
        << true << QVariantList{approval(), lost} << "completed"
        << ""
        << "" << false;
    QTest::newRow("declined") << true << QVariantList{declined} << "failed"
                              << "DECLINED"
                              << "" << false;
    QTest::newRow("connection lost") << true << QVariantList{lost} << "failed"
                                     << "lost"
                                     << "" << true;
    // No event follows here. The charge is refused before the dialog exists, so on opening it must
    // pick up a failure that has already happened.
    QTest::newRow("terminal not logged in") << false << QVariantList{} << "failed"
                                            << "Terminal not ready for transaction"
                                            << "" << true;
}

void TestAnzState::chargeDialogViews() {
    QFETCH(bool, loggedIn);
    QFETCH(QVariantList, events);
    QFETCH(QString, view);
    QFETCH(QString, error);
    QFETCH(QString, terminalSurcharge);
    QFETCH(bool, unavailable);
    Rig rig;
    if (loggedIn)
        rig.loggedIn();
    runTask(rig.anz->startTransaction(1650.0));
    AnzTransactionDialogState dialog(rig.anz.get(), nullptr);
    dialog.setAmount(1650);
    dialog.setSurcharge(18);
    // Connected before opened(), because with a terminal that is not logged in the request to
    // close can come from opening itself.
    QSignalSpy closed(&dialog, &AnzTransactionDialogState::closeRequested);
    dialog.opened();
    rig.terminalStatus = QStringLiteral("connectionStatus=DISCONNECTED");
    for (const QVariant &e : events)
        rig.emitEvent(e.toMap());
    QCOMPARE(dialog.view(), view);
    QCOMPARE(dialog.errorMessage(), error);
    QCOMPARE(dialog.terminalSurchargeText(), terminalSurcharge);
    QCOMPARE(dialog.amountText(), QStringLiteral("$16.50"));
    QCOMPARE(dialog.surchargeText(), QStringLiteral("$0.18"));
    // Exactly one request when the terminal is unavailable, so that the notice cannot be raised
    // twice, and none for the other outcomes.
    QCOMPARE(closed.size(), unavailable ? 1 : 0);
}

void TestAnzState::receiptChoice_data() {
    QTest::addColumn<QVariantList>("receipts");
    QTest::addColumn<QString>("printed"); // "-" for none
    // The merchant's receipt is listed first, so picking by position would give "M". The next row
    // has no cardholder entry, and there the first receipt is the fallback.
    QTest::newRow("cardholder in any case")
        << QVariantList{QVariantMap{{"recipient", "merchant"}, {"value", "M"}},
                        QVariantMap{{"recipient", "cardholder"}, {"value", "C"}}}
        << "C";
    QTest::newRow("else the first") << QVariantList{QVariantMap{{"recipient", "merchant"}, {"value", "M"}}}
                                    << "M";
    QTest::newRow("none") << QVariantList{} << "-";
}

void TestAnzState::receiptChoice() {
    QFETCH(QVariantList, receipts);
    QFETCH(QString, printed);
    const ANZTransactionData data = ANZTransactionData::fromMap({{"receipts", receipts}});
    const std::optional<QString> text = AnzTransactionDialogState::receiptText(data);
    QCOMPARE(text.value_or(QStringLiteral("-")), printed);
}

namespace {
// A Qt message handler is a plain function pointer and cannot capture anything, so the lines it
// collects need a variable outside the test.
QStringList g_log;
void keepLog(QtMsgType, const QMessageLogContext &, const QString &text) {
    g_log << text;
}
} // namespace

void TestAnzState::settingsStayPlainAndReceiptsStayOutOfTheLog() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("preferences.json"));
    Preferences prefs(file);
    payspi::Payspi::reset();
    QStringList calls;
    QString status = QStringLiteral("connectionStatus=LOGGED_IN");
    payspi::Payspi::setTransportFactory(
        [&](const QString &) { return std::make_unique<FakeTimTransport>(calls, status); });
    RecordingUiServices ui;
    AnzStateDeps deps;
    deps.preferences = &prefs;
    deps.ui = &ui;
    AnzState anz(deps);
    runTask(anz.initTerminal(&ui));
    anz.updateAnzEftPosAddress(QStringLiteral("10.9.8.7"));
    anz.saveAnzConfig();
    // Forces the saved settings to disk; the file is read directly below, not through Preferences.
    QVERIFY(prefs.flush());
    QLoggingCategory::setFilterRules(QStringLiteral("vornex.*=true"));
    g_log.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepLog);
    emit payspi::Payspi::transport().event(
        {{"type", "terminalStatusChanged"}, {"connectionStatus", "LOGGED_IN"}});
    runTask(anz.startTransaction(900.0));
    emit payspi::Payspi::transport().event(approval(
        {{"receipts", QVariantList{QVariantMap{{"recipient", "CARDHOLDER"}, {"value", "PAN ****4242"}}}}}));
    emit payspi::Payspi::transport().event({{"type", "error"}, {"message", "x"}, {"localizedMessage", "y"}});
    // The former handler returns before the checks, so that a failing one is reported in the usual
    // way and not swallowed into the list.
    qInstallMessageHandler(previous);
    QCOMPARE(anz.transactionStatus(), Tx::completed);
    QVERIFY(!g_log.join(QLatin1Char('\n')).contains(QLatin1String("4242")));
    QFile stored(file);
    QVERIFY(stored.open(QIODevice::ReadOnly));
    const QByteArray text = stored.readAll();
    // Only the terminal's address and POS id: no receipt, no purchase result.
    QVERIFY(text.contains("\"ANZIPAddress\""));
    QVERIFY(text.contains("10.9.8.7"));
    QVERIFY(text.contains("\"ANZPOSID\""));
    QVERIFY(!text.contains("4242"));
    // The factory lambda refers to local variables of this test, so it must not stay installed in
    // the static client after the return.
    payspi::Payspi::reset();
    payspi::Payspi::setTransportFactory({});
}

// Without a TIM API plugin the default transport answers "not implemented": the step fails and
// the status request too, so the chain rests idle and the terminal counts as disconnected.
void TestAnzState::noPluginEndsTheChainIdle() {
    payspi::Payspi::reset();
    RecordingUiServices ui;
    AnzState anz(AnzStateDeps{nullptr, &ui, {}, 0.001});
    runTask(anz.startConnection());
    // Compare pairingChain, where the status query was answered and the flow rested at failed.
    // Here the query fails as well, and the flow goes back to idle.
    QCOMPARE(anz.pairingFlowStatus(), Status::idle);
    QCOMPARE(anz.connectionStatus(), Connection::disconnected);
    runTask(anz.startTransaction(100.0));
    QCOMPARE(anz.transactionStatus(), Tx::failed);
    payspi::Payspi::reset();
}

QTEST_MAIN(TestAnzState)
#include "tst_anzstate.moc"
