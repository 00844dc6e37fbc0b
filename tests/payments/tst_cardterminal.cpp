// Card purchases at a terminal behind the local card-terminal client: the real Termbridge on the Qt
// embedder host, a fake client on 127.0.0.1, the cart and the card transaction dialog on screen,
// and a fake network printer for the terminal slip.
#include "FakeNetworkPrinter.h"
#include "FakeTerminalClient.h"
#include "ScreenHarness.h"
#include "TaskRunner.h"
#include "TerminalReplies.h"

#include "Termbridge.h"
#include "TerminalLink.h"
#include "db/AppDatabase.h"
#include "host/EmbedderHost.h"
#include "l10n/LocalizedTexts.h"
#include "models/Setting.h"
#include "models/printing/CustomerPrinter.h"
#include "payspi/client/Payspi.h"
#include "states/AppRoot.h"
#include "states/AppState.h"
#include "states/CartState.h"
#include "states/PrinterState.h"
#include "states/SpiState.h"
#include "utils/Preferences.h"
#include "utils/SecretStore.h"
#include "utils/ui/Dialogs.h"
#include "utils/ui/Navigator.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace termbridgetest;
using Fake = FakeTerminalClient;
using Steps = std::vector<Fake::Step>;

// Test table columns travel as QVariant, so the script type has to be known to the meta-type
// system before addColumn and QFETCH use it.
Q_DECLARE_METATYPE(Steps)

