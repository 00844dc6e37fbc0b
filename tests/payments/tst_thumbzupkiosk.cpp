// A Thumbzup card purchase from the cart: the kiosk's start-up pairs with a local TLS terminal,
// the card transaction dialog follows the sale, and each outcome leaves the order and the cart as
// the customer and the staff expect. Also the dialog's view for every terminal state.
#include "FakeThumbzupTerminal.h"
#include "ScreenHarness.h"
#include "TaskRunner.h"

#include "db/AppDatabase.h"
#include "l10n/LocalizedTexts.h"
#include "models/Setting.h"
#include "payspi/client/Payspi.h"
#include "payspi/client/ThumbzUpWebSocket.h"
#include "states/AppRoot.h"
#include "states/AppState.h"
#include "states/CartState.h"
#include "states/SpiState.h"
#include "utils/Preferences.h"
#include "utils/SecretStore.h"
#include "utils/ui/Navigator.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace std::chrono_literals;
using Outcome = FakeThumbzupTerminal::Outcome;

// QTest carries data columns as QVariant, so the enum needs a metatype before addColumn and QFETCH
// can use it. The macro specialises a template of Qt's, which is why it stands outside the
// anonymous namespace.
Q_DECLARE_METATYPE(FakeThumbzupTerminal::Outcome)

