// The ANZ terminal in the running kiosk: the real TIM API transport over the host's channels to
// the simulated terminal plugin, the pairing views, the charge dialog through the cart, and what
// a purchase leaves behind (order, cart, terminal receipt).
#include "FakeNetworkPrinter.h"
#include "ScreenHarness.h"
#include "TaskRunner.h"
#include "TimApiSimulator.h"

#include "components/anz/AnzTransactionDialogState.h"
#include "db/AppDatabase.h"
#include "host/EmbedderHost.h"
#include "models/Setting.h"
#include "models/printing/CustomerPrinter.h"
#include "payspi/client/Payspi.h"
#include "payspi/client/TransportFactory.h"
#include "states/AnzState.h"
#include "states/AppRoot.h"
#include "states/AppState.h"
#include "states/CartState.h"
#include "states/PrinterState.h"
#include "utils/Preferences.h"

#include <QJsonObject>
#include <QQmlComponent>
#include <QQuickItem>
#include <QTest>
#include <QUuid>

using timapisim::SimulatorScript;
using Pairing = AnzState::ANZPairingFlowStatus;
using Connection = AnzState::ANZConnectionStatus;

namespace {
const QString kStore = QStringLiteral("5d0c1f7e-2a3b-4c5d-8e9f-0a1b2c3d4e5f");

// The id is a name-based UUID, so the same text gives the same id in each run. The price is in
// cents: 1650 is shown as "$16.50".
Product product(const QString &id, qint64 price) {
    Product p;
    p.id = QUuid::createUuidV5(QUuid(), id).toString(QUuid::WithoutBraces);
    p.name = QStringLiteral("Product ") + id;
    p.price = price;
    return p;
}

// Takes the EFTPOS print type and nothing else. The address and port are not dialled, because
// AnzRig's endpoint hook leads the connection to the fake printer's local port.
CustomerPrinter eftposPrinter() {
    CustomerPrinter p;
    p.name = QStringLiteral("Slips");
    p.type = PrinterType::network;
    p.ipAddress = QStringLiteral("10.20.30.40");
    p.port = 9100;
    p.printTypes = QList<PrintType>{PrintType::EFTPOS};
    return p;
}

// Packs the terminal's behaviour into one value for TimApiSimulator::setScript(). Tests set a
// second script after pairing to change how the terminal answers from then on.
SimulatorScript script(SimulatorScript::Pairing pairing, SimulatorScript::Purchase purchase, int delayMs = 0,
                       int surcharge = 0) {
    SimulatorScript s;
    s.pairing = pairing;
    s.purchase = purchase;
    s.delayMs = delayMs;
    s.surchargeCents = surcharge;
    return s;
}

// The kiosk with the simulated TIM API plugin, the provider "ANZ", a store that accepts ANZ and
// an offline order in the cart.
struct AnzRig {
    // The order matters: the script and the plugin come first, then Payspi gets this host's
    // messenger and transport, and the harness is built last, so the kiosk inside it finds the
    // terminal ready.
    explicit AnzRig(const SimulatorScript &s) {
        timapisim::TimApiSimulator::setScript(s);
        host.registerPlugin(QStringLiteral("timapi-simulator"), &TimApiSimulatorRegisterWithRegistrar);
        // Payspi is static and outlives a rig, so it is cleared before the new host's messenger
        // goes in.
        payspi::Payspi::reset();
        payspi::Payspi::setMessenger(host.appMessenger());
        payspi::Payspi::setTransportFactory(payspi::transportFactory(host.appMessenger()));
        // Holds for the whole process: the destructor puts back 1000, and the "ok" row of
        // purchase() raises it after the rig is built.
        AnzTransactionDialogState::setTickMsForTesting(20); // the 1 s countdown tick, scaled down
        testsupport::ScreenHarness::Options options;
        options.storeId = kStore;
        // ANZ as the provider, the terminal address that panel() later reads back from the screen,
        // and offline mode, stored as the JSON text of a Setting.
        options.prepare = [](Preferences &prefs) {
            prefs.setString(QStringLiteral("spiType"), QStringLiteral("ANZ"));
            prefs.setString(QStringLiteral("ANZIPAddress"), QStringLiteral("10.1.1.20"));
            Setting setting;
            setting.offlineMode = true;
            prefs.setString(QStringLiteral("setting"), QString::fromUtf8(setting.toJson().toJson()));
        };
        // The inner lambda asks for the port when the kiosk needs an endpoint, so the printer has
        // to outlive the harness.
        options.configure = [this](AppRoot &root) {
            root.setPrinterEndpoints([this](const TcpPrinterInput &) {
                return PrinterEndpoint{QStringLiteral("127.0.0.1"), printer.port()};
            });
        };
        harness = std::make_unique<testsupport::ScreenHarness>(options);
    }
    // The harness goes first, since the kiosk in it uses Payspi. The static state is emptied next,
    // so that it keeps no pointer to the messenger of a host that is destroyed right after this
    // body.
    ~AnzRig() {
        harness.reset();
        payspi::Payspi::reset();
        payspi::Payspi::setTransportFactory({});
        payspi::Payspi::setMessenger(nullptr);
        AnzTransactionDialogState::setTickMsForTesting(1000);
    }

