/*
 * Runs the kiosk's real screens against a local fake of the payment service and checks what a user
 * sees and taps. The fixture starts the fake first, points the kiosk's environment at it, and
 * passes the fake's notifications straight to the kiosk's payment state. Tests then start the
 * harness, open a page or a payment dialog, wait for named items to appear, tap them, and compare
 * the texts, stored settings and recorded requests. Screenshots are taken once the expected state
 * is on screen and before the taps that leave it.
 */
#include "FakeLinklyCloud.h"
#include "ScreenHarness.h"
#include "TaskRunner.h"
#include "l10n/LocalizedTexts.h"
#include "states/AppRoot.h"
#include "states/AppState.h"
#include "states/LinklyCloudState.h"
#include "states/SpiState.h"
#include "utils/Constants.h"
#include "utils/Preferences.h"
#include "utils/SecretStore.h"
#include "utils/Task.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;
using testsupport::ScreenHarness;

namespace {
const QString kVendor = u"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"_s;

// The kiosk's screens with Linkly Cloud on a local fake, its answers handed to the kiosk's state
// as the notification listener would.
struct LinklyScreens {
    // With paired set, the kiosk begins with the fake's own secret in its secret store. A spiType
    // is written to the preferences as if chosen earlier; when empty, no provider is stored.
    explicit LinklyScreens(bool paired, QString spiType = {}) {
        cloud.stepMs = 20;
        cloud.username = u"kiosk"_s;
        cloud.password = u"secret1"_s;
        // The fake must be listening before the harness is configured, because the addresses given
        // to the kiosk are read from it.
        if (!cloud.start())
            qFatal("no port for the fake Linkly Cloud");
        ScreenHarness::Options options;
        options.prepare = [spiType](Preferences &p) {
            if (!spiType.isEmpty())
                p.setString(u"spiType"_s, spiType);
        };
        // This callback uses h, which is assigned only after the harness has been constructed, so
        // it has to run later than the constructor. It also captures this, so the fixture must not
        // be moved.
        options.configure = [this, paired](AppRoot &root) {
            // Every provider switch of the store on, so the dropdown offers them all.
            QJsonObject profile = FakeBackend::storeProfile(u"s1"_s);
            QJsonObject config = profile.value(u"storeConfig"_s).toObject();
            config.insert(u"enableLinkly"_s, true);
            config.insert(u"enableSorrelpay"_s, true);
            config.insert(u"acceptANZPos"_s, u"AVAILABLE"_s);
            profile.insert(u"storeConfig"_s, config);
            // Replaces the backend's answer for store s1 with the widened profile, before the
            // kiosk asks for it.
            h->backend().on("GET", u"/store/v1/profile/s1"_s, FakeReply::json(profile));
            Constants::setEnvironment({{u"APIRUI"_s, h->backend().baseUrl()},
                                       {u"WHERE_AM_I"_s, u"test"_s},
                                       {u"APIKEY"_s, u"0123456789abcdef0123456789ABCDEF"_s},
                                       {u"LINKLYCLOUD_AUTH_URL"_s, cloud.authBaseUrl()},
                                       {u"LINKLYCLOUD_REST_URL"_s, cloud.restBaseUrl()},
                                       {u"LINKLYCLOUD_POS_VENDOR_ID"_s, kVendor}});
            if (paired)
                root.secrets().set(LinklyCloudState::kSecretKey, cloud.secret);
        };
        h = std::make_unique<ScreenHarness>(options);
        // The handler's task is kept but not awaited, so the fake is not held up by the kiosk.
        // Tests learn of the effect by waiting for the screen.
        cloud.deliver = [this](QByteArray body) {
            auto applied = linkly()->handleFirestoreCallback(QString::fromUtf8(body));
        };
    }
    LinklyCloudState *linkly() { return h->root().linklyCloudState(); }
    // Starts a purchase of $12.50 and opens its dialog, as the cart does.
    bool pay(bool await = true) {
        // The order matters: prepare the purchase, attach the transaction id, post it, then open
        // the dialog with the same id and amount. With await false the purchase is left running,
        // which a service that never answers requires, as waiting for it would hold up the dialog.
        runTask(linkly()->preparePurchaseTxn());
        linkly()->setLinklyCloudMeta(std::nullopt, u"tx-1"_s, std::nullopt, std::nullopt);
        if (await)
            runTask(linkly()->purchase(1250, &h->root().ui()));
        else
            detach(linkly()->purchase(1250, &h->root().ui()), "purchase");
        return h->openDialog(u"LinklyCloudTXDialog"_s,
                             {{u"amount"_s, 1250}, {u"transactionId"_s, u"tx-1"_s}});
    }
    // The status is part of the item's name, so FAILED is awaited as linklyCloudTX.status:FAILED.
    // The limit of 8 seconds leaves room for recovery polling.
    bool waitStatus(const QString &status) {
        return h->waitForItem(u"linklyCloudTX.status:"_s + status, 8000);
    }