namespace {
// Given to the harness and again to fetchStoreDetail in CardRig::start(); both must name the same
// store.
const QString kStore = QStringLiteral("5d0c1f7e-2a3b-4c5d-8e9f-0a1b2c3d4e5f");

// The host takes a plain function with an opaque handle. The wrapper turns that handle into the
// C++ registrar the plugin expects.
void registerTermbridge(VxRegistrar *registrar) {
    payspi::Termbridge::RegisterWithRegistrar(embedder::PluginRegistrar::forHandle(registrar));
}

// The exchange that pairing needs: take one request, answer it with success. CardRig::start()
// pairs before a purchase begins, so a purchase script has to open with these two steps.
Steps logonOk() {
    return {Fake::read(), Fake::send(result('G', true, "OK"))};
}

// Takes the first script by value and appends to that copy, so the rows can write a logon followed
// by their own steps as one expression.
Steps operator+(Steps a, const Steps &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The id is a version 5 UUID computed from the short name, so "laksa" gives the same valid id on
// every run without a table of constants. The price is in cents.
Product product(const QString &id, qint64 price) {
    Product p;
    p.id = QUuid::createUuidV5(QUuid(), id).toString(QUuid::WithoutBraces);
    p.name = QStringLiteral("Product ") + id;
    p.price = price;
    return p;
}

// Print type EFTPOS is what sends the terminal slip here. The address is not contacted: CardRig's
// endpoint hook sends every printer connection to the fake one on this machine.
CustomerPrinter eftposPrinter() {
    CustomerPrinter p;
    p.name = QStringLiteral("Slips");
    p.type = PrinterType::network;
    p.ipAddress = QStringLiteral("10.20.30.40");
    p.port = 9100;
    p.printTypes = QList<PrintType>{PrintType::EFTPOS};
    return p;
}

// The kiosk with the Termbridge plugin, a paired LINKLY terminal and an offline order in the cart.
struct CardRig {
    // The link gets the fake's port first, then the plugin is registered with the host, and the
    // client is reset and given the host's messenger. All this precedes the app, which finds the
    // whole path ready when it starts.
    explicit CardRig(const Steps &script)
        : fake(script) {
        payspi::TerminalLink::instance().setPortForTesting(fake.port());
        host.registerPlugin(QStringLiteral("termbridge"), &registerTermbridge);
        payspi::Payspi::reset();
        payspi::Payspi::setMessenger(host.appMessenger());
        testsupport::ScreenHarness::Options options;
        options.storeId = kStore;
        // Stored settings stand in for a configured kiosk. start() calls init() without a
        // provider, so LINKLY has to come from here, and offline mode keeps the order in the local
        // database, where purchase() looks it up.
        options.prepare = [](Preferences &prefs) {
            prefs.setString(QStringLiteral("spiType"), QStringLiteral("LINKLY"));
            Setting setting;
            setting.offlineMode = true;
            prefs.setString(QStringLiteral("setting"), QString::fromUtf8(setting.toJson().toJson()));
        };
        // Ignores the configured address and returns the fake printer's port, read at the time of
        // the call. The lambda holds this rig, which therefore has to outlive the app.
        options.configure = [this](AppRoot &root) {
            root.setPrinterEndpoints([this](const TcpPrinterInput &) {
                return PrinterEndpoint{QStringLiteral("127.0.0.1"), printer.port()};
            });
        };
        harness = std::make_unique<testsupport::ScreenHarness>(options);
    }
    // The app goes first because it still uses the client and the plugin. The client is static, so
    // it must also let go of the messenger, which belongs to the host destroyed after this body.
    ~CardRig() {
        harness.reset();
        payspi::Payspi::reset();
        payspi::Payspi::setMessenger(nullptr);
    }

    // Settings are loaded before pairing, and pairing is done before a purchase can be sent. The
    // logon answer comes over a socket, so ready() turns true some time after pair() returns,
    // hence the wait. The printer is added here so that it exists before any receipt arrives.
    bool start() {
        if (!harness->start())
            return false;
        harness->root().printerState()->addPrinter(eftposPrinter());
        runTask(harness->root().appState()->fetchStoreDetail(kStore));
        SpiState *spi = harness->root().spiState();
        runTask(spi->init());
        runTask(spi->pair());
        return harness->waitUntil([spi] { return spi->ready(); });
    }

    // Fills the cart on "/cart" and submits it; true once the card dialog shows.
    bool submitCardOrder() {
        if (!harness->showRoute(QStringLiteral("/cart")))
            return false;
        CartState *cart = harness->root().cartState();
        cart->addToCart({}, product(QStringLiteral("laksa"), 1650), std::nullopt, [] {});
        // Must be chosen before createOrder(), which opens the card dialog for this method. The
        // price of 1650 cents is the whole order.
        cart->updatePaymentMethod(PaymentMethod::ASSEMBLYPAYMENT);
        runTask(cart->createOrder());
        return harness->waitForItem(QStringLiteral("dialog:EftposPaymentConfirmDialog")) != nullptr;
    }

    [[nodiscard]] QString view() const {
        for (const QString name : {"WaitingTx", "WaitingConnection", "SignatureRequire",
                                   "AttemptingCancelTransaction", "TxSuccessful", "TxFaild", "TxUnknown"}) {
            if (harness->item(QStringLiteral("eftposPaymentConfirm.view:") + name))
                return name;
        }
        return {};
    }

    // Destroyed in reverse order: the app goes before the host, the printer and the fake client it
    // talks to. The fake client is also built first, as the constructor body asks for its port.
    Fake fake;
    FakeNetworkPrinter printer;
    embedder::EmbedderHost host;
    std::unique_ptr<testsupport::ScreenHarness> harness;
};
} // namespace

// Three depths of test: purchases run through the whole chain with CardRig, dialogs and provider
// views run in a bare screen harness, and the last three drive SpiState alone by handing it plugin
// events directly.
class TestCardTerminal : public QObject {
    Q_OBJECT
private slots:
    void purchase_data();
    void purchase();
    void pairingDialogSections_data();
    void pairingDialogSections();
    void addressAndSerialDialog_data();
    void addressAndSerialDialog();
    void unpairDialog();
    void providerComponents_data();
    void providerComponents();
    void secretsStayOutOfThePreferenceFile();
    void unknownStatusKeepsThePairing();
    void eventsOfAnotherPurchaseAreIgnored();
};

// A script is the fake client's half of the talk: read waits for something from the app, send
// answers. The first read after the logon takes the purchase request. detail is the text expected
// behind "EFTPOS: ", empty when the dialog closes by itself.
void TestCardTerminal::purchase_data() {
    QTest::addColumn<Steps>("script");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("endView");
    QTest::addColumn<QString>("detail");

    // The second read holds the approval back until the app has answered the receipt message, so
    // the slip is handed over before the purchase ends.
    QTest::newRow("approved") << logonOk() + Steps{Fake::read(), Fake::send(display("PRESENT CARD")),
                                                   Fake::send(receipt("CUSTOMER COPY 1")), Fake::read(),
                                                   Fake::send(result('M', true, "APPROVED"))}
                              << false << "TxSuccessful"
                              << "";
    QTest::newRow("declined") << logonOk() + Steps{Fake::read(), Fake::send(display("PRESENT CARD")),
                                                   Fake::send(result('M', false, "DECLINED"))}
                              << false << "TxFaild"
                              << "DECLINED";
    // After the display text the client waits for one more message, which the tap on cancel
    // produces. The outcome still comes from the terminal, as a failed result, and not from the
    // tap.
    QTest::newRow("cancelled") << logonOk() + Steps{Fake::read(), Fake::send(display("PRESENT CARD", true)),
                                                    Fake::read(), Fake::send(result('M', false, "CANCELLED"))}
                               << true << "TxFaild"
                               << "CANCELLED";
}

void TestCardTerminal::purchase() {
    QFETCH(Steps, script);
    QFETCH(bool, cancel);
    QFETCH(QString, endView);
    QFETCH(QString, detail);
    CardRig rig(script);
    QVERIFY(rig.start());
    testsupport::ScreenHarness &h = *rig.harness;
    QVERIFY(rig.submitCardOrder());
    // Noted while the order is in the cart, since an approved purchase empties it and the database
    // is searched by this id later.
    const QString orderUuid = h.root().cartState()->order()->uuid;

    if (cancel) {
        // The script can reach this view only once the purchase request has been read, so the tap
        // cancels a running purchase and not one still being sent.
        QVERIFY(h.waitForItem(QStringLiteral("eftposPaymentConfirm.view:WaitingTx")));
        h.shot(QStringLiteral("EftposPaymentConfirmDialog-waiting"));
        QVERIFY(h.tap(QStringLiteral("eftposPaymentConfirm.cancel")));
    }

    // Nothing is tapped on this path: after an approval the dialog gives way to the completion
    // page on its own. The failed path below waits for staff.
    if (endView == QLatin1String("TxSuccessful")) {
        QVERIFY(h.waitUntil(
            [&] { return h.root().navigator()->currentRoute() == QLatin1String("/order_complete"); }));
        // The slip is sent over its own connection, independent of the page change. Waiting for it
        // to close makes the count and the bytes below complete.
        QVERIFY(rig.printer.waitForClosed(1));
        QCOMPARE(rig.printer.connections().size(), 1); // the customer copy, once
        QVERIFY(rig.printer.allBytes().contains("CUSTOMER COPY 1"));
        // Read back from the database and not from the cart state, so the paid status is known to
        // have been stored.
        const std::optional<Order> stored = h.root().database().getOrderById(orderUuid);
        QVERIFY(stored);
        QCOMPARE(stored->paymentStatus, PaymentStatus::PAID);
        QVERIFY(h.root().cartState()->items().isEmpty());
    } else {
        QVERIFY(h.waitForItem(QStringLiteral("eftposPaymentConfirm.view:") + endView));
        // Polled, because the detail text may be filled after the view appears. A declined
        // purchase reads "EFTPOS: DECLINED".
        QTRY_COMPARE(h.textOf(QStringLiteral("eftposPaymentConfirm.detail")).trimmed(),
                     QStringLiteral("EFTPOS: ") + detail);
        h.shot(QStringLiteral("EftposPaymentConfirmDialog-") + QTest::currentDataTag());
        // Until staff close it, the order stays unpaid and the cart keeps its lines for a retry.
        const std::optional<Order> stored = h.root().database().getOrderById(orderUuid);
        QVERIFY(stored);
        QVERIFY(stored->paymentStatus != PaymentStatus::PAID);
        QCOMPARE(h.root().cartState()->items().size(), 1);
        QVERIFY(rig.printer.connections().isEmpty());
        // Closing is what gives the order up: it leads to the failure page and marks the stored
        // order as cancelled, which the checks above have shown had not happened before.
        QVERIFY(h.tap(QStringLiteral("eftposPaymentConfirm.close")));
        QVERIFY(h.waitUntil(
            [&] { return h.root().navigator()->currentRoute() == QLatin1String("/order_failed"); }));
        QCOMPARE(h.root().database().getOrderById(orderUuid)->status, OrderStatus::CANCELLED);
    }
    // Holds on both paths. A finished purchase left in the state could be taken for the next one's
    // result.
    QVERIFY(!h.root().spiState()->txFlowState());
    // The failure itself is logged at error level, on every rebuild of the failed view.
    QStringList unexpected = h.warnings();
    unexpected.removeIf(
        [](const QString &line) { return line.contains(QLatin1String("EFTPOS transaction failed")); });
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1Char('\n'))));
}