    // Started, with the store accepting ANZ and the transport set up; paired when asked.
    bool start(bool pair) {
        if (!harness->start())
            return false;
        // The edited profile goes to the fake backend after start-up, so it is the
        // fetchStoreDetail() call below that brings the acceptance of ANZ into the kiosk.
        QJsonObject profile = FakeBackend::storeProfile(kStore);
        // value() returns a copy, so the changed config has to be inserted back into the profile.
        QJsonObject config = profile.value(QStringLiteral("storeConfig")).toObject();
        config.insert(QStringLiteral("acceptANZPos"), QStringLiteral("AVAILABLE"));
        profile.insert(QStringLiteral("storeConfig"), config);
        harness->backend().on("GET", QStringLiteral("/store/v1/profile/") + kStore, FakeReply::json(profile));
        // The slip checks in purchase() depend on this printer: it is where the cardholder's copy
        // goes.
        harness->root().printerState()->addPrinter(eftposPrinter());
        runTask(harness->root().appState()->fetchStoreDetail(kStore));
        // Done for both kinds of start. With pair false the rig stops here, with a terminal that
        // is set up but not logged in.
        runTask(anz()->initTerminal(&harness->root().ui()));
        if (!pair)
            return true;
        runTask(anz()->startConnection());
        // The pairing flow and the connection are separate values, so both are awaited: the flow
        // has to be activated and the terminal logged in.
        return harness->waitUntil([this] {
            return anz()->pairingFlowStatus() == Pairing::activated &&
                   anz()->connectionStatus() == Connection::loggedIn;
        });
    }
    AnzState *anz() { return harness->root().anzState(); }

    // Fills the cart on "/cart" and pays by ANZ; true once the charge dialog shows.
    bool submitAnzOrder() {
        // The dialogs open on top of this page, and the tests expect to be back on "/cart" when a
        // charge fails.
        if (!harness->showRoute(QStringLiteral("/cart")))
            return false;
        CartState *cart = harness->root().cartState();
        cart->addToCart({}, product(QStringLiteral("laksa"), 1650), std::nullopt, [] {});
        cart->updatePaymentMethod(PaymentMethod::ANZPOS);
        runTask(cart->createOrder());
        return harness->waitForItem(QStringLiteral("dialog:AnzTransactionDialog")) != nullptr;
    }
    // Finds the current view by probing for its item, and gives an empty string when none of the
    // four is on screen. Tests poll it, because the view changes as terminal events arrive.
    [[nodiscard]] QString view() const {
        for (const QString name : {"idle", "processing", "completed", "failed"}) {
            if (harness->item(QStringLiteral("anzTransaction.view:") + name))
                return name;
        }
        return {};
    }

