/*
 * Tests the payment dialog's logic without a screen, over a purchase held by a fake payment
 * service. The usual path is to start the purchase, inject a notification for the current session,
 * then read what the dialog offers or whether it asks to close. The purchase has to start first,
 * because an injected notification carries the session id the state holds at that moment.
 * Receipts, close requests, saved preferences and the requests the fake recorded serve as
 * evidence. The status panel is the exception: it is checked on a bare state object whose status
 * is set by hand.
 */
#include "LinklyRig.h"
#include "components/linkly/LinklyCloudTXDialogState.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using namespace linklytest;

namespace {
// The dialog's rules over a purchase on the fake service; receipts are recorded, not printed.
struct DialogRig : Rig {
    // The tick is the length of one countdown step. The countdown starts at 3, so 20 ms ends it
    // after about 60 ms, while a longer tick leaves a test time to act in between.
    explicit DialogRig(std::chrono::milliseconds tick = 20ms) {
        // The dialog is given plain pointers to the base's state and ui. Members of a derived
        // struct are destroyed before its base, so the dialog goes before the objects it points
        // to. The receipt callback captures this, so a rig must stay where it was built.
        dialog = std::make_unique<LinklyCloudTXDialogState>(
            state.get(), nullptr, &ui,
            [this](QString receipt) -> QCoro::Task<> {
                printed << receipt;
                // The co_return makes this lambda a coroutine; without it there would be no task
                // to return.
                co_return;
            },
            tick);
        dialog->setAmountInt(1250);
        dialog->setTransactionId(u"tx-1"_s);
    }
    // Runs the handler to its end, so a test can check the dialog on the very next line. The
    // session id is read at each call, which ties the notification to the purchase now open.
    void deliver(const QString &type, const QJsonObject &response) {
        runTask(state->handleFirestoreCallback(payment(state->sessionId(), type, response)));
    }
    std::unique_ptr<LinklyCloudTXDialogState> dialog;
    QStringList printed;
};
} // namespace