void TestCardTerminal::pairingDialogSections_data() {
    QTest::addColumn<QVariantMap>("event"); // empty: no pairing event yet
    QTest::addColumn<QString>("section");
    QTest::addColumn<QStringList>("buttons");
    // successful follows finished, so the rows with an end stand for a pairing that worked. The
    // code and the two flags decide between the check sections.
    const auto pairing = [](const char *message, bool eftpos, bool pos, const char *code, bool finished) {
        return QVariantMap{{"message", message},          {"awaitingCheckFromEftpos", eftpos},
                           {"awaitingCheckFromPos", pos}, {"confirmationCode", code},
                           {"finished", finished},        {"successful", finished}};
    };
    QTest::newRow("connecting") << QVariantMap{} << "connecting" << QStringList{"pairing.cancel"};
    QTest::newRow("progress") << pairing("Connecting to terminal...", false, false, "", false) << "progress"
                              << QStringList{"pairing.cancel"};
    // Both sides are waiting, and the kiosk's own question comes first because it needs an answer
    // here: yes and no replace cancel. With the terminal's flag alone, the next row, cancel
    // remains.
    QTest::newRow("check on both sides shows the kiosk check")
        << pairing("", true, true, "4711", false) << "checkPos" << QStringList{"pairing.no", "pairing.yes"};
    QTest::newRow("check on the terminal")
        << pairing("", true, false, "4711", false) << "checkEftpos" << QStringList{"pairing.cancel"};
    QTest::newRow("end") << pairing("Connected!", false, false, "", true) << "end"
                         << QStringList{"pairing.confirm"};
    QTest::newRow("end without a message")
        << pairing("", false, false, "", true) << "end" << QStringList{"pairing.confirm"};
}