    // The harness is declared after the printer and the host that it uses, so it would also be
    // destroyed before them if the destructor had not already done so.
    FakeNetworkPrinter printer;
    embedder::EmbedderHost host;
    std::unique_ptr<testsupport::ScreenHarness> harness;
};
} // namespace

// Each test function builds its own AnzRig, and with it its own kiosk. What carries over between
// tests is static, such as the simulator's script and the Payspi state, and the rig sets these
// again.
class TestAnzScreens : public QObject {
    Q_OBJECT
private slots:
    void purchase_data();
    void purchase();
    void chargeDialogBeforeAPurchase();
    void unavailableTerminal_data();
    void unavailableTerminal();
    void pairingProgress_data();
    void pairingProgress();
    void unpair();
    void panel_data();
    void panel();
};

// A row joins a scripted purchase, its delay and the way the dialog ends. An empty error marks a
// row that must end paid; a text marks one that must leave the order unpaid.
void TestAnzScreens::purchase_data() {
    QTest::addColumn<int>("purchase"); // SimulatorScript::Purchase
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<QString>("finish"); // "countdown", "ok", "cancel" or "close"
    QTest::addColumn<QString>("error");
    using P = SimulatorScript::Purchase;
    // The 60 ms delay leaves time to see the processing view, and the countdown then runs at
    // AnzRig's 20 ms a tick.
    QTest::newRow("approved, completed by the countdown") << int(P::approved) << 60 << "countdown"
                                                          << "";
    // Without a delay the approval can overtake the drawing of the dialog. A finish of "none"
    // therefore skips the completed view, and the zero delay skips the processing view.
    QTest::newRow("approved before the first frame") << int(P::approved) << 0 << "none"
                                                     << "";
    QTest::newRow("approved, OK pressed") << int(P::approved) << 60 << "ok"
                                          << "";
    QTest::newRow("declined") << int(P::declined) << 30 << "close"
                              << "Transaction declined";
    // The script would approve after 30 seconds, so the tap on cancel comes long before the
    // terminal's answer.
    QTest::newRow("cancelled") << int(P::approved) << 30000 << "cancel"
                               << "Transaction cancelled";
}