namespace {
// Used both for the harness options and for fetchStoreDetail() in start(), so the store that is
// loaded is the one the kiosk is set up for.
const QString kStore = QStringLiteral("5d0c1f7e-2a3b-4c5d-8e9f-0a1b2c3d4e5f");
// One set of keys serves both ends: the fake terminal gets it whole, and the rig gives the kiosk
// the merchant ID through the preferences and the other three through the secret store. A change
// here reaches both sides together.
const FakeThumbzupTerminal::Keys kKeys{
    QStringLiteral("1c2d3e4f-5a6b-4c7d-8e9f-a0b1c2d3e4f5"), QStringLiteral("MERCHANT-9"),
    QStringLiteral("a2l0Y2hlbi1zZWNyZXQta2V5LWZvci10ZXN0cw=="), QStringLiteral("KITCHEN0ACCESS0KEY01")};

// A version 5 UUID is computed from the name alone, so "dumplings" gets the same product ID on
// each run.
Product product(const QString &id, qint64 price) {
    Product p;
    p.id = QUuid::createUuidV5(QUuid(), id).toString(QUuid::WithoutBraces);
    p.name = QStringLiteral("Product ") + id;
    p.price = price;
    return p;
}

// Does nothing and reports nothing: the test plays the terminal's events itself.
class QuietTransport : public payspi::PayspiPlatform {
public:
    // The lone co_return makes the body a coroutine that finishes without waiting, so a caller
    // awaiting it goes straight on. The other task-returning overrides work the same way.
    QCoro::Task<> init(const std::optional<QString> &, const std::optional<QString> &,
                       const payspi::PayspiInitOptions &) override {
        co_return;
    }
    QCoro::Task<> start() override { co_return; }
    QCoro::Task<> pair() override { co_return; }
    QCoro::Task<> setPosId(const QString &) override { co_return; }
    QCoro::Task<> setSerialNumber(const QString &) override { co_return; }
    QCoro::Task<> setEftposAddress(const QString &) override { co_return; }
    QCoro::Task<> setSignatureFlowOnEftpos(bool) override { co_return; }
    QCoro::Task<> setPromptForCustomerCopyOnEftpos(bool) override { co_return; }
    void setAppKey(const QString &) override {}
    void setMerchantId(const QString &) override {}
    void setUsername(const QString &) override {}
    void setSecrets(const QVariantMap &) override {}
    QCoro::Task<> ackFlowEndedAndBackToIdle() override { co_return; }
    // Reports success but no outcome, which leaves the purchase open until dialogViews() plays an
    // event into SpiState.
    QCoro::Task<> initiatePurchaseTx(const QString &, int, int, int, bool) override { co_return; }
    QCoro::Task<> cancelTransaction() override { co_return; }
    QCoro::Task<> acceptSignature(bool) override { co_return; }
    // The handler is dropped, so nothing can call back from this transport. Events enter through
    // SpiState::subscribeSpiEvents() instead.
    void handleMethodCall(payspi::PayspiMethodCallHandler) override {}
};

// The kiosk set up for a Thumbzup terminal, an offline order ready for the cart.
struct ThumbzupRig {
    // Prepares everything but starts nothing in the kiosk: the terminal listens first, then the
    // transport factory learns its port, then the harness is built with the matching settings. The
    // caller must still call start() and check its result.
    ThumbzupRig(const FakeThumbzupCertificate &cert, Outcome outcome)
        : terminal(cert, kKeys) {
        terminal.outcome = outcome;
        // Must come before the settings are filled, because they copy the port by value.
        terminal.listen();
        payspi::ThumbzUpSettings settings;
        settings.terminalDomain = QStringLiteral("0.0.1"); // "127.0.0.1"
        settings.port = terminal.port();
        // The terminal's own certificate is passed as the authority, since no system store would
        // know a certificate made for this test run.
        settings.caCertificates = {cert.certificate};
        // Well below the 10000 ms that purchase() waits for an end view or route, so a sale that
        // runs into this timeout can still show its result within the test's wait.
        settings.saleTimeout = 2s;
        // Payspi is shared by the whole process, so what an earlier row left is dropped before
        // this rig's factory goes in.
        payspi::Payspi::reset();
        // The settings are captured by value because the factory outlives this constructor's local
        // variable. Other transport types get null, so a kiosk that picked the wrong type would
        // not reach the terminal.
        payspi::Payspi::setTransportFactory([settings](const QString &type) {
            return type == QLatin1String("THUMBZUP") ? std::make_unique<payspi::ThumbzUpWebSocket>(settings)
                                                     : nullptr;
        });
        testsupport::ScreenHarness::Options options;
        options.storeId = kStore;
        options.prepare = [](Preferences &prefs) {
            prefs.setString(QStringLiteral("spiType"), QStringLiteral("THUMBZUP"));
            prefs.setString(QStringLiteral("serialNumber"), QStringLiteral("127"));
            prefs.setString(QStringLiteral("merchantId"), kKeys.merchantID);
            prefs.setString(QStringLiteral("username"), QStringLiteral("front"));
            Setting setting;
            // The order is handled offline, so the test needs no server; purchase() reads it back
            // from the local database.
            setting.offlineMode = true;
            prefs.setString(QStringLiteral("setting"), QString::fromUtf8(setting.toJson().toJson()));
        };
        // The callback reaches the secret store through the member harness, which is still null
        // while make_unique runs. It may therefore be called only after this constructor has
        // assigned it, and the rig must stay at its address because this is captured.
        options.configure = [this](AppRoot &) {
            harness->secrets().set(QStringLiteral("thumbzupAppKey"), kKeys.applicationKey);
            harness->secrets().set(QStringLiteral("thumbzupAccessKey"), kKeys.accessKey);
            harness->secrets().set(QStringLiteral("thumbzupSecretKey"), kKeys.secretKey);
        };
        harness = std::make_unique<testsupport::ScreenHarness>(options);
    }
    // The app goes first, while the terminal still listens and Payspi is still in place. Clearing
    // the factory last keeps the next test from connecting to this rig's port.
    ~ThumbzupRig() {
        harness.reset();
        payspi::Payspi::reset();
        payspi::Payspi::setTransportFactory({});
    }

    // The home screen's start-up pairs by itself: the settings are complete. It runs here at once
    // rather than after the home screen's delay; the next route replaces the home screen.
    bool start() {
        if (!harness->start())
            return false;
        // runTask() waits for the task, so the store's details are fetched before the start-up
        // begins.
        runTask(harness->root().appState()->fetchStoreDetail(kStore));
        SpiState *spi = harness->root().spiState();
        runTask(spi->startUp(&harness->root().ui()));
        // The end of startUp() is not taken as proof of a connection: the status is polled for up
        // to ten seconds, and a timeout returns false for the caller's QVERIFY.
        return harness->waitUntil([spi] { return spi->status() == payspi::SpiStatus::PAIRED_CONNECTED; },
                                  10000);
    }