void TestCardTerminal::pairingDialogSections() {
    QFETCH(QVariantMap, event);
    QFETCH(QString, section);
    QFETCH(QStringList, buttons);
    CardRig rig(logonOk());
    // Starts the harness directly and not through CardRig::start(), which would pair for real and
    // put its own pairing events into the state.
    QVERIFY(rig.harness->start());
    testsupport::ScreenHarness &h = *rig.harness;
    SpiState *spi = h.root().spiState();
    runTask(spi->init(QStringLiteral("WINDCAVE"))); // settings only: the events come from the test
    if (!event.isEmpty())
        spi->subscribeSpiEvents(QStringLiteral("pairingFlowStateChanged"), event);
    // The section is checked in the state before the dialog opens, then on screen, so a failure
    // tells whether the choice or its display is wrong.
    QCOMPARE(spi->pairingSection(), section);
    QVERIFY(h.openDialog(QStringLiteral("PairingDialog")));
    QVERIFY(h.waitForItem(QStringLiteral("pairing.section:") + section));
    // All four buttons are looked up in every row, and being there must equal being listed. A
    // button too many fails the row just like a missing one.
    for (const char *button : {"pairing.cancel", "pairing.no", "pairing.yes", "pairing.confirm"})
        QCOMPARE(h.item(QLatin1String(button)) != nullptr, buttons.contains(QLatin1String(button)));
    if (section.startsWith(QLatin1String("check")))
        QCOMPARE(h.textOf(QStringLiteral("pairing.code")), QStringLiteral("4711"));
    // Two rows end in the same section. The suffix for the one without a message keeps its picture
    // from taking the other's file name.
    h.shot(QStringLiteral("PairingDialog-") + section +
           (event.value("message").toString().isEmpty() && section == "end" ? QStringLiteral("-empty")
                                                                            : QString()));
    if (section == QLatin1String("end")) {
        QVERIFY(h.tap(QStringLiteral("pairing.confirm")));
        QVERIFY(h.waitGone(QStringLiteral("dialog:PairingDialog")));
    }
    SCREEN_VERIFY_CLEAN(h);
}

