/*
 * Drives the Windcave payment dialog, the recovery dialog and the settings panel on a real window,
 * with a fake backend answering the polls. A payment test opens the dialog, starts the transaction
 * on the state, and then reads the resulting face by item name. Replies have to be queued before
 * startTransaction, because the first poll takes whatever is ready. The dialog and the state share
 * one transaction id, so both follow the same payment. Every test builds its own harness and ends
 * with the harness check, so nothing carries over from one data row to the next.
 */
#include "ScreenHarness.h"
#include "TaskRunner.h"
#include "l10n/LocalizedTexts.h"
#include "states/AppRoot.h"
#include "states/AppState.h"
#include "states/WindcaveState.h"

#include <QCoroTimer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QTest>

using namespace std::chrono_literals;

namespace {
const QString kTx = QStringLiteral("wc-tx-1");
const QString kPollPath = QStringLiteral("/store/v1/s1/transaction/wc-tx-1");

// Builds the body of a poll answer. The station's fields sit two levels down, under metaData and
// then windcaveMeta, and the amount is in cents, so 1250 is the $12.50 the dialog is expected to
// show.
QJsonObject reply(const QString &status, const QJsonObject &meta) {
    return {{QStringLiteral("uuid"), kTx},
            {QStringLiteral("status"), status},
            {QStringLiteral("amount"), 1250},
            {QStringLiteral("metaData"), QJsonObject{{QStringLiteral("windcaveMeta"), meta}}}};
}

// Fetches the expected text from the same table the app uses, so a reworded string does not break
// the tests. The literals compared directly elsewhere do have to be changed by hand.
QString l10n(const char *key) {
    return LocalizedTexts::instance()->byKey(QLatin1String(key));
}
} // namespace