void TestAnzScreens::purchase() {
    QFETCH(int, purchase);
    QFETCH(int, delayMs);
    QFETCH(QString, finish);
    QFETCH(QString, error);
    // Paired with no delay. The 25 is the terminal's own surcharge in cents, which the completed
    // view shows as "$0.25".
    AnzRig rig(script(SimulatorScript::Pairing::ok, SimulatorScript::Purchase(purchase), 0, 25));
    QVERIFY(rig.start(true));
    // Only the purchase waits; pairing above answered at once.
    timapisim::TimApiSimulator::setScript(
        script(SimulatorScript::Pairing::ok, SimulatorScript::Purchase(purchase), delayMs, 25));
    testsupport::ScreenHarness &h = *rig.harness;
    // Has to follow the rig, whose constructor sets the tick to 20 ms.
    if (finish == QLatin1String("ok"))
        AnzTransactionDialogState::setTickMsForTesting(60000); // only the button can end it
    QVERIFY(rig.submitAnzOrder());
    // Kept now, because the database is asked for this order after the payment has emptied the
    // cart.
    const QString orderUuid = h.root().cartState()->order()->uuid;

    if (delayMs > 0) {
        // Polled, since the dialog can be up before its view has moved on to processing.
        QTRY_COMPARE(rig.view(), QStringLiteral("processing"));
        QCOMPARE(h.textOf(QStringLiteral("anzTransaction.amount")), QStringLiteral("$16.50"));
        // The surcharge line shows while a purchase runs. In the idle view of
        // chargeDialogBeforeAPurchase() it is absent, although a surcharge is passed in there too.
        QVERIFY(h.item(QStringLiteral("anzTransaction.posSurcharge")));
        if (finish == QLatin1String("cancel")) {
            h.shot(QStringLiteral("AnzTransactionDialog-processing"));
            QVERIFY(h.tap(QStringLiteral("anzTransaction.cancel")));
        }
    }

    if (error.isEmpty()) {
        if (finish == QLatin1String("countdown") || finish == QLatin1String("ok")) {
            QTRY_COMPARE(rig.view(), QStringLiteral("completed"));
            QCOMPARE(h.textOf(QStringLiteral("anzTransaction.terminalSurcharge")), QStringLiteral("$0.25"));
            if (finish == QLatin1String("ok")) {
                // At 60 seconds a tick the countdown still stands at its first value, 3, so the
                // label can be compared exactly.
                QCOMPARE(h.textOf(QStringLiteral("anzTransaction.ok")), QStringLiteral("OK (3)"));
                h.shot(QStringLiteral("AnzTransactionDialog-completed"));
                QVERIFY(h.tap(QStringLiteral("anzTransaction.ok")));
            }
        }
        // The three approved rows meet here, whether the countdown, the button or an early
        // approval ended the dialog.
        QVERIFY(h.waitUntil(
            [&] { return h.root().navigator()->currentRoute() == QLatin1String("/order_complete"); }));
        // The slip is printed in its own time. Once its connection has closed, its bytes are
        // complete and can be searched.
        QVERIFY(rig.printer.waitForClosed(1));
        // Repeated and late terminal news change nothing: no second slip, no second hand-over.
        emit payspi::Payspi::transport().event(
            {{"type", "transactionCompleted"},
             {"receipts", QVariantList{QVariantMap{{"recipient", "CARDHOLDER"}, {"value", "AGAIN"}}}}});
        // A late error for the finished purchase must not undo it: the order is checked for PAID
        // after this event.
        emit payspi::Payspi::transport().event({{"type", "error"},
                                                {"source", "transactionCompleted"},
                                                {"message", "late"},
                                                {"localizedMessage", "late"}});
        // Something that should not happen cannot be awaited, so a fixed pause gives a second slip
        // or route change time to show itself before the checks.
        QTest::qWait(100);
        QCOMPARE(rig.printer.connections().size(), 1); // the cardholder's copy, once
        QVERIFY(rig.printer.allBytes().contains("CARDHOLDER COPY"));
        QVERIFY(!rig.printer.allBytes().contains("MERCHANT COPY"));
        QCOMPARE(h.root().database().getOrderById(orderUuid)->paymentStatus, PaymentStatus::PAID);
        QVERIFY(h.root().cartState()->items().isEmpty());
        QCOMPARE(h.root().navigator()->currentRoute(), QStringLiteral("/order_complete"));
    } else {
        QTRY_COMPARE(rig.view(), QStringLiteral("failed"));
        // The declined and cancelled rows end in the same view, and the text tells them apart.
        QCOMPARE(h.textOf(QStringLiteral("anzTransaction.errorText")), error);
        QVERIFY(h.item(QStringLiteral("anzTransaction.retry")));
        if (finish == QLatin1String("close"))
            h.shot(QStringLiteral("AnzTransactionDialog-failed"));
        // Leaves by close and not by retry, so no second purchase starts and the failed order can
        // be inspected as it stands.
        QVERIFY(h.tap(QStringLiteral("anzTransaction.close")));
        QVERIFY(h.waitGone(QStringLiteral("dialog:AnzTransactionDialog")));
        // Back on the cart: the order unpaid, the lines kept for another try.
        QCOMPARE(h.root().navigator()->currentRoute(), QStringLiteral("/cart"));
        QVERIFY(h.root().database().getOrderById(orderUuid)->paymentStatus != PaymentStatus::PAID);
        QCOMPARE(h.root().cartState()->items().size(), 1);
        // A purchase that did not go through must not have reached the printer by the time the
        // dialog is gone.
        QVERIFY(rig.printer.connections().isEmpty());
    }
    SCREEN_VERIFY_CLEAN(h);
}