void TestCardTerminal::addressAndSerialDialog_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("keys"); // pad keys pressed, "" for none
    QTest::addColumn<QVariant>("saved");
    // Nine digits are grouped in threes, so 123456789 is saved as 123-456-789.
    QTest::newRow("serial typed") << "Serial Number"
                                  << ""
                                  << "123456789" << QVariant("123-456-789");
    // Saved without a key pressed, yet 123-45-6789 comes out as 123-456-789: the old dashes are
    // dropped and the digits grouped again.
    QTest::newRow("serial kept") << "Serial Number"
                                 << "123-45-6789"
                                 << "" << QVariant("123-456-789");
    QTest::newRow("address as typed") << "IP Address"
                                      << "10.0.0."
                                      << "7" << QVariant("10.0.0.7");
    // Closing returns an invalid value and not the text the dialog was opened with, so the caller
    // can tell it from saving an unchanged address.
    QTest::newRow("closed") << "IP Address"
                            << "10.0.0.1"
                            << "" << QVariant();
}

void TestCardTerminal::addressAndSerialDialog() {
    QFETCH(QString, mode);
    QFETCH(QString, initial);
    QFETCH(QString, keys);
    QFETCH(QVariant, saved);
    testsupport::ScreenHarness h;
    QVERIFY(h.start());
    // A value no row expects. If the dialog reported nothing, the result could not be mistaken for
    // the invalid one of a plain close.
    QVariant result = QStringLiteral("untouched");
    bool closed = false;
    QObject::connect(h.root().dialogs(), &Dialogs::closed, [&](int, const QVariant &value) {
        result = value;
        closed = true;
    });
    QVERIFY(h.openDialog(QStringLiteral("EftposIpAndSerialDialog"), {{"text", initial}, {"mode", mode}}));
    // The pad is asked for digits alone, so dots are taken out of the keys first. A row without
    // keys passes whatever typeKeys returns for an empty string.
    QVERIFY(h.typeKeys(QStringLiteral("pad.key:"), keys.remove(QLatin1Char('.'))) || keys.isEmpty());
    if (QByteArray(QTest::currentDataTag()) == "serial typed")
        h.shot(QStringLiteral("EftposIpAndSerialDialog-serial"));
    if (QByteArray(QTest::currentDataTag()) == "address as typed")
        h.shot(QStringLiteral("EftposIpAndSerialDialog-address"));
    QVERIFY(h.tap(saved.isValid() ? QStringLiteral("eftposIpAndSerial.save")
                                  : QStringLiteral("eftposIpAndSerial.close")));
    QVERIFY(h.waitUntil([&] { return closed; }));
    QCOMPARE(result.isValid() ? result.toString() : QString(),
             saved.isValid() ? saved.toString() : QString());
    SCREEN_VERIFY_CLEAN(h);
}