    // Declared before the harness and so destroyed after it: the kiosk is gone before the service
    // it talks to.
    FakeLinklyCloud cloud;
    std::unique_ptr<ScreenHarness> h;
};
// RESET PAIRING, tapped again when a loaded machine lost the first tap.
bool openResetDialog(ScreenHarness &h) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Taps only while the dialog is absent, so one that opened late from an earlier tap is not
        // tapped over. A button that cannot be tapped ends the attempts at once.
        if (!h.item(u"dialog:LinklyResetPairingDialog"_s) && !h.tap(u"linklyCloud.resetPairing"_s))
            return false;
        // Up to 2 seconds per attempt, so about 6 seconds of waiting over the three attempts
        // before giving up.
        if (h.waitForItem(u"dialog:LinklyResetPairingDialog"_s, 2000))
            return true;
    }
    return false;
}
} // namespace

// Each test function builds its own fixture, so pairing, preferences and queued replies do not
// carry over between rows.
class TestLinklyScreens : public QObject {
    Q_OBJECT

private slots:
    // The scenario selects how the fake behaves and names the screenshot; the status is what the
    // dialog must then reach.
    void transactionDialog_data() {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("status");
        QTest::newRow("initiated") << u"initiated"_s << u"INITIATED"_s;
        QTest::newRow("processing") << u"processing"_s << u"PROCESSING"_s;
        QTest::newRow("recovering") << u"recovering"_s << u"ERROR_RECOVERY_POLLING"_s;
        QTest::newRow("approved") << u"approved"_s << u"COMPLETE_SUCCESS"_s;
        QTest::newRow("declined") << u"declined"_s << u"COMPLETE_FAIL"_s;
        QTest::newRow("failed") << u"failed"_s << u"FAILED"_s;
        QTest::newRow("unknown") << u"unknown"_s << u"UNKNOWN"_s;
        QTest::newRow("idle") << u"idle"_s << u"IDLE"_s;
    }
    // The dialog in each status, with what it offers there.
    void transactionDialog() {
        QFETCH(QString, scenario);
        QFETCH(QString, status);
        // Idle is the one row without pairing: its purchase gets nowhere and the dialog stays at
        // IDLE.
        LinklyScreens s(scenario != u"idle"_s, u"LINKLYCLOUD"_s);
        ScreenHarness &h = *s.h;
        QVERIFY(h.start());
        if (scenario == u"initiated"_s) {
            // The token is obtained beforehand, so that getting it is not left to the detached
            // purchase. The silent reply then holds the status at INITIATED.
            QVERIFY(runTask(s.linkly()->checkToken()));
            s.cloud.failNextPurchase(FakeReply::silence());
            QVERIFY(s.pay(false));
        } else if (scenario == u"processing"_s || scenario == u"declined"_s) {
            // The fake still sends its display and the cancel key but no result. Processing stops
            // at this point, while declined goes on to press cancel below.
            s.cloud.outcome = LinklyOutcome::Never;
            QVERIFY(s.pay());
            QVERIFY(h.waitForItem(u"linklyCloudTX.key:cancel"_s));
            QCOMPARE(h.textOf(u"linklyCloudTX.display"_s), u"PRESENT CARD\n"_s);
        } else if (scenario == u"recovering"_s) {
            // The 500 sends the purchase into recovery, and five queued 202 answers, each meaning
            // not finished yet, keep it polling while the dialog opens and is pictured.
            s.cloud.failNextPurchase(FakeReply::text(500, "{}"));
            for (int i = 0; i < 5; ++i)
                s.cloud.failNextStatus(FakeReply::text(202, "{}"));
            s.cloud.outcome = LinklyOutcome::Never;
            QVERIFY(s.pay());
        } else if (scenario == u"approved"_s) {
            s.cloud.stepMs = 5;
            QVERIFY(s.pay());
        } else if (scenario == u"failed"_s) {
            // A 404 counts as a plain refusal: no recovery starts, and the user is told the code
            // in a toast.
            s.cloud.failNextPurchase(FakeReply::text(404, "{}"));
            QVERIFY(s.pay());
            QVERIFY(h.waitForItem(u"toast"_s));
            QCOMPARE(h.textOf(u"toastText"_s), u"LinklyCloud request failed (404)"_s);
        } else if (scenario == u"unknown"_s) {
            s.cloud.outcome = LinklyOutcome::Never;
            // The same doubtful 500 as in recovering, but the status query gets a 204 at once, so
            // polling ends in UNKNOWN.
            s.cloud.failNextPurchase(FakeReply::text(500, "{}"));
            s.cloud.failNextStatus(FakeReply::text(204, ""));
            QVERIFY(s.pay());
        } else {
            QVERIFY(s.pay());
        }
        // The decline comes from the customer's side: tapping cancel makes the fake finish the
        // purchase as failed, and the dialog then offers a retry.
        if (scenario == u"declined"_s) {
            QVERIFY(h.tap(u"linklyCloudTX.key:cancel"_s));
            QVERIFY(s.waitStatus(status));
            QVERIFY(h.waitForItem(u"linklyCloudTX.retry"_s));
        }
        QVERIFY(s.waitStatus(status));
        h.shot(u"LinklyCloudTXDialog-"_s + scenario);
        if (scenario == u"approved"_s) {
            QVERIFY(h.textOf(u"linklyCloudTX.complete"_s).endsWith(u")"_s));
            // The dialog also closes by itself when its countdown ends, so this tap has to follow
            // soon after the screenshot.
            QVERIFY(h.tap(u"linklyCloudTX.complete"_s));
            QVERIFY(h.waitGone(u"dialog:LinklyCloudTXDialog"_s));
            QTRY_COMPARE(s.linkly()->status(), u"IDLE"_s);
        } else if (scenario == u"unknown"_s) {
            QVERIFY(h.tap(u"linklyCloudTX.leave"_s));
            QVERIFY(h.waitForItem(u"/order_failed"_s));
            // The session id must survive leaving, since the outcome is still to be settled.
            // Closing after a refusal, further down, clears it.
            QVERIFY(!s.linkly()->sessionId().isEmpty());
        } else if (scenario == u"idle"_s) {
            QVERIFY(h.tap(u"linklyCloudTX.leave"_s));
            QVERIFY(h.waitGone(u"dialog:LinklyCloudTXDialog"_s));
        } else if (scenario == u"failed"_s) {
            QVERIFY(h.tap(u"linklyCloudTX.close"_s));
            QVERIFY(h.waitGone(u"dialog:LinklyCloudTXDialog"_s));
            QCOMPARE(s.linkly()->sessionId(), QString());
        }
        SCREEN_VERIFY_CLEAN(h);
    }