// Shown with no purchase running: ready, and "Cancel" only closes it.
void TestAnzScreens::chargeDialogBeforeAPurchase() {
    AnzRig rig(script(SimulatorScript::Pairing::ok, SimulatorScript::Purchase::approved));
    QVERIFY(rig.start(true));
    testsupport::ScreenHarness &h = *rig.harness;
    // Opened directly and not through the cart, so there is no purchase behind it and the view
    // stays idle.
    QVERIFY(h.openDialog(QStringLiteral("AnzTransactionDialog"),
                         {{"amount", 1650}, {"surcharge", 18}, {"transactionId", "t-1"}}));
    QVERIFY(h.waitForItem(QStringLiteral("anzTransaction.view:idle")));
    QCOMPARE(h.textOf(QStringLiteral("anzTransaction.statusLine")),
             QStringLiteral("Ready to process payment"));
    QCOMPARE(h.textOf(QStringLiteral("anzTransaction.amount")), QStringLiteral("$16.50"));
    QVERIFY(!h.item(QStringLiteral("anzTransaction.posSurcharge")));
    h.shot(QStringLiteral("AnzTransactionDialog-idle"));
    QVERIFY(h.tap(QStringLiteral("anzTransaction.cancel")));
    QVERIFY(h.waitGone(QStringLiteral("dialog:AnzTransactionDialog")));
    // Cancelling with nothing in progress must leave the transaction status where it was.
    QCOMPARE(rig.anz()->transactionStatus(), AnzState::ANZTransactionStatus::idle);
    SCREEN_VERIFY_CLEAN(h);
}

void TestAnzScreens::unavailableTerminal_data() {
    QTest::addColumn<bool>("paired");
    // Both rows end on the same page by different ways: a logged-in terminal whose purchase
    // reports an error, and one that was set up but not logged in when the order was made.
    QTest::newRow("connection lost during the purchase") << true;
    QTest::newRow("terminal never logged in") << false;
}

void TestAnzScreens::unavailableTerminal() {
    QFETCH(bool, paired);
    AnzRig rig(script(SimulatorScript::Pairing::ok, SimulatorScript::Purchase::error, 0));
    QVERIFY(rig.start(paired));
    testsupport::ScreenHarness &h = *rig.harness;
    // Repeats the steps of submitAnzOrder(), because that helper waits for the charge dialog,
    // which must not be on screen here.
    QVERIFY(h.showRoute(QStringLiteral("/cart")));
    CartState *cart = h.root().cartState();
    cart->addToCart({}, product(QStringLiteral("laksa"), 1650), std::nullopt, [] {});
    cart->updatePaymentMethod(PaymentMethod::ANZPOS);
    runTask(cart->createOrder());
    QVERIFY(h.waitForItem(QStringLiteral("dialog:PaymentUnavailablePage")));
    // Asked once the unavailable page is up, so that the charge dialog cannot still be waiting
    // behind it.
    QVERIFY(!h.item(QStringLiteral("dialog:AnzTransactionDialog")));
    // The wording tells the two causes apart: the paired row gets the dialog state's own message,
    // the other a text saying that the terminal is not ready.
    QCOMPARE(h.textOf(QStringLiteral("paymentUnavailable.message")),
             paired ? AnzTransactionDialogState::kUnavailableMessage
                    : QStringLiteral("ANZ terminal is not ready. Please contact the counter for assistance"));
    h.shot(QStringLiteral("PaymentUnavailablePage-") + (paired ? "lost" : "notReady"));
    QVERIFY(h.tap(QStringLiteral("paymentUnavailable.area"))); // a tap is not enough
    QVERIFY(h.item(QStringLiteral("dialog:PaymentUnavailablePage")));
    // Holding the page closes it. The checks that follow show that this leads back to the cart
    // with its one line kept.
    QVERIFY(h.longPress(QStringLiteral("paymentUnavailable.area")));
    QVERIFY(h.waitGone(QStringLiteral("dialog:PaymentUnavailablePage")));
    QCOMPARE(h.root().navigator()->currentRoute(), QStringLiteral("/cart"));
    QCOMPARE(cart->items().size(), 1);
    SCREEN_VERIFY_CLEAN(h);
}