void TestCardTerminal::unpairDialog() {
    testsupport::ScreenHarness h;
    QVERIFY(h.start());
    QVERIFY(h.openDialog(QStringLiteral("UnpairDialog")));
    QCOMPARE(h.textOf(QStringLiteral("settingsInfo.title")),
             LocalizedTexts::instance()->byKey(QStringLiteral("unPairSuccess")));
    QCOMPARE(h.textOf(QStringLiteral("settingsInfo.message")),
             LocalizedTexts::instance()->byKey(QStringLiteral("unPairFinshedMessage")));
    h.shot(QStringLiteral("UnpairDialog"));
    QVERIFY(h.tap(QStringLiteral("settingsInfo.ok")));
    // The next dialog uses the same item names, so the first must be gone before its texts are
    // read, or the lookup could find the old ones.
    QVERIFY(h.waitGone(QStringLiteral("dialog:UnpairDialog")));
    QVERIFY(h.openDialog(QStringLiteral("SettingsInfoDialog"),
                         {{"title", "Title"}, {"message", "Message"}, {"buttonLabel", "OK"}}));
    QCOMPARE(h.textOf(QStringLiteral("settingsInfo.message")), QStringLiteral("Message"));
    h.shot(QStringLiteral("SettingsInfoDialog"));
    SCREEN_VERIFY_CLEAN(h);
}

void TestCardTerminal::providerComponents_data() {
    QTest::addColumn<QString>("component");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("secrets");
    QTest::addColumn<QString>("statusKey");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("mx51 unpaired") << "Mx51Component"
                                   << "UNPAIRED" << false << "UNPAIRED"
                                   << QStringList{"mx51.pair", "mx51.save", "mx51.reset", "mx51.address"}
                                   << QStringList{"mx51.unpair"};
    // The reported status alone would read as unpaired. Stored secrets show that a pairing exists,
    // so the view says disconnected and offers unpair in place of pair.
    QTest::newRow("mx51 disconnected with secrets") << "Mx51Component"
                                                    << "UNPAIRED" << true << "PAIRED_DISCONNECTED"
                                                    << QStringList{"mx51.unpair"} << QStringList{"mx51.pair"};
    QTest::newRow("linkly connected")
        << "LinklyComponent"
        << "PAIRED_CONNECTED" << false << "PAIRED_CONNECTED" << QStringList{} << QStringList{"linkly.pair"};
    QTest::newRow("thumbzup connected")
        << "ThumbzUpComponent"
        << "PAIRED_CONNECTED" << false << "PAIRED_CONNECTED"
        << QStringList{"thumbzUp.unpair", "thumbzUp.save"} << QStringList{"thumbzUp.pair"};
    QTest::newRow("thumbzup unpaired") << "ThumbzUpComponent"
                                       << "UNPAIRED" << false << "UNPAIRED" << QStringList{"thumbzUp.pair"}
                                       << QStringList{"thumbzUp.unpair"};
}