class TestLinklyDialog : public QObject {
    Q_OBJECT

private slots:
    // An empty controls value means the dialog offers no button at all, as in the three statuses
    // where the purchase is still running. IDLE has no title, so its key is empty.
    void panels_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("titleKey");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("tone");
        QTest::addColumn<QString>("controls");
        QTest::newRow("idle") << u"IDLE"_s << QString() << u"info"_s << u"grey"_s << u"leave"_s;
        QTest::newRow("initiated") << u"INITIATED"_s << u"linklyInitiating"_s << u"pending"_s << u"blue"_s
                                   << QString();
        QTest::newRow("processing") << u"PROCESSING"_s << u"linklyWaitingCustomer"_s << u"pending"_s
                                    << u"orange"_s << QString();
        QTest::newRow("recovering") << u"ERROR_RECOVERY_POLLING"_s << u"linklyRecovering"_s << u"sync"_s
                                    << u"orange"_s << QString();
        QTest::newRow("approved") << u"COMPLETE_SUCCESS"_s << u"linklyPaymentSuccessful"_s
                                  << u"check_circle"_s << u"green"_s << u"complete"_s;
        QTest::newRow("declined") << u"COMPLETE_FAIL"_s << u"linklyPaymentFailed"_s << u"cancel"_s << u"red"_s
                                  << u"retry"_s;
        QTest::newRow("failed") << u"FAILED"_s << u"linklyFailed"_s << u"error"_s << u"red"_s << u"retry"_s;
        QTest::newRow("unknown") << u"UNKNOWN"_s << u"linklyUnknownStatus"_s << u"help"_s << u"grey"_s
                                 << u"leave"_s;
    }
    // The status panel and the buttons each status offers.
    void panels() {
        QFETCH(QString, status);
        QFETCH(QString, titleKey);
        QFETCH(QString, icon);
        QFETCH(QString, tone);
        QFETCH(QString, controls);
        // The using-declaration makes setStatus callable from the test, so each status can be set
        // directly instead of being reached through service traffic.
        struct Exposed : LinklyCloudState {
            using LinklyCloudState::setStatus;
        } linkly;
        // The dialog is built before the status changes, so the row also shows that it follows a
        // later change.
        LinklyCloudTXDialogState dialog(&linkly, nullptr, nullptr, {});
        linkly.setStatus(status);
        QCOMPARE(dialog.titleKey(), titleKey);
        QCOMPARE(dialog.icon(), icon);
        QCOMPARE(dialog.tone(), tone);
        QCOMPARE(dialog.controls(), controls);
    }

    void keys_data() {
        QTest::addColumn<QJsonObject>("flags");
        QTest::addColumn<QList<bool>>("shown"); // cancel, ok, accept, decline, authorise
        // Both flags are set here, yet only cancel shows. The next row sends the OK flag alone and
        // gets the OK key, so it is cancel that hides it.
        QTest::newRow("cancel wins over ok")
            << QJsonObject{{u"CancelKeyFlag"_s, true}, {u"OKKeyFlag"_s, true}}
            << QList<bool>{true, false, false, false, false};
        QTest::newRow("ok alone") << QJsonObject{{u"OKKeyFlag"_s, true}}
                                  << QList<bool>{false, true, false, false, false};
        QTest::newRow("yes, no, authorise") << QJsonObject{{u"AcceptYesKeyFlag"_s, true},
                                                           {u"DeclineNoKeyFlag"_s, true},
                                                           {u"AuthoriseKeyFlag"_s, true}}
                                            << QList<bool>{false, false, true, true, true};
    }
    void keys() {
        QFETCH(QJsonObject, flags);
        QFETCH(QList<bool>, shown);
        DialogRig rig;
        // With this outcome the fake sends no final result, so the purchase stays open while the
        // keys are examined.
        rig.cloud.outcome = LinklyOutcome::Never;
        rig.buy();
        rig.deliver(u"display"_s, flags);
        const LinklyCloudTXDialogState &d = *rig.dialog;
        // The extra parentheses keep the commas of the braced list from being read as separate
        // macro arguments.
        QCOMPARE((QList<bool>{d.showCancelKey(), d.showOkKey(), d.showAcceptKey(), d.showDeclineKey(),
                              d.showAuthoriseKey()}),
                 shown);
    }

    // A key stays "on its way" until the PIN pad shows something new; a key that could not be sent
    // gives the buttons back at once.
    void keyRelease_data() {
        // The HTTP status the fake gives to the key press: 202 accepts it, 500 refuses it.
        QTest::addColumn<int>("answer");
        QTest::newRow("sent, released by the display") << 202;
        QTest::newRow("refused, released at once") << 500;
    }
    void keyRelease() {
        QFETCH(int, answer);
        DialogRig rig;
        rig.cloud.outcome = LinklyOutcome::Never;
        rig.buy();
        // Waits for the display that brings the cancel key. If it came after the press, it could
        // release the key before the test's own display does.
        QTRY_VERIFY(rig.dialog->showCancelKey());
        // The acceptance is held back by 100 ms, so that the wait of 150 ms below ends after it
        // has arrived. The refusal comes without delay.
        rig.cloud.failNextKey(answer == 202 ? FakeReply::late(FakeReply::text(202, "{}"), 100)
                                            : FakeReply::text(answer, "{}"));
        rig.dialog->sendKey(u"1"_s);
        // The flag is up as soon as sendKey returns, before any answer, and this is what blocks
        // the second press.
        QVERIFY(rig.dialog->sendingKey());
        rig.dialog->sendKey(u"2"_s); // one key at a time
        if (answer == 202) {
            QTest::qWait(150);
            // The 202 has arrived by now and the key still counts as on its way: acceptance alone
            // does not release it, the display that follows does.
            QVERIFY(rig.dialog->sendingKey());
            rig.deliver(u"display"_s, {{u"DisplayText"_s, QJsonArray{u"KEY 1"_s}}});
        }
        QTRY_VERIFY(!rig.dialog->sendingKey());
        // One request for two presses shows that the second key was dropped and not sent after the
        // release.
        QCOMPARE(
            rig.cloud.requestsTo(u"/rest/v1/sessions/"_s + rig.state->sessionId() + u"/sendkey"_s).size(), 1);
    }

    void completion_data() {
        QTest::addColumn<bool>("pressComplete");
        QTest::addColumn<bool>("withReceipt");
        QTest::newRow("countdown completes") << false << true;
        QTest::newRow("complete pressed during the countdown") << true << true;
        QTest::newRow("no receipt prints nothing") << false << false;
    }
    // An approved purchase completes once, by the countdown or the button, whichever comes first.
    void completion() {
        QFETCH(bool, pressComplete);
        QFETCH(bool, withReceipt);
        // Pressing the button needs a countdown slow enough to interrupt: 3 ticks of 300 ms give
        // 900 ms, against 60 ms when it is left to run out.
        DialogRig rig(pressComplete ? 300ms : 20ms);
        rig.cloud.outcome = LinklyOutcome::Never;
        QSignalSpy closed(rig.dialog.get(), &LinklyCloudTXDialogState::closeRequested);
        rig.buy();
        // The receipt goes in ahead of the result, so it is already there when the purchase
        // completes. Its two lines are expected back as one text joined by a newline.
        if (withReceipt)
            rig.deliver(u"receipt"_s, {{u"ReceiptText"_s, QJsonArray{u"CUSTOMER COPY"_s, u"APPROVED"_s}}});
        rig.deliver(u"transaction"_s, {{u"Success"_s, true}});
        QVERIFY(rig.dialog->countingDown());
        QCOMPARE(rig.dialog->secondsLeft(), 3);
        if (pressComplete) {
            // One tick has passed, so 2 x 300 = 600 ms of the countdown remain. The wait of 800 ms
            // further down outlasts them and would catch a second close.
            QTRY_COMPARE(rig.dialog->secondsLeft(), 2);
            rig.dialog->finalizePurchase();
        }
        QTRY_COMPARE(closed.count(), 1);
        QTest::qWait(pressComplete ? 800 : 100); // the countdown would have ended by now
        QCOMPARE(closed.count(), 1);
        // A call after completion must change nothing: no second close request and no second
        // receipt.
        rig.dialog->finalizePurchase();
        QCOMPARE(closed.count(), 1);
        QCOMPARE(rig.printed, withReceipt ? QStringList{u"CUSTOMER COPY\nAPPROVED"_s} : QStringList{});
        // The state may reach IDLE only after the close request, hence the retrying compare. The
        // session must then be gone from memory and from the preferences.
        QTRY_COMPARE(rig.state->status(), u"IDLE"_s);
        QCOMPARE(rig.state->sessionId(), QString());
        QVERIFY(!rig.preferences.contains(LinklyCloudState::kSessionIdKey));
    }

    // "Retry" after a refusal posts the purchase again in the same session under the same TxnRef.
    void retry() {
        DialogRig rig;
        rig.cloud.failNextPurchase(FakeReply::text(404, "{}"));
        rig.buy(1250);
        QCOMPARE(rig.state->status(), u"FAILED"_s);
        // Both ids are read before the retry, since completing an approved purchase clears the
        // session.
        const QString session = rig.state->sessionId();
        const QString txnRef = rig.state->txnRef();
        rig.dialog->retryTransaction();
        QTRY_COMPARE(rig.state->status(), u"COMPLETE_SUCCESS"_s);
        const QList<RecordedRequest> posts =
            rig.cloud.requestsTo(u"/rest/v1/sessions/"_s + session + u"/transaction"_s);
        QCOMPARE(posts.size(), 2);
        // Equal bodies mean the same amount and reference were sent twice. The next check ties
        // them to the reference noted before the retry.
        QCOMPARE(posts[0].body, posts[1].body);
        QVERIFY(posts[1].body.contains(txnRef.toUtf8()));
    }

    void leave_data() {
        QTest::addColumn<bool>("unknown");
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("sessionKept");
        QTest::newRow("never started: back to the cart") << false << u"/home"_s << false;
        QTest::newRow("outcome unknown: order kept, failure page") << true << u"/order_failed"_s << true;
    }
    // The way out of the two statuses that offer no other: a purchase that never started leaves
    // nothing behind; an unknown outcome keeps the order and the open purchase for staff to settle.
    void leave() {
        QFETCH(bool, unknown);
        QFETCH(QString, route);
        QFETCH(bool, sessionKept);
        DialogRig rig;
        // The rig's navigator needs this route to be known before it can go there; the test looks
        // only at the route name.
        rig.ui.navigator().registerRoute(u"/order_failed"_s, QUrl(u"qrc:/none.qml"_s));
        QSignalSpy closed(rig.dialog.get(), &LinklyCloudTXDialogState::closeRequested);
        // Preparing is kept apart from purchasing so that the first row can stop here, with no
        // purchase posted.
        runTask(rig.state->preparePurchaseTxn());
        if (unknown) {
            rig.cloud.outcome = LinklyOutcome::Never;
            // A 500 leaves open whether the purchase was taken, so the state asks for its status.
            // The 204 brings no result either, and the outcome ends as UNKNOWN, where a 404 to the
            // purchase would give FAILED.
            rig.cloud.failNextPurchase(FakeReply::text(500, "{}"));
            rig.cloud.failNextStatus(FakeReply::text(204, ""));
            runTask(rig.state->purchase(1250, &rig.ui));
            QTRY_COMPARE(rig.state->status(), u"UNKNOWN"_s);
        }
        rig.dialog->leave();
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(rig.ui.navigator().currentRoute(), route);
        // Memory and preferences must agree: both keep the session id for an unknown outcome and
        // both drop it for a purchase that never started.
        QCOMPARE(!rig.state->sessionId().isEmpty(), sessionKept);
        QCOMPARE(rig.preferences.contains(LinklyCloudState::kSessionIdKey), sessionKept);
        QVERIFY(!rig.state->lastTransactionCompleted());
    }
};

// No window is created here, so a core application with its event loop is enough for the timers
// and waits.
QTEST_GUILESS_MAIN(TestLinklyDialog)
#include "tst_linklydialog.moc"