void TestAnzScreens::pairingProgress_data() {
    QTest::addColumn<int>("pairing");         // SimulatorScript::Pairing
    QTest::addColumn<QVariantList>("events"); // sent by the test after the connect call
    QTest::addColumn<QString>("status");
    // The expected look of the three steps in order. "number" is a step not reached yet,
    // "progress" the one being worked on, "done" a finished one and "error" the one that failed.
    QTest::addColumn<QStringList>("marks");
    // True in the idle and failed rows, where no pairing chain is running that a second start
    // could disturb.
    QTest::addColumn<bool>("reconnect");
    using P = SimulatorScript::Pairing;
    // The success events that move a silent terminal's flow on: connected leads to loggingIn, and
    // loggedIn after it leads to activating.
    const QVariantMap connected{{"type", "connectCompleted"}, {"status", "success"}};
    const QVariantMap loggedIn{{"type", "loginCompleted"}, {"status", "success"}};
    // A list with one invalid QVariant marks the row that does not call startConnection() at all.
    // An empty list, as in the next row, means that the call is made and no events follow.
    QTest::newRow("idle") << int(P::silent) << QVariantList{QVariant()} << "idle"
                          << QStringList{"progress", "number", "number"} << true;
    QTest::newRow("connecting") << int(P::silent) << QVariantList{} << "connecting"
                                << QStringList{"progress", "number", "number"} << false;
    QTest::newRow("loggingIn") << int(P::silent) << QVariantList{connected} << "loggingIn"
                               << QStringList{"done", "progress", "number"} << false;
    QTest::newRow("activating") << int(P::silent) << QVariantList{connected, loggedIn} << "activating"
                                << QStringList{"done", "done", "progress"} << false;
    // This row and the failed one send no events, because the simulator's scripted answers carry
    // the chain to its end.
    QTest::newRow("activated") << int(P::ok) << QVariantList{} << "activated"
                               << QStringList{"done", "done", "done"} << false;
    QTest::newRow("failed") << int(P::failed) << QVariantList{} << "failed"
                            << QStringList{"error", "number", "number"} << true;
}

void TestAnzScreens::pairingProgress() {
    QFETCH(int, pairing);
    QFETCH(QVariantList, events);
    QFETCH(QString, status);
    QFETCH(QStringList, marks);
    QFETCH(bool, reconnect);
    AnzRig rig(script(SimulatorScript::Pairing(pairing), SimulatorScript::Purchase::approved));
    // Set up but not connected, so that the test itself decides whether the chain starts and how
    // far it gets.
    QVERIFY(rig.start(false));
    testsupport::ScreenHarness &h = *rig.harness;
    // A default-built QVariant is not valid, which picks out the idle row. The size is tested
    // first, so first() is not called on an empty list.
    const bool idle = events.size() == 1 && !events.first().isValid();
    if (!idle) {
        runTask(rig.anz()->startConnection());
        for (const QVariant &e : events)
            emit payspi::Payspi::transport().event(e.toMap());
    }
    // Opened after the events went out, so the dialog has to draw the status it finds and cannot
    // rely on having seen each step.
    QVERIFY(h.openDialog(QStringLiteral("AnzConnectUI")));
    QVERIFY(h.waitForItem(QStringLiteral("anzConnect.status:") + status));
    // Looks for names such as "anzConnect.step:0:done". The index starts at 0, and marks holds one
    // entry for each of the three steps.
    for (int i = 0; i < 3; ++i)
        QVERIFY2(h.item(QStringLiteral("anzConnect.step:%1:%2").arg(i).arg(marks.at(i))),
                 qPrintable(marks.at(i)));
    // Compared in both directions: the button must be missing while the chain runs or has
    // succeeded, and not merely present when it is wanted.
    QCOMPARE(h.item(QStringLiteral("anzConnect.reconnect")) != nullptr, reconnect);
    h.shot(QStringLiteral("AnzConnectUI-") + status);
    if (status == QLatin1String("failed")) {
        // The terminal answered the status request: it is not logged in.
        QTRY_COMPARE(rig.anz()->connectionStatus(), Connection::disconnected);
        // Reconnect runs the chain again; with a terminal that now answers it ends activated.
        timapisim::TimApiSimulator::setScript(
            script(SimulatorScript::Pairing::ok, SimulatorScript::Purchase::approved));
        // The new script has to be in place before this tap, or the chain would meet the failing
        // terminal again.
        QVERIFY(h.tap(QStringLiteral("anzConnect.reconnect")));
        QVERIFY(h.waitForItem(QStringLiteral("anzConnect.status:activated")));
        QTRY_COMPARE(rig.anz()->connectionStatus(), Connection::loggedIn);
    }
    QVERIFY(h.tap(QStringLiteral("anzConnect.close")));
    QVERIFY(h.waitGone(QStringLiteral("dialog:AnzConnectUI")));
    SCREEN_VERIFY_CLEAN(h);
}