void TestCardTerminal::providerComponents() {
    QFETCH(QString, component);
    QFETCH(QString, status);
    QFETCH(bool, secrets);
    QFETCH(QString, statusKey);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, absent);
    testsupport::ScreenHarness h;
    QVERIFY(h.start());
    SpiState *spi = h.root().spiState();
    runTask(spi->init(QStringLiteral("WINDCAVE")));
    spi->updateMerchantId(QStringLiteral("M-1"));
    if (secrets)
        spi->subscribeSpiEvents(QStringLiteral("secretsChanged"),
                                QVariantMap{{"encKey", "e"}, {"hmacKey", "h"}});
    // Set after the secrets event, so the row's status is the one that stands. The name must be a
    // real SpiStatus value, since the lookup result is dereferenced unchecked.
    spi->setStatus(*payspi::enumFromName<payspi::SpiStatus>(status));
    QVERIFY(h.showRoute(QStringLiteral("/eftposSetting")));
    // The view is created straight from its QML file because the provider in force here is
    // WINDCAVE, and each row shows the view of another one.
    QQmlComponent made(&h.engine(), QUrl(QStringLiteral("qrc:/Vornex/components/spi/") + component + ".qml"));
    // The pointer owns the item. setParentItem below places it in the window but hands over no
    // ownership, so it must be deleted here.
    std::unique_ptr<QQuickItem> view(qobject_cast<QQuickItem *>(made.create()));
    QVERIFY2(view, qPrintable(made.errorString()));
    view->setParentItem(h.window()->contentItem());
    view->setPosition({340, 200});
    view->setSize({400, 1500});
    // Item names begin with a prefix per provider; any component other than the first two falls
    // through to thumbzUp, so a new provider needs its own branch.
    const QString scope = component == "Mx51Component"     ? "mx51"
                          : component == "LinklyComponent" ? "linkly"
                                                           : "thumbzUp";
    QTRY_COMPARE(h.textOf(scope + ".status"),
                 LocalizedTexts::instance()->byKey(QStringLiteral("eftposStatus")) + ": " +
                     LocalizedTexts::instance()->byKey(statusKey));
    for (const QString &name : shown)
        QVERIFY2(h.item(name), qPrintable(name));
    for (const QString &name : absent)
        QVERIFY2(!h.item(name), qPrintable(name));
    if (component == QLatin1String("ThumbzUpComponent")) {
        QQuickItem *merchant = h.item(QStringLiteral("thumbzUp.merchantId.input"));
        QVERIFY(merchant);
        QCOMPARE(merchant->property("text").toString(), QStringLiteral("M-1"));
        // While connected, the merchant id must not be edited and is hidden. Echo mode 0 is
        // normal, readable text, so any other value counts as hidden.
        const bool connected = status == QLatin1String("PAIRED_CONNECTED");
        QCOMPARE(merchant->property("readOnly").toBool(), connected);
        QCOMPARE(merchant->property("echoMode").toInt() != 0, connected);
    }
    h.shot(component + "-" + QString(QTest::currentDataTag()).replace(' ', '-'));
    // Deleted while the app is still running, since its bindings read the app's state and the
    // check that follows looks for warnings.
    view.reset();
    SCREEN_VERIFY_CLEAN(h);
}

QStringList g_logged;
void recordLog(QtMsgType, const QMessageLogContext &, const QString &message) {
    g_logged << message;
}

void TestCardTerminal::secretsStayOutOfThePreferenceFile() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("preferences.json"));
    Preferences prefs(file);
    // Keeps secrets in memory, apart from the preference file, so that the test can look into each
    // place by itself.
    MemorySecretStore secrets;
    SpiStateDeps deps;
    deps.preferences = &prefs;
    deps.secrets = &secrets;
    deps.thumbzup = {QStringLiteral("APP-KEY-3"), QStringLiteral("ACCESS-KEY-4"),
                     QStringLiteral("SECRET-KEY-5")};
    // Turns on every message of the app's own categories, so the search for secrets covers the
    // detailed output as well.
    QLoggingCategory::setFilterRules(QStringLiteral("vornex.*=true"));
    g_logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordLog);
    {
        // The states live in an inner block, so what they log while being destroyed is still
        // recorded before the former handler returns.
        SpiState spi(deps);
        runTask(spi.init());
        spi.subscribeSpiEvents(QStringLiteral("secretsChanged"),
                               QVariantMap{{"encKey", "ENC-SECRET-1"}, {"hmacKey", "HMAC-SECRET-2"}});
        QVERIFY(spi.hasSecrets());
        runTask(spi.save());
        QVERIFY(prefs.flush());
        // A fresh state reads them back from the secret store.
        SpiState again(deps);
        // The second state shares the store and the preferences but has received no event, so its
        // secrets can only have come from there.
        runTask(again.init(QStringLiteral("WINDCAVE")));
        QVERIFY(again.secrets());
        QCOMPARE(again.secrets()->encKey, QStringLiteral("ENC-SECRET-1"));
        // Unpaired by the terminal: the secrets go from the store too.
        spi.subscribeSpiEvents(QStringLiteral("statusChanged"), QStringLiteral("UNPAIRED"));
        QVERIFY(!spi.hasSecrets());
        QVERIFY(!secrets.get(SpiState::kSecretsKey));
    }
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    QFile stored(file);
    QVERIFY(stored.open(QIODevice::ReadOnly));
    const QByteArray text = stored.readAll();
    // Shows that save() did reach the file. Without it, an empty file would pass the search for
    // secrets below; the check for a non-empty log does the same for the messages.
    QVERIFY(text.contains("posId"));
    const QString logged = g_logged.join(QLatin1Char('\n'));
    QVERIFY(!logged.isEmpty());
    for (const char *secret : {"ENC-SECRET-1", "HMAC-SECRET-2", "ACCESS-KEY-4", "SECRET-KEY-5"}) {
        QVERIFY2(!text.contains(secret), secret);
        QVERIFY2(!logged.contains(QLatin1String(secret)), secret);
    }
}