    // Puts a single line in the cart, chooses card payment and creates the order, in that order,
    // because createOrder() works on the cart as it stands. Returns true once the card dialog is
    // on screen; the sale's outcome is left to the caller.
    bool submitCardOrder() {
        if (!harness->showRoute(QStringLiteral("/cart")))
            return false;
        CartState *cart = harness->root().cartState();
        cart->addToCart({}, product(QStringLiteral("dumplings"), 1250), std::nullopt, [] {});
        cart->updatePaymentMethod(PaymentMethod::ASSEMBLYPAYMENT);
        runTask(cart->createOrder());
        return harness->waitForItem(QStringLiteral("dialog:EftposPaymentConfirmDialog")) != nullptr;
    }

    // Declared before the harness and so destroyed after it, which keeps the terminal alive for as
    // long as the app may talk to it.
    FakeThumbzupTerminal terminal;
    std::unique_ptr<testsupport::ScreenHarness> harness;
};

// Removes the warnings that a failed, ended or repeated sale is expected to log and returns the
// rest, so an empty list means a pass. It edits a copy; the harness keeps its full list.
QStringList unexpectedWarnings(const testsupport::ScreenHarness &h) {
    QStringList lines = h.warnings();
    lines.removeIf([](const QString &line) {
        // These match anywhere in the line, so a prefix or a reference in the message does no
        // harm. Each added text hides that warning from every purchase and dialog view row.
        return line.contains(QLatin1String("EFTPOS transaction failed")) ||
               line.contains(QLatin1String("ignored; the purchase has ended")) ||
               line.contains(QLatin1String("ignored; none runs")) ||
               line.contains(QLatin1String("card-terminal event"));
    });
    return lines;
}
} // namespace

class TestThumbzupKiosk : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void purchase_data();
    void purchase();
    void dialogViews_data();
    void dialogViews();
    void pairingDialogFollowsTheTerminal();

private:
    // A member rather than a local, so the directory with the certificate files lasts until the
    // test object goes.
    QTemporaryDir m_dir;
    FakeThumbzupCertificate m_cert;
};

// Runs once before the other slots. If it fails, Qt Test skips them, so they can use m_cert
// without checking it again.
void TestThumbzupKiosk::initTestCase() {
    QString why;
    m_cert = FakeThumbzupCertificate::make(m_dir.path(), &why);
    QVERIFY2(!m_cert.isNull(), qPrintable(why));
}

// An empty endView selects the success branch of purchase(), where the cancelled column is not
// looked at. In the other rows endView is the dialog's view before staff close it and endRoute is
// the page after that.
void TestThumbzupKiosk::purchase_data() {
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("endView"); // empty: straight on to the order-completed page
    QTest::addColumn<QString>("endRoute");
    QTest::addColumn<bool>("cancelled"); // the order is cancelled on close
    QTest::newRow("approved") << Outcome::Approve << ""
                              << "/order_complete" << false;
    // Expects exactly what a single approval gives: the second answer must not start another sale
    // or move the customer off the completed page.
    QTest::newRow("approval repeated") << Outcome::ApproveTwice << ""
                                       << "/order_complete" << false;
    QTest::newRow("declined") << Outcome::Decline << "TxFaild"
                              << "/order_failed" << true;
    QTest::newRow("terminal error") << Outcome::Error << "TxFaild"
                                    << "/order_failed" << true;
    // The connection drops before an answer, so nobody knows whether the card was charged. The
    // page is the same as for a decline, but the order is not cancelled.
    QTest::newRow("closed mid-sale") << Outcome::CloseMidSale << "TxUnknown"
                                     << "/order_failed" << false;
}