void TestAnzScreens::unpair() {
    AnzRig rig(script(SimulatorScript::Pairing::ok, SimulatorScript::Purchase::approved, 0));
    // Unpairing needs a terminal that is logged in, so this starts with the full pairing.
    QVERIFY(rig.start(true));
    testsupport::ScreenHarness &h = *rig.harness;
    // The unpair chain waits at its first step: the dialog has no way out yet.
    timapisim::TimApiSimulator::setScript(
        script(SimulatorScript::Pairing::ok, SimulatorScript::Purchase::approved, 30000));
    runTask(rig.anz()->startDeactivate());
    QVERIFY(h.openDialog(QStringLiteral("UnpairUI")));
    QVERIFY(h.waitForItem(QStringLiteral("unpairUi.status:idle")));
    QVERIFY(!h.item(QStringLiteral("unpairUi.close")));
    h.shot(QStringLiteral("UnpairUI-idle"));
    // The plugin reports the end: deactivate, logout, disconnect, disposed.
    for (const char *type : {"deactivateCompleted", "logoutCompleted"})
        emit payspi::Payspi::transport().event({{"type", type}});
    // The event that ends the chain: after it the dialog reports completion, the connection counts
    // as disconnected and the pairing flow is back at idle, ready for a new pairing.
    emit payspi::Payspi::transport().event({{"type", "disposed"}, {"status", "success"}});
    QVERIFY(h.waitForItem(QStringLiteral("unpairUi.status:disposed")));
    QCOMPARE(h.textOf(QStringLiteral("unpairUi.text")), QStringLiteral("Unpair Completed"));
    QCOMPARE(rig.anz()->connectionStatus(), Connection::disconnected);
    QCOMPARE(rig.anz()->pairingFlowStatus(), Pairing::idle);
    h.shot(QStringLiteral("UnpairUI-disposed"));
    // The same open dialog also takes an error, which replaces the completed text. The failed view
    // is thus checked without a second rig.
    emit payspi::Payspi::transport().event({{"type", "unpairError"}});
    QVERIFY(h.waitForItem(QStringLiteral("unpairUi.status:failed")));
    QCOMPARE(h.textOf(QStringLiteral("unpairUi.text")), QStringLiteral("Unpair Failed"));
    h.shot(QStringLiteral("UnpairUI-failed"));
    // The close button, absent while the chain was waiting, is there once the chain has ended.
    QVERIFY(h.tap(QStringLiteral("unpairUi.close")));
    QVERIFY(h.waitGone(QStringLiteral("dialog:UnpairUI")));
    SCREEN_VERIFY_CLEAN(h);
}

void TestAnzScreens::panel_data() {
    QTest::addColumn<QString>("state"); // "loggedOut", "pairing" or "loggedIn"
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("absent");
    // The pair and unpair buttons exclude each other: a row that expects one on screen expects the
    // other to be absent.
    QTest::newRow("logged out") << "loggedOut" << QStringList{"anzComponent.pair", "anzComponent.save"}
                                << QStringList{"anzComponent.unpair"};
    QTest::newRow("pairing") << "pairing" << QStringList{"anzComponent.pair"}
                             << QStringList{"anzComponent.unpair"};
    QTest::newRow("logged in") << "loggedIn" << QStringList{"anzComponent.unpair", "anzComponent.save"}
                               << QStringList{"anzComponent.pair"};
}