class TestWindcaveDialogs : public QObject {
    Q_OBJECT

private slots:
    // Each face of the payment dialog as the station's answers bring it.
    void faces_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QJsonObject>("meta");
        QTest::addColumn<QString>("main"); // string-table key
        QTest::addColumn<QString>("line1");
        QTest::addColumn<QStringList>("visible");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QString>("shot");
        // DL2 carries its own amount text, "AUD 12.50", which differs from the "$12.50" checked in
        // faces(), so the two cannot be mistaken for each other.
        const QJsonObject twoButtons{{"DL1", "PRESENT / INSERT / SWIPE CARD"},
                                     {"DL2", "AUD 12.50"},
                                     {"B1", "RETRY"},
                                     {"B2", "CANCEL"},
                                     {"TxnStatusId", 2}};
        QTest::newRow("running, two buttons")
            << "INITIATED" << twoButtons << "waitingCardPay"
            << "PRESENT / INSERT / SWIPE CARD" << QStringList{"windcaveResponse.b1", "windcaveResponse.b2"}
            << QStringList{"windcaveResponse.heading", "windcaveResponse.confirm", "windcaveResponse.ok"}
            << "WindcavePaymentDialog-running";
        // B2 is present but empty. An empty label must count as no button, so the second button
        // has to stay hidden.
        QTest::newRow("running, one button")
            << "INITIATED" << QJsonObject{{"DL1", "PROCESSING"}, {"B1", "CANCEL"}, {"B2", ""}}
            << "waitingCardPay"
            << "PROCESSING" << QStringList{"windcaveResponse.b1"} << QStringList{"windcaveResponse.b2"}
            << "WindcavePaymentDialog-onebutton";
        // DL1 and the RT field differ on purpose: line1 must read "DECLINED 51", which shows that
        // a failed payment takes its reason from Result and not from the display line.
        QTest::newRow("failed with reason")
            << "FAILED" << QJsonObject{{"DL1", "DECLINED"}, {"Result", QJsonObject{{"RT", "DECLINED 51"}}}}
            << "transactionFailed"
            << "DECLINED 51" << QStringList{"windcaveResponse.heading", "windcaveResponse.ok"}
            << QStringList{"windcaveResponse.b1", "windcaveResponse.confirm"}
            << "WindcavePaymentDialog-failed";
        // With no Result the reason line stays empty, although DL1 says CANCELLED: there is no
        // falling back to the display line. CANCELLED also shares the main text of FAILED.
        QTest::newRow("failed without result")
            << "CANCELLED" << QJsonObject{{"DL1", "CANCELLED"}} << "transactionFailed"
            << "" << QStringList{"windcaveResponse.heading", "windcaveResponse.ok"}
            << QStringList{"windcaveResponse.confirm"} << "WindcavePaymentDialog-failed-noresult";
    }
    void faces() {
        QFETCH(QString, status);
        QFETCH(QJsonObject, meta);
        QFETCH(QString, main);
        QFETCH(QString, line1);
        QFETCH(QStringList, visible);
        QFETCH(QStringList, hidden);
        QFETCH(QString, shot);
        testsupport::ScreenHarness h;
        QVERIFY(h.start());
        QVERIFY(h.showRoute("/home"));
        WindcaveState *windcave = h.root().windcaveState();
        // Long times hold the face still: a single reply is queued, and neither another poll nor
        // the staff exit should turn up while the items are checked.
        windcave->setTimings(60s, 180s);
        QVERIFY(h.openDialog("WindcavePaymentDialog", {{"amount", 1250}, {"transactionId", kTx}}));
        // No answer has been asked for yet, so the dialog must show its progress face first.
        QVERIFY(h.waitForItem("windcavePayment.progress"));
        h.shot("WindcavePaymentDialog-progress");
        h.backend().enqueue("GET", kPollPath, FakeReply::json(reply(status, meta)));
        windcave->startTransaction(kTx, &h.root().ui());
        // The state has the answer before the screen has caught up, so the first expected item is
        // waited for as well. After that the texts and the other items are read without waiting.
        QVERIFY(h.waitUntil([&] { return windcave->hasMeta(); }));
        QVERIFY(h.waitForItem(visible.first()));
        QCOMPARE(h.textOf("windcaveResponse.main"), l10n(qPrintable(main)));
        QCOMPARE(h.textOf("windcaveResponse.line1"), line1);
        QCOMPARE(h.textOf("windcaveResponse.amount"), QStringLiteral("$12.50"));
        // Only an ended payment has a heading; on a running one with two buttons the same item is
        // listed as hidden.
        if (status != QLatin1String("INITIATED"))
            QCOMPARE(h.textOf("windcaveResponse.heading"), QStringLiteral("Cancellation Successful:"));
        for (const QString &name : visible)
            QVERIFY2(h.item(name), qPrintable(name));
        // An item that was never created and one that exists but is invisible both count as
        // hidden.
        for (const QString &name : hidden)
            QVERIFY2(!h.item(name) || !h.item(name)->isVisible(), qPrintable(name));
        h.shot(shot);
        if (status == QLatin1String("INITIATED")) {
            // A station button waits for the next poll result.
            h.backend().on("POST", "/store/v2/s1/transaction/wc-tx-1/windcave/button", FakeReply::json({}));
            QVERIFY(h.tap("windcaveResponse.b1"));
            QVERIFY(h.waitForItem("windcaveResponse.waiting"));
            QCOMPARE(h.textOf("windcaveResponse.waiting"), l10n("waitingWindcaveResponse"));
            // The press is sent asynchronously. Waiting for the request to be recorded also keeps
            // first() below from being called on an empty list.
            QVERIFY(h.waitUntil([&] {
                return !h.backend().requestsTo("/store/v2/s1/transaction/wc-tx-1/windcave/button").isEmpty();
            }));
            // The body is compared byte for byte, so key order and spacing matter. The value is
            // the label the station sent, for example "RETRY" for B1 in the first row and "CANCEL"
            // in the second.
            QCOMPARE(h.backend().requestsTo("/store/v2/s1/transaction/wc-tx-1/windcave/button").first().body,
                     QByteArray("{\"buttonName\":\"B1\",\"buttonValue\":\"") +
                         meta.value("B1").toString().toUtf8() + "\"}");
            h.shot(shot + "-pressed");
            // A running row never gets an outcome, so the test drops the payment itself before the
            // final check.
            windcave->clear();
        } else {
            QVERIFY(h.tap("windcaveResponse.ok"));
            QVERIFY(h.waitGone("dialog:WindcavePaymentDialog"));
            // Closing with OK must also leave the state ready for the next payment: finished, with
            // the station's fields gone.
            QVERIFY(windcave->finished());
            QVERIFY(!windcave->hasMeta());
        }
        SCREEN_VERIFY_CLEAN(h);
    }

    // Success shows at once and finalises by itself: the receipt prints once, a tap on Confirm
    // meanwhile adds nothing, and the dialog closes.
    void successFinalisesOnce() {
        testsupport::ScreenHarness h;
        QVERIFY(h.start());
        QVERIFY(h.showRoute("/home"));
        WindcaveState *windcave = h.root().windcaveState();
        windcave->setTimings(60s, 180s);
        QStringList printed;
        // The text is recorded before the wait, so a second call made while the first is still
        // printing would show up in the list too.
        windcave->setReceiptPrinter([&printed](QString text) -> QCoro::Task<> {
            printed << text;
            // Long enough to see the face and tap Confirm while it prints.
            co_await QCoro::sleepFor(600ms);
        });
        // No width comes with the receipt, so the default of 27 applies. "PURCHASE APPROVED TOTAL
        // AUD" is exactly 27 characters long, so the break falls right after it and the space
        // moves to the start of the next line.
        h.backend().enqueue(
            "GET", kPollPath,
            FakeReply::json(reply("SUCCEEDED", {{"DL1", "APPROVED"},
                                                {"Rcpt", "PURCHASE APPROVED TOTAL AUD $12.50 THANK YOU"},
                                                {"TxnStatusId", 7}})));
        QVERIFY(h.openDialog("WindcavePaymentDialog", {{"amount", 1250}, {"transactionId", kTx}}));
        windcave->startTransaction(kTx, &h.root().ui());
        QVERIFY(h.waitForItem("windcaveResponse.confirm"));
        QCOMPARE(h.textOf("windcaveResponse.main"), l10n("transactionSuccess"));
        h.shot("WindcavePaymentDialog-succeeded");
        h.tap("windcaveResponse.confirm");
        // The limit has to leave room for the 600 ms print, since the dialog closes only after
        // finalising.
        QVERIFY(h.waitGone("dialog:WindcavePaymentDialog", 5000));
        // Comparing the whole list checks the wrapping and the single print at once.
        QCOMPARE(printed, QStringList{"PURCHASE APPROVED TOTAL AUD\n $12.50 THANK YOU"});
        QVERIFY(h.waitUntil([&] { return windcave->finished() && !windcave->hasMeta(); }));
        h.root().overlay()->hideLoading();
        SCREEN_VERIFY_CLEAN(h);
    }

    // After the staff exit time a payment without outcome can be ended by staff; the order stays.
    void staffExitAfterLongWait() {
        testsupport::ScreenHarness h;
        QVERIFY(h.start());
        QVERIFY(h.showRoute("/home"));
        WindcaveState *windcave = h.root().windcaveState();
        // The second time is the staff exit. 300 ms has to be long enough for the face to appear
        // and be checked without the exit, yet short enough for the 3000 ms wait below.
        windcave->setTimings(60s, 300ms);
        h.backend().enqueue("GET", kPollPath,
                            FakeReply::json(reply("INITIATED", {{"DL1", "PRESENT CARD"}, {"B2", "CANCEL"}})));
        QVERIFY(h.openDialog("WindcavePaymentDialog", {{"amount", 1250}, {"transactionId", kTx}}));
        windcave->startTransaction(kTx, &h.root().ui());
        QVERIFY(h.waitForItem("windcaveResponse.b2"));
        // This must run before the 300 ms are over, as the exit may not be offered from the start.
        QVERIFY(!h.item("windcaveResponse.staffExit"));
        QVERIFY(h.waitForItem("windcaveResponse.staffExit", 3000));
        QCOMPARE(h.textOf("windcaveResponse.staffExit"), l10n("windcaveStaffExit"));
        h.shot("WindcavePaymentDialog-staffexit");
        QVERIFY(h.tap("windcaveResponse.staffExit"));
        QVERIFY(h.waitGone("dialog:WindcavePaymentDialog"));
        QVERIFY(windcave->finished());
        // Ending the wait closes the dialog without navigating anywhere.
        QCOMPARE(h.root().navigator()->currentRoute(), QStringLiteral("/home"));
        SCREEN_VERIFY_CLEAN(h);
    }

    void recoveryNotice() {
        testsupport::ScreenHarness h;
        QVERIFY(h.start());
        QVERIFY(h.showRoute("/home"));
        QVERIFY(h.openDialog("WindcaveTransactionRecoveryDialog"));
        QCOMPARE(h.textOf("windcaveRecovery.message"), QStringLiteral("Oops! Something went wrong..."));
        h.shot("WindcaveTransactionRecoveryDialog");
        QVERIFY(h.tap("windcaveRecovery.close"));
        QVERIFY(h.waitGone("dialog:WindcaveTransactionRecoveryDialog"));
        SCREEN_VERIFY_CLEAN(h);
    }

    // The settings panel with none, one and three stations offered.
    void settingsPanel_data() {
        QTest::addColumn<QStringList>("stations");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("visible");
        QTest::addColumn<QString>("shot");
        // With no station there is nothing to choose, so a refresh is offered; a single station is
        // shown as plain text under its own title, and several bring a list with a save button.
        QTest::newRow("none") << QStringList{} << "Select Windcave Station ID"
                              << QStringList{"windcave.none", "windcave.refresh", "windcave.pair"}
                              << "WindcaveComponent-none";
        QTest::newRow("one") << QStringList{"ST-1"}
                             << "Windcave Station ID:" << QStringList{"windcave.station", "windcave.pair"}
                             << "WindcaveComponent-one";
        QTest::newRow("three") << QStringList{"ST-1", "ST-2", "ST-3"} << "Select Windcave Station ID"
                               << QStringList{"windcave.stations", "windcave.save", "windcave.pair"}
                               << "WindcaveComponent-three";
    }
    void settingsPanel() {
        QFETCH(QStringList, stations);
        QFETCH(QString, title);
        QFETCH(QStringList, visible);
        QFETCH(QString, shot);
        testsupport::ScreenHarness h;
        QVERIFY(h.start());
        QVERIFY(h.showRoute("/home"));
        QJsonArray terminals;
        for (const QString &id : stations)
            terminals.append(QJsonObject{{"stationId", id}});
        // Only the Windcave part of the stock profile is replaced, so the rest of the store still
        // loads as usual.
        QJsonObject profile = FakeBackend::storeProfile("s1");
        profile.insert("windcaveStoreConfig",
                       QJsonObject{{"terminalConfig", terminals}, {"surcharges", QJsonArray{}}});
        h.backend().on("GET", "/store/v1/profile/s1", FakeReply::json(profile));
        // The store is fetched again with the changed profile, and the station list is checked
        // before the panel exists, so a later failure points at the panel.
        runTask(h.root().appState()->fetchStoreDetail("s1"));
        QCOMPARE(h.root().windcaveState()->getStationIdList(), stations);
        QQuickItem *panel = mountPanel(h);
        QVERIFY(panel);
        QCOMPARE(h.textOf("windcave.title"), title);
        for (const QString &name : visible)
            QVERIFY2(h.waitForItem(name, 2000), qPrintable(name));
        h.shot(shot);
        // Nothing is picked from the list before pairing, so the first station, ST-1, is taken.
        // Unpairing gives up the pairing but keeps the station id.
        if (stations.size() == 3) {
            QVERIFY(h.tap("windcave.pair"));
            QVERIFY(h.waitForItem("windcave.unpair"));
            QVERIFY(!h.item("windcave.save") || !h.item("windcave.save")->isVisible());
            QCOMPARE(h.root().windcaveState()->stationIdText(), QStringLiteral("ST-1"));
            QVERIFY(h.root().windcaveState()->paired());
            h.shot(shot + "-paired");
            QVERIFY(h.tap("windcave.unpair"));
            QVERIFY(h.waitForItem("windcave.pair"));
            QCOMPARE(h.root().windcaveState()->stationIdText(), QStringLiteral("ST-1"));
        }
        // The panel has only a visual parent, which does not own it, so the caller of mountPanel
        // deletes it.
        delete panel;
        SCREEN_VERIFY_CLEAN(h);
    }

private:
    // The panel on a white sheet over the window, as the settings page would hold it.
    static QQuickItem *mountPanel(testsupport::ScreenHarness &h) {
        QQmlComponent sheet(&h.engine());
        sheet.setData("import QtQuick\nimport Vornex\nRectangle { color: \"white\"; anchors.fill: parent;"
                      " WindcaveComponent { x: 40; y: 200; width: parent.width - 80; height: 800 } }",
                      QUrl(QStringLiteral("qrc:/Vornex/tests/WindcaveSheet.qml")));
        auto *item = qobject_cast<QQuickItem *>(sheet.create());
        // A QML error makes create() return null, which ends up here with the reason logged.
        if (!item) {
            qWarning() << sheet.errorString();
            return nullptr;
        }
        // The sheet's anchors refer to its parent, so it gets its size only once it is placed in
        // the window. The high z then lifts it above the page.
        item->setParentItem(h.window()->contentItem());
        item->setZ(1000);
        return item;
    }
};

QTEST_MAIN(TestWindcaveDialogs)
#include "tst_windcavedialogs.moc"