void TestThumbzupKiosk::purchase() {
    QFETCH(Outcome, outcome);
    QFETCH(QString, endView);
    QFETCH(QString, endRoute);
    QFETCH(bool, cancelled);
    ThumbzupRig rig(m_cert, outcome);
    QVERIFY(rig.start());
    testsupport::ScreenHarness &h = *rig.harness;
    QVERIFY(rig.submitCardOrder());
    // Noted before the outcome arrives, because the cart is emptied after an approval while the
    // order must still be found in the database.
    const QString orderUuid = h.root().cartState()->order()->uuid;
    const auto route = [&h] {
        return h.root().navigator()->currentRoute();
    };

    if (endView.isEmpty()) {
        QVERIFY(h.waitUntil([&] { return route() == endRoute; }, 10000));
        // Read from the database rather than from the cart, so this proves that the payment was
        // saved.
        const std::optional<Order> stored = h.root().database().getOrderById(orderUuid);
        QVERIFY(stored);
        QCOMPARE(stored->paymentStatus, PaymentStatus::PAID);
        QVERIFY(h.root().cartState()->items().isEmpty());
        QTest::qWait(100); // a late or repeated answer would arrive now
        QCOMPARE(route(), endRoute);
        // Checked after the pause, so a second sale started by the repeated approval would be
        // counted too.
        QCOMPARE(rig.terminal.sales(), 1);
        // The finished flow has been cleared, so it cannot show up in the next customer's dialog.
        QVERIFY(!h.root().spiState()->txFlowState());
    } else {
        // The view's name is part of the item name, so the row's text must match it letter for
        // letter.
        QVERIFY(h.waitForItem(QStringLiteral("eftposPaymentConfirm.view:") + endView, 10000));
        h.shot(QStringLiteral("EftposPaymentConfirmDialog-thumbzup-") +
               QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        // Until staff close it, the order stays unpaid and the cart keeps its lines.
        const std::optional<Order> stored = h.root().database().getOrderById(orderUuid);
        QVERIFY(stored);
        QVERIFY(stored->paymentStatus != PaymentStatus::PAID);
        QCOMPARE(h.root().cartState()->items().size(), 1);
        QVERIFY(h.tap(QStringLiteral("eftposPaymentConfirm.close")));
        QVERIFY(h.waitUntil([&] { return route() == endRoute; }));
        // Read again because the earlier copy is a snapshot from before the close and would not
        // show a cancellation.
        const std::optional<Order> after = h.root().database().getOrderById(orderUuid);
        QVERIFY(after->paymentStatus != PaymentStatus::PAID);
        // Comparing two booleans checks both directions: a declined sale must be cancelled, and
        // one closed mid-sale must not be.
        QCOMPARE(after->status == OrderStatus::CANCELLED, cancelled);
        // An unknown outcome keeps the cart: the card may have been charged.
        QCOMPARE(h.root().cartState()->items().isEmpty(), cancelled);
    }
    // Comes last so that warnings from closing the dialog and changing the page count as well.
    const QStringList unexpected = unexpectedWarnings(h);
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1Char('\n'))));
}