void TestAnzScreens::panel() {
    QFETCH(QString, state);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, absent);
    const bool loggedIn = state == QLatin1String("loggedIn");
    // A silent terminal leaves the pairing row unfinished for as long as the test looks at it. The
    // other two rows get one that answers.
    AnzRig rig(script(state == QLatin1String("pairing") ? SimulatorScript::Pairing::silent
                                                        : SimulatorScript::Pairing::ok,
                      SimulatorScript::Purchase::approved));
    // Pairs for the logged-in row alone. The pairing row starts its own chain below and does not
    // wait for it, since it would not end.
    QVERIFY(rig.start(loggedIn));
    testsupport::ScreenHarness &h = *rig.harness;
    if (state == QLatin1String("pairing"))
        runTask(rig.anz()->startConnection());
    // On a white panel, as the settings page shows it.
    QQmlComponent made(&h.engine());
    // The URL gives the inline text a location, which QML uses to resolve relative names and to
    // report errors.
    made.setData("import QtQuick\nimport Vornex\nRectangle { color: \"white\"\n"
                 "AnzComponent { x: 40; y: 40; width: 640; height: 1100 } }",
                 QUrl(QStringLiteral("qrc:/Vornex/components/anz/AnzComponentPanel.qml")));
    // create() leaves ownership with the caller. If it fails, the cast yields null and the next
    // check prints the component's error. Declared after the rig, the view is destroyed before the
    // window and engine it lives in.
    std::unique_ptr<QQuickItem> view(qobject_cast<QQuickItem *>(made.create()));
    QVERIFY2(view, qPrintable(made.errorString()));
    // Sets the visual parent, which puts the panel into the scene. Ownership stays with the
    // unique_ptr.
    view->setParentItem(h.window()->contentItem());
    view->setPosition({180, 300});
    // The component is 640 wide and starts at x 40, so a width of 720 leaves a margin of 40 on
    // either side.
    view->setSize({720, 1200});
    // The address comes from AnzRig's preferences. Waiting for it lets the component load its
    // values before the buttons are looked up.
    QTRY_COMPARE(h.textOf(QStringLiteral("anzComponent.ipAddressText")), QStringLiteral("10.1.1.20"));
    for (const QString &name : shown)
        QVERIFY2(h.item(name), qPrintable(name));
    for (const QString &name : absent)
        QVERIFY2(!h.item(name), qPrintable(name));
    // Once logged in, the save button is still on screen but disabled, which is why that row also
    // lists it as shown.
    QCOMPARE(h.item(QStringLiteral("anzComponent.save"))->isEnabled(), !loggedIn);
    if (state == QLatin1String("pairing")) {
        // The button stays in place with a changed label and is disabled, so a tap cannot start a
        // second chain.
        QCOMPARE(h.textOf(QStringLiteral("anzComponent.pair")), QStringLiteral("Pairing . . ."));
        QVERIFY(!h.item(QStringLiteral("anzComponent.pair"))->isEnabled());
    }
    h.shot(QStringLiteral("AnzComponent-") + state);
    // The tap has to land in all three states, and what differs is whether the pad follows. Where
    // none is expected the wait is cut to 200 ms, since it would run its full length; the other
    // rows may take up to 5 seconds.
    QVERIFY(h.tap(QStringLiteral("anzComponent.ipAddress")));
    // While logged in the address is read-only: the pad never opens.
    QCOMPARE(h.waitForItem(QStringLiteral("dialog:EftposIpAndSerialDialog"), loggedIn ? 200 : 5000) !=
                 nullptr,
             !loggedIn);
    SCREEN_VERIFY_CLEAN(h);
}

// The screens are Qt Quick items in a window, so these tests need a GUI application object and not
// just a core one.
QTEST_MAIN(TestAnzScreens)
#include "tst_anzscreens.moc"