void TestCardTerminal::unknownStatusKeepsThePairing() {
    MemorySecretStore secrets;
    Preferences prefs;
    SpiStateDeps deps;
    deps.preferences = &prefs;
    deps.secrets = &secrets;
    SpiState spi(deps);
    runTask(spi.init(QStringLiteral("WINDCAVE")));
    spi.subscribeSpiEvents(QStringLiteral("secretsChanged"), QVariantMap{{"encKey", "e"}, {"hmacKey", "h"}});
    spi.subscribeSpiEvents(QStringLiteral("statusChanged"), QStringLiteral("PAIRED_CONNECTED"));
    // An unexpected name, an empty text, a number and a null value. They follow one another on the
    // same state, so none may leave a trace that makes the next one count.
    const QList<QVariant> odd{QStringLiteral("PAIRED_DISCONNECTED"), QString(), 7, QVariant()};
    for (const QVariant &status : odd) {
        spi.subscribeSpiEvents(QStringLiteral("statusChanged"), status);
        // An UNPAIRED status deletes the secrets. Reading an unknown value as unpaired would
        // therefore lose the pairing for good, which is why the store is checked along with the
        // state.
        QCOMPARE(spi.status(), payspi::SpiStatus::PAIRED_CONNECTED);
        QVERIFY(spi.hasSecrets());
        QVERIFY(secrets.get(SpiState::kSecretsKey));
    }
}

void TestCardTerminal::eventsOfAnotherPurchaseAreIgnored() {
    Preferences prefs;
    SpiStateDeps deps;
    deps.preferences = &prefs;
    QStringList printed;
    // The receipt is taken by value, so it belongs to the coroutine and does not depend on the
    // caller's string.
    deps.printReceipt = [&printed](QString receipt) -> QCoro::Task<> {
        printed << receipt;
        co_return;
    };
    SpiState spi(deps);
    runTask(spi.init(QStringLiteral("WINDCAVE")));
    runTask(spi.initiatePurchaseTx(QStringLiteral("tx-now"), 1250));
    // Both purchases have the same type and amount, which leaves posRefId as the one thing to tell
    // them apart. The receipt is in unfinished events too, so its presence alone must not cause
    // printing.
    const auto tx = [](const QString &ref, bool finished) {
        return QVariantMap{{"posRefId", ref},
                           {"type", "PURCHASE"},
                           {"amountCents", 1250},
                           {"finished", finished},
                           {"success", finished ? "SUCCESS" : ""},
                           {"response", QVariantMap{{"data", QVariantMap{{"customer_receipt", "R"}}}}},
                           {"awaitingGltResponse", false}};
    };
    // Arrives before the current purchase has sent anything. The state stays empty rather than
    // taking over a result that belongs to an earlier reference.
    spi.subscribeSpiEvents(QStringLiteral("txFlowStateChanged"), tx(QStringLiteral("tx-earlier"), true));
    QVERIFY(!spi.txFlowState());
    spi.subscribeSpiEvents(QStringLiteral("txFlowStateChanged"), tx(QStringLiteral("tx-now"), false));
    QVERIFY(spi.txFlowState() && !spi.txFlowState()->finished);
    // The same event again, now with a state to overwrite. Accepting it would finish tx-now with
    // another purchase's success and print that receipt.
    spi.subscribeSpiEvents(QStringLiteral("txFlowStateChanged"), tx(QStringLiteral("tx-earlier"), true));
    QVERIFY(!spi.txFlowState()->finished);
    QVERIFY(printed.isEmpty());
}

QTEST_MAIN(TestCardTerminal)
#include "tst_cardterminal.moc"