    // The entry is both the suffix of the dropdown item and the value expected in the preferences.
    // An empty press skips the serial number dialog.
    void providers_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("shown"); // an item of the provider's view, "" for an empty panel
        QTest::addColumn<QString>("press");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("linkly cloud") << u"LINKLYCLOUD"_s << u"linklyCloud.pair"_s << QString() << QString();
        // The stored value differs from the row's name: choosing this provider saves THUMBZUP.
        QTest::newRow("sorrelpay") << u"THUMBZUP"_s << u"thumbzUp.serial"_s << u"thumbzUp.serial"_s
                                   << u"EftposIpAndSerialDialog"_s;
        QTest::newRow("linkly") << u"LINKLY"_s << u"linkly.status"_s << QString() << QString();
        QTest::newRow("anz") << u"ANZ"_s << QString() << QString() << QString();
    }
    // Choosing a provider stores it, shows its view and wires the view's requests to the page.
    void providers() {
        QFETCH(QString, entry);
        QFETCH(QString, shown);
        QFETCH(QString, press);
        QFETCH(QString, dialog);
        LinklyScreens s(false);
        ScreenHarness &h = *s.h;
        QVERIFY(h.start());
        // The switches set in the fixture arrive with the store profile, so the page is opened
        // only once that has loaded; the dropdown depends on them.
        QVERIFY(h.waitUntil([&] { return h.root().appState()->storeDetail().has_value(); }));
        QVERIFY(h.showRoute(u"/eftposSetting"_s));
        QVERIFY(h.waitForItem(u"eftposSetting.choose"_s));
        h.shot(u"/eftposSetting-none"_s);
        QVERIFY(h.tap(u"eftposSetting.type"_s));
        QVERIFY(h.tap(u"eftposSetting.type:"_s + entry));
        // The preference is written some time after the tap, hence the retrying compare. The
        // expected value is wrapped in an optional because QCOMPARE needs both sides to have the
        // same type.
        QTRY_COMPARE(h.preferences().getString(u"spiType"_s), std::optional<QString>(entry));
        QVERIFY(h.waitGone(u"eftposSetting.choose"_s));
        // ANZ has no item to wait for; for that row the vanished prompt is the sign that the
        // choice took effect.
        if (!shown.isEmpty())
            QVERIFY(h.waitForItem(shown));
        QTest::qWait(50);
        h.shot(u"/eftposSetting-"_s + entry.toLower());
        if (!press.isEmpty()) {
            QVERIFY(h.tap(press));
            QVERIFY(h.waitForItem(u"dialog:"_s + dialog));
            QVERIFY(h.typeKeys(u"pad.key:"_s, u"123456"_s));
            h.shot(dialog + u"-serial"_s);
            QVERIFY(h.tap(u"eftposIpAndSerial.save"_s));
            // The six digits typed as 123456 are expected back as 123-456, grouped in threes on
            // saving.
            QTRY_COMPARE(h.root().spiState()->serialNumber(), u"123-456"_s);
        }
        SCREEN_VERIFY_CLEAN(h);
    }

    // The pairing form: all three fields needed, pairing through the service, the paired look, and
    // a reset that asks first.
    void pairingForm() {
        LinklyScreens s(false, u"LINKLYCLOUD"_s);
        ScreenHarness &h = *s.h;
        QVERIFY(h.start());
        runTask(h.root().spiState()->init()); // the stored provider, as at start-up
        QVERIFY(h.showRoute(u"/eftposSetting"_s));
        QVERIFY(h.waitForItem(u"linklyCloud.pair"_s));
        // Pairing with an empty form must give the toast and send nothing. The request check below
        // relies on this, as it takes the first pairing request and expects the filled-in values.
        QVERIFY(h.tap(u"linklyCloud.pair"_s));
        QVERIFY(h.waitForItem(u"toastText"_s));
        QCOMPARE(h.textOf(u"toastText"_s), LocalizedTexts::instance()->byKey(u"linklyFillAllFields"_s));
        const QList<QPair<QString, QString>> fields{{u"linklyCloud.username"_s, u"kiosk"_s},
                                                    {u"linklyCloud.password"_s, u"secret1"_s},
                                                    {u"linklyCloud.pairCode"_s, u"123456"_s}};
        // Each field is filled through the on-screen keyboard. The editing dialog must be gone
        // before the next round, or it would still cover the field to be tapped.
        for (const auto &[field, text] : fields) {
            QVERIFY(h.tap(field));
            QVERIFY(h.waitForItem(u"dialog:TextEditingDialog"_s));
            QVERIFY(h.typeKeys(u"keyboard.key:"_s, text));
            QVERIFY(h.tap(u"textEditing.close"_s));
            QVERIFY(h.waitGone(u"dialog:TextEditingDialog"_s));
        }
        // Seven bullets for the seven characters of secret1: the field shows the length but not
        // the text.
        QCOMPARE(h.textOf(u"linklyCloud.password.input"_s), u"\u2022\u2022\u2022\u2022\u2022\u2022\u2022"_s);
        h.shot(u"/eftposSetting-linklycloud-filled"_s);
        QVERIFY(h.tap(u"linklyCloud.pair"_s));
        QVERIFY(h.waitForItem(u"linklyCloud.paired"_s));
        // The body is compared byte for byte, so the order of the three keys and the compact JSON
        // form are part of the check.
        QCOMPARE(s.cloud.requestsTo(u"/auth/v1/pairing/cloudpos"_s).constFirst().body,
                 QByteArray("{\"username\":\"kiosk\",\"password\":\"secret1\",\"paircode\":\"123456\"}"));
        // Pairing leaves the service's secret in the secret store, and the password must not
        // remain in the preferences.
        QCOMPARE(h.secrets().get(LinklyCloudState::kSecretKey), std::optional<QString>(s.cloud.secret));
        QVERIFY(!h.preferences().contains(LinklyCloudState::kPasswordKey));
        h.shot(u"/eftposSetting-linklycloud-paired"_s);
        // Paired: the form is read-only and the type stays selectable only for itself.
        QVERIFY(h.tap(u"linklyCloud.username"_s));
        // Something that should not appear cannot be waited for, so the dialog gets 50 ms to open
        // before its absence is checked.
        QTest::qWait(50);
        QVERIFY(!h.item(u"dialog:TextEditingDialog"_s));
        QVERIFY(h.item(u"eftposSetting.type"_s));
        // The button has to exist and be enabled; a tap while it is still disabled would open
        // nothing.
        QVERIFY(h.waitUntil([&] {
            const QQuickItem *reset = h.item(u"linklyCloud.resetPairing"_s);
            return reset && reset->isEnabled();
        }));
        QVERIFY(openResetDialog(h));
        h.shot(u"LinklyResetPairingDialog"_s);
        QVERIFY(h.tap(u"linklyResetPairing.cancel"_s));
        QVERIFY(h.waitGone(u"dialog:LinklyResetPairingDialog"_s));
        // Cancelling must leave the pairing untouched, which also makes the second round start
        // from a paired kiosk.
        QVERIFY(s.linkly()->isPaired());
        QVERIFY(openResetDialog(h));
        QVERIFY(h.tap(u"linklyResetPairing.reset"_s));
        QVERIFY(h.waitForItem(u"linklyCloud.pair"_s));
        // A reset clears the pair code and the stored secret but keeps the user name, so pairing
        // again does not need it retyped.
        QCOMPARE(h.textOf(u"linklyCloud.pairCode.input"_s), QString());
        QCOMPARE(h.textOf(u"linklyCloud.username.input"_s), u"kiosk"_s);
        QVERIFY(!h.secrets().get(LinklyCloudState::kSecretKey));
        SCREEN_VERIFY_CLEAN(h);
    }
};

// These tests show real QML screens, so they need the full application object and not the core
// one.
QTEST_MAIN(TestLinklyScreens)
#include "tst_linklyscreens.moc"