// Each row is a terminal state given as an event map plus a connection status, with the view,
// failure line and exact set of buttons the dialog must then show.
void TestThumbzupKiosk::dialogViews_data() {
    QTest::addColumn<QVariantMap>("event"); // empty: none yet
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("amount");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("detail"); // the failure line, empty when hidden
    QTest::addColumn<QStringList>("buttons");
    // Builds a running purchase for "tx-1" and lets the row override single fields. insert()
    // replaces an existing key, so tx({{"finished", true}}) changes that one flag and keeps the
    // rest.
    const auto tx = [](QVariantMap extra) {
        QVariantMap m{{"posRefId", "tx-1"},          {"type", "PURCHASE"},
                      {"amountCents", 1250},         {"finished", false},
                      {"attemptingToCancel", false}, {"awaitingSignatureCheck", false},
                      {"awaitingGltResponse", false}};
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            m.insert(it.key(), it.value());
        return m;
    };
    const QVariantMap signature{{"receiptToSign", "SIGN HERE"}};
    QTest::newRow("waiting") << QVariantMap{} << "PAIRED_CONNECTED" << 1250 << "WaitingTx"
                             << "" << QStringList{"eftposPaymentConfirm.cancel"};
    QTest::newRow("waiting for the connection")
        << tx({}) << "PAIRED_CONNECTING" << 1250 << "WaitingConnection"
        << "" << QStringList{"eftposPaymentConfirm.cancel"};
    QTest::newRow("signature") << tx({{"awaitingSignatureCheck", true},
                                      {"signatureRequiredMessage", signature}})
                               << "PAIRED_CONNECTED" << 1250 << "SignatureRequire"
                               << ""
                               << QStringList{"eftposPaymentConfirm.decline", "eftposPaymentConfirm.accept"};
    // The signature fields are the same as in the row above; only attemptingToCancel is added, so
    // it alone must change the view and take away both signature buttons.
    QTest::newRow("cancelling wins over the signature")
        << tx({{"attemptingToCancel", true},
               {"awaitingSignatureCheck", true},
               {"signatureRequiredMessage", signature}})
        << "PAIRED_CONNECTED" << 1250 << "AttemptingCancelTransaction"
        << "" << QStringList{};
    // A finished flag is not enough to leave the waiting view; the success field must also name an
    // outcome.
    QTest::newRow("finished without an outcome keeps waiting")
        << tx({{"finished", true}, {"success", ""}}) << "PAIRED_CONNECTED" << 1250 << "WaitingTx"
        << "" << QStringList{"eftposPaymentConfirm.cancel"};
    // With both texts present the host's text is shown and "E51" is not. The amount of 5 cents
    // also checks the leading zero in "$0.05".
    QTest::newRow("failed with both texts")
        << tx({{"finished", true},
               {"success", "FAILED"},
               {"response", QVariantMap{{"data", QVariantMap{{"host_response_text", "DECLINED"},
                                                             {"error_detail", "E51"}}}}}})
        << "PAIRED_CONNECTED" << 5 << "TxFaild"
        << "EFTPOS: DECLINED" << QStringList{"eftposPaymentConfirm.close", "eftposPaymentConfirm.retry"};
    QTest::newRow("failed without a response")
        << tx({{"finished", true}, {"success", "FAILED"}}) << "PAIRED_CONNECTED" << 1250 << "TxFaild"
        << "" << QStringList{"eftposPaymentConfirm.close", "eftposPaymentConfirm.retry"};
    // The response is there but its data is empty, which must hide the failure line just as a
    // missing response does.
    QTest::newRow("unknown") << tx({{"finished", true},
                                    {"success", "UNKNOWN"},
                                    {"response", QVariantMap{{"data", QVariantMap{}}}}})
                             << "PAIRED_CONNECTED" << 1250 << "TxUnknown"
                             << "" << QStringList{"eftposPaymentConfirm.close", "eftposPaymentConfirm.retry"};
    // The dialog is opened for "tx-1", so a failure that belongs to "tx-old" must leave it
    // waiting.
    QTest::newRow("event of another purchase")
        << tx({{"posRefId", "tx-old"}, {"finished", true}, {"success", "FAILED"}}) << "PAIRED_CONNECTED"
        << 1250 << "WaitingTx"
        << "" << QStringList{"eftposPaymentConfirm.cancel"};
}

// Drives the dialog without a terminal: SpiState gets the row's status and event directly, then
// the dialog is opened and read.
void TestThumbzupKiosk::dialogViews() {
    QFETCH(QVariantMap, event);
    QFETCH(QString, status);
    QFETCH(int, amount);
    QFETCH(QString, view);
    QFETCH(QString, detail);
    QFETCH(QStringList, buttons);
    payspi::Payspi::reset();
    // The type is ignored, so whichever transport SpiState asks for is the quiet one.
    payspi::Payspi::setTransportFactory([](const QString &) { return std::make_unique<QuietTransport>(); });
    {
        // Lives in its own block so that the app is gone before Payspi is reset below.
        testsupport::ScreenHarness h;
        QVERIFY(h.start());
        SpiState *spi = h.root().spiState();
        // A Termbridge type, so events are matched by their posRefId.
        runTask(spi->init(QStringLiteral("WINDCAVE")));
        // The purchase must be under way before the event is played, since events are matched
        // against its reference.
        runTask(spi->initiatePurchaseTx(QStringLiteral("tx-1"), amount));
        // The row's text must be an exact enumerator name, because the result is dereferenced
        // directly.
        spi->setStatus(*payspi::enumFromName<payspi::SpiStatus>(status));
        if (!event.isEmpty())
            spi->subscribeSpiEvents(QStringLiteral("txFlowStateChanged"), event);
        // Opened after the event, so the dialog has to pick up a state that already exists and
        // cannot rely on a later change.
        QVERIFY(h.openDialog(QStringLiteral("EftposPaymentConfirmDialog"),
                             {{"amount", amount}, {"transactionId", "tx-1"}}));
        QVERIFY2(h.waitForItem(QStringLiteral("eftposPaymentConfirm.view:") + view), qPrintable(view));
        // Only the two amounts used in the rows are known here; a row with a third needs its text
        // added.
        QCOMPARE(h.textOf(QStringLiteral("eftposPaymentConfirm.amount")),
                 amount == 5 ? QStringLiteral("$0.05") : QStringLiteral("$12.50"));
        QQuickItem *detailLine = h.item(QStringLiteral("eftposPaymentConfirm.detail"));
        // The line must be absent, not merely blank, when the row expects no detail.
        QCOMPARE(detailLine != nullptr, !detail.isEmpty());
        if (detailLine)
            QCOMPARE(h.textOf(QStringLiteral("eftposPaymentConfirm.detail")), detail);
        // Goes through all six buttons rather than the row's own list, so an extra button fails as
        // surely as a missing one. No row expects "confirm".
        for (const char *button :
             {"eftposPaymentConfirm.cancel", "eftposPaymentConfirm.decline", "eftposPaymentConfirm.accept",
              "eftposPaymentConfirm.confirm", "eftposPaymentConfirm.close", "eftposPaymentConfirm.retry"})
            QVERIFY2((h.item(QLatin1String(button)) != nullptr) == buttons.contains(QLatin1String(button)),
                     button);
        h.shot(QStringLiteral("EftposPaymentConfirmDialog-view-") +
               QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        const QStringList unexpected = unexpectedWarnings(h);
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1Char('\n'))));
    }
    payspi::Payspi::reset();
    payspi::Payspi::setTransportFactory({});
}

// Pairs twice on one rig: first with a terminal that answers, then with one that refuses, to show
// that the second attempt does not keep the first one's connected state.
void TestThumbzupKiosk::pairingDialogFollowsTheTerminal() {
    ThumbzupRig rig(m_cert, Outcome::Approve);
    QVERIFY(rig.start());
    testsupport::ScreenHarness &h = *rig.harness;
    SpiState *spi = h.root().spiState();
    QVERIFY(h.showRoute(QStringLiteral("/eftposSetting")));
    // The settings page's pair: save, pair, then the pairing dialog until the terminal answers.
    runTask(spi->pair());
    QVERIFY(h.openDialog(QStringLiteral("PairingDialog")));
    QVERIFY(h.waitForItem(QStringLiteral("pairing.section:end"), 10000));
    QCOMPARE(h.textOf(QStringLiteral("pairing.message")), QStringLiteral("Websocket CONNECTED"));
    QCOMPARE(spi->status(), payspi::SpiStatus::PAIRED_CONNECTED);
    h.shot(QStringLiteral("PairingDialog-thumbzup-connected"));
    QVERIFY(h.tap(QStringLiteral("pairing.confirm")));
    QVERIFY(h.waitGone(QStringLiteral("dialog:PairingDialog")));
    // The terminal goes away: unpaired, and a new pairing ends with the reason.
    rig.terminal.pingResult = QStringLiteral("FAILED");
    runTask(spi->pair());
    QVERIFY(h.openDialog(QStringLiteral("PairingDialog")));
    // Waits for the text rather than the item, because the message may show an earlier step before
    // the refusal arrives.
    QVERIFY(h.waitUntil(
        [&] { return h.textOf(QStringLiteral("pairing.message")) == "Websocket not connected"; }));
    QCOMPARE(spi->status(), payspi::SpiStatus::UNPAIRED);
    h.shot(QStringLiteral("PairingDialog-thumbzup-refused"));
    // No sale runs in this test, so the allowance made for sale warnings elsewhere is not needed.
    SCREEN_VERIFY_CLEAN(h);
}

QTEST_MAIN(TestThumbzupKiosk)
#include "tst_thumbzupkiosk.moc"
