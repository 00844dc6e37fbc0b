/*
 * Drives LinklyCloudState through pairing, token renewal, purchases, PIN pad notifications and
 * recovery, against a fake service held by the rig. A test first scripts the fake (outcome, step
 * time, queued replies), then runs the state's tasks, and finally compares status, toasts, stored
 * values and the recorded requests. A purchase needs a token and then posts to a session; its
 * result comes either from a notification or, when the reply leaves the outcome open, from polling
 * that session. Much of the checking is about those two paths not disturbing each other and about
 * never charging twice.
 */
#include "LinklyRig.h"
#include "states/LinklyCloudState.h"
#include "states/LinklyRecoveryReceipt.h"
#include "utils/Preferences.h"
#include "utils/SecretStore.h"
#include "utils/Task.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

using namespace linklytest;

// Each test builds its own Rig, so requests, toasts and preferences do not carry over between
// tests or rows. Use the QTRY_ macros where an answer arrives later through the event loop; a
// plain QCOMPARE fits only where the awaited task has already settled the value.
class TestLinklyCloud : public QObject {
    Q_OBJECT

private slots:
    // What each call puts on the wire, as text: the services compare keys and types.
    void wireBodies() {
        Rig rig;
        rig.cloud.username = u"kiosk@demo"_s;
        rig.cloud.password = u"demo-password"_s;
        runTask(rig.state->setLinklyCloudCredentials(u"kiosk@demo"_s, u"demo-password"_s, u"123456"_s));
        runTask(rig.state->pairPinPad());
        rig.buy(1250);
        QTRY_COMPARE(rig.status(), u"COMPLETE_SUCCESS"_s);
        const QList<RecordedRequest> &r = rig.cloud.requests();
        // The indexes r[0] to r[2] below rely on this order: pairing yields the secret, the secret
        // buys a token, and the token authorises the transaction.
        QCOMPARE(rig.cloud.requestLines(),
                 (QStringList{u"POST /auth/v1/pairing/cloudpos"_s, u"POST /auth/v1/tokens/cloudpos"_s,
                              u"POST /rest/v1/sessions/"_s + rig.state->sessionId() + u"/transaction"_s}));
        QCOMPARE(r[0].body,
                 QByteArray(
                     "{\"username\":\"kiosk@demo\",\"password\":\"demo-password\",\"paircode\":\"123456\"}"));
        // Pairing comes before any token exists, so it must not carry an authorization header.
        QVERIFY(!r[0].hasHeader("authorization"));
        QCOMPARE(
            r[1].body,
            (u"{\"secret\":\"demo-pairing-secret\",\"posName\":\"Vornex\",\"posVersion\":\"1.0.0\",\"posId\":\""_s +
             rig.state->posId() + u"\",\"posVendorId\":\""_s + kVendor + u"\"}"_s)
                .toUtf8());
        // The space in the store id is sent as %20, while the two placeholders in double braces go
        // out literally. Keep joining this text with +, because QString::arg() would read %20 as a
        // place marker.
        const QString uri = kApi + u"/store/v1/store%201/sessionId/{{sessionid}}/{{type}}/linkly/callback"_s;
        // The bytes are compared whole, so key order and quoting count too: AmtPurchase is a bare
        // number in cents (1250 is $12.50), while flags such as CutReceipt are quoted text.
        QCOMPARE(
            r[2].body,
            (u"{\"request\":{\"Merchant\":\"00\",\"Application\":\"00\",\"TxnType\":\"P\",\"AmtPurchase\":1250,\"TxnRef\":\""_s +
             rig.state->txnRef() +
             u"\",\"CurrencyCode\":\"AUD\",\"ReceiptAutoPrint\":\"0\",\"CutReceipt\":\"0\"},\"notification\":{\"Uri\":\""_s +
             uri + u"\"}}"_s)
                .toUtf8());
        QCOMPARE(r[2].header("authorization"), QByteArray("Bearer token-1"));
        QCOMPARE(r[2].queryValue(u"async"_s), u"true"_s);
        QCOMPARE(r[2].header("content-type"), QByteArray("application/json"));
        // The secret reaches the secret store only; the password too.
        QCOMPARE(rig.secrets.get(LinklyCloudState::kSecretKey),
                 std::optional<QString>(u"demo-pairing-secret"_s));
        QCOMPARE(rig.secrets.get(LinklyCloudState::kPasswordKey), std::optional<QString>(u"demo-password"_s));
        // Both the pairing secret and the password contain "demo-p", and the user name does not,
        // so this one search finds either of them in any text preference.
        for (const QString &key : rig.preferences.keys())
            QVERIFY2(!rig.preferences.getString(key).value_or(QString()).contains(u"demo-p"_s),
                     qPrintable(key));
        // Twelve digits and four upper-case hex digits, 16 characters in all.
        QVERIFY(rig.state->txnRef().contains(QRegularExpression(u"^[0-9]{12}[0-9A-F]{4}$"_s)));
    }

    void tokenRenewal_data() {
        QTest::addColumn<qint64>("expirySeconds");
        QTest::addColumn<int>("secondsLater");
        QTest::addColumn<int>("tokenRequests");
        QTest::addColumn<int>("afterPurchase");
        // At 3000 s the token still has 600 s left, more than the 300 s margin, so the second
        // check and the purchase both reuse it.
        QTest::newRow("reused while valid") << qint64(3600) << 3000 << 1 << 1;
        // The margin starts at 3600 - 300 = 3300 s, so at 3301 s the second check fetches a new
        // token. The purchase then reuses that one, which keeps the count at 2.
        QTest::newRow("renewed 300 s before expiry") << qint64(3600) << 3301 << 2 << 2;
        // A lifetime of 299 s lies wholly inside the margin, so both checks and the purchase each
        // fetch a token: 2, then 3.
        QTest::newRow("too short to use at all") << qint64(299) << 0 << 2 << 3;
    }
    // A token is kept until five minutes before it runs out, then renewed before the next call.
    void tokenRenewal() {
        QFETCH(qint64, expirySeconds);
        QFETCH(int, secondsLater);
        QFETCH(int, tokenRequests);
        QFETCH(int, afterPurchase);
        Rig rig;
        rig.cloud.expirySeconds = expirySeconds;
        QVERIFY(runTask(rig.state->checkToken()));
        // Only the rig's clock moves; nothing waits for real time to pass.
        rig.now = rig.now.addSecs(secondsLater);
        QVERIFY(runTask(rig.state->checkToken()));
        QCOMPARE(rig.cloud.requestsTo(u"/auth/v1/tokens/cloudpos"_s).size(), tokenRequests);
        rig.buy();
        QCOMPARE(rig.cloud.requestsTo(u"/auth/v1/tokens/cloudpos"_s).size(), afterPurchase);
        // The fake numbers its tokens, so the suffix proves that the purchase went out with the
        // newest one and not with one kept from before.
        const QByteArray bearer = rig.cloud.requests().last().header("authorization");
        QCOMPARE(bearer, QByteArray("Bearer token-") + QByteArray::number(afterPurchase));
    }

    // A 401 to the token request unpairs the kiosk: the secret goes from memory and the store, and
    // the next attempt says to pair first without asking the service again.
    void tokenRefusedUnpairs() {
        Rig rig;
        // The secret is revoked on the service side only. The kiosk still counts as paired after
        // initializeAsync() and learns otherwise when the purchase asks for a token.
        rig.cloud.revokeSecret();
        QSignalSpy changed(rig.state.get(), &LinklyCloudState::changed);
        runTask(rig.state->initializeAsync());
        QVERIFY(rig.state->isPaired());
        rig.buy();
        // The purchase stops before any transaction request, so the status stays IDLE instead of
        // becoming FAILED, and the charge count at the end is 0.
        QCOMPARE(rig.status(), u"IDLE"_s);
        QVERIFY(!rig.state->isPaired());
        QVERIFY(!rig.secrets.get(LinklyCloudState::kSecretKey));
        QVERIFY(changed.count() > 0);
        QCOMPARE(rig.ui.toastTexts(), QStringList{u"Error requesting auth token"_s});
        QVERIFY(!runTask(rig.state->checkToken()));
        QCOMPARE(rig.ui.toastTexts().last(), u"Linkly Cloud authentication failed. Please pair first."_s);
        QCOMPARE(rig.cloud.requestsTo(u"/auth/v1/tokens/cloudpos"_s).size(), 1);
        QCOMPARE(rig.cloud.charges(), 0);
    }

    void purchaseAnswers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("completedFlag");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("statusPolls");
        // Only 202 means that the PIN pad is working on the purchase; it stays open until a
        // notification brings the result.
        QTest::newRow("accepted") << 202 << u"PROCESSING"_s << false << QString() << 0;
        // A 400 or 404 is a definite refusal. The completed flag becomes true although the
        // purchase failed, because it records that the outcome is known, not that money was taken.
        QTest::newRow("bad request") << 400 << u"FAILED"_s << true << u"LinklyCloud request failed (400)"_s
                                     << 0;
        QTest::newRow("no session") << 404 << u"FAILED"_s << true << u"LinklyCloud request failed (404)"_s
                                    << 0;
        // A plain 200 is not the expected acceptance, so the outcome counts as open and is polled
        // for, just as after a 408.
        QTest::newRow("ok starts recovery") << 200 << u"ERROR_RECOVERY_POLLING"_s << false << QString() << 1;
        QTest::newRow("time-out starts recovery")
            << 408 << u"ERROR_RECOVERY_POLLING"_s << false << QString() << 1;
    }
    void purchaseAnswers() {
        QFETCH(int, status);
        QFETCH(QString, after);
        QFETCH(bool, completedFlag);
        QFETCH(QString, toast);
        QFETCH(int, statusPolls);
        Rig rig(1); // real delays: only the first poll runs during the test
        // No result arrives by itself with this outcome, so the status seen below is caused by the
        // purchase reply alone.
        rig.cloud.outcome = LinklyOutcome::Never;
        rig.cloud.failNextPurchase(FakeReply::text(status, "{}"));
        // The 503 keeps the first poll from settling anything, so the status remains
        // ERROR_RECOVERY_POLLING while it is compared.
        rig.cloud.failNextStatus(FakeReply::text(503, "{}"));
        rig.buy();
        QTRY_COMPARE(rig.status(), after);
        QCOMPARE(rig.state->lastTransactionCompleted(), completedFlag);
        // The flag must also be in the preferences, where the next start of the kiosk looks for an
        // open purchase.
        QCOMPARE(rig.preferences.getBool(LinklyCloudState::kLastTxCompletedKey),
                 std::optional<bool>(completedFlag));
        QCOMPARE(rig.ui.toastTexts(), toast.isEmpty() ? QStringList{} : QStringList{toast});
        // Every loading indicator shown must be hidden again, on failure as well as on success.
        QCOMPARE(rig.ui.loadingShown, rig.ui.loadingHidden);
        // The purchase and the status polls use the same path, so the count is one POST plus the
        // polls.
        QTRY_COMPARE(
            rig.cloud.requestsTo(u"/rest/v1/sessions/"_s + rig.state->sessionId() + u"/transaction"_s).size(),
            1 + statusPolls);
    }

    // The whole purchase through the PIN pad's answers: display, keys, receipt, result.
    void approvedThroughNotifications() {
        Rig rig;
        // The slow steps leave time to observe the card prompt and the cancel key before the
        // result replaces them.
        rig.cloud.stepMs = 200;
        QSignalSpy changed(rig.state.get(), &LinklyCloudState::changed);
        rig.buy(1250);
        QTRY_VERIFY(rig.state->cancelKeyFlag());
        QCOMPARE(rig.state->displayText(), u"PRESENT CARD\n"_s);
        QCOMPARE(rig.state->displayCounter(), qint64(1));
        QTRY_COMPARE(rig.status(), u"COMPLETE_SUCCESS"_s);
        QCOMPARE(rig.state->responseText(), u"APPROVED"_s);
        QCOMPARE(rig.state->receiptText(), u"CUSTOMER COPY\nPURCHASE    AUD    $12.50\nAPPROVED 00"_s);
        // The result ends the dialogue: the cancel key goes away and the display counter returns
        // to 0, ready for the next purchase.
        QVERIFY(!rig.state->cancelKeyFlag());
        QCOMPARE(rig.state->displayCounter(), qint64(0));
        QVERIFY(rig.state->lastTransactionCompleted());
        QVERIFY(!rig.state->recovering());
        QCOMPARE(rig.cloud.charges(), 1);
    }

    void notifications_data() {
        QTest::addColumn<bool>("holdSession");
        QTest::addColumn<QString>("sessionOverride");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("statusAfter");
        QTest::addColumn<QString>("displayAfter");
        const QJsonObject approved{{u"Success"_s, true}};
        // An empty body stands for an approval that the test builds itself, and an empty override
        // for the session the kiosk really holds.
        QTest::newRow("own session approves")
            << true << QString() << QString() << u"COMPLETE_SUCCESS"_s << u"START"_s;
        QTest::newRow("another session is ignored")
            << true << u"other-session"_s << QString() << u"PROCESSING"_s << u"START"_s;
        QTest::newRow("no session held: ignored")
            << false << u"any-session"_s << QString() << u"PROCESSING"_s << u"START"_s;
        // Success must be the JSON value true. The text "true" counts as a decline, so a loosely
        // typed answer can never pass for an approval.
        QTest::newRow("text true declines")
            << true << QString() << payment(u"@"_s, u"transaction"_s, {{u"Success"_s, u"true"_s}})
            << u"COMPLETE_FAIL"_s << u"START"_s;
        // A display message may change only the keys; without DisplayText the text already shown
        // has to stay.
        QTest::newRow("display without text keeps it")
            << true << QString() << payment(u"@"_s, u"display"_s, {{u"OKKeyFlag"_s, true}}) << u"PROCESSING"_s
            << u"START"_s;
        QTest::newRow("display replaces text")
            << true << QString()
            << payment(u"@"_s, u"display"_s, {{u"DisplayText"_s, QJsonArray{u"A"_s, u"B"_s}}})
            << u"PROCESSING"_s << u"A\nB"_s;
        QTest::newRow("unknown type")
            << true << QString() << payment(u"@"_s, u"other"_s, approved) << u"PROCESSING"_s << u"START"_s;
        QTest::newRow("not json") << true << QString() << u"{\"SessionId\":"_s << u"PROCESSING"_s
                                  << u"START"_s;
        QTest::newRow("response not an object")
            << true << QString()
            << u"{\"SessionId\":\"@\",\"ResponseType\":\"transaction\",\"Response\":[true]}"_s
            << u"PROCESSING"_s << u"START"_s;
    }
    // Only answers of the session the kiosk waits on count; a malformed body changes nothing.
    void notifications() {
        QFETCH(bool, holdSession);
        QFETCH(QString, sessionOverride);
        QFETCH(QString, body);
        QFETCH(QString, statusAfter);
        QFETCH(QString, displayAfter);
        Rig rig;
        rig.cloud.outcome = LinklyOutcome::Never;
        rig.buy();
        // Wait for the fake's own first display message, so that it cannot arrive later and
        // overwrite the START text set next.
        QTRY_COMPARE(rig.state->displayCounter(), qint64(1));
        const QString session = rig.state->sessionId();
        runTask(rig.state->handleFirestoreCallback(
            payment(session, u"display"_s, {{u"DisplayText"_s, QJsonArray{u"START"_s}}})));
        // This drops the session but leaves the status at PROCESSING, so the row shows that
        // without a session even a well-formed approval is ignored.
        if (!holdSession)
            runTask(rig.state->clearCurrentTransactionMeta());
        const QString target = sessionOverride.isEmpty() ? session : sessionOverride;
        if (body.isEmpty())
            body = payment(target, u"transaction"_s, {{u"Success"_s, true}});
        // The rows are built before a session id exists, so "@" marks its place. The quotes are
        // part of the search, which limits it to a whole JSON string.
        body.replace(u"\"@\""_s, u"\""_s + target + u"\""_s);
        runTask(rig.state->handleFirestoreCallback(body));
        QCOMPARE(rig.status(), statusAfter);
        QCOMPARE(rig.state->displayText(), displayAfter);
    }

    // Failed polls are spaced 2, 4, 8, 16, 32, 32 ... s; 180 s after recovery began the outcome is
    // unknown and the slip says so. Run 200 times faster.
    void recoveryTimeline() {
        Rig rig(200);
        rig.cloud.outcome = LinklyOutcome::Never;
        rig.cloud.failNextPurchase(FakeReply::text(500, "{}"));
        // More failures than can be used up: the eight polls checked below take 630 ms of the 900
        // ms, and later ones are at least 160 ms apart.
        for (int i = 0; i < 40; ++i)
            rig.cloud.failNextStatus(FakeReply::text(500, "{}"));
        // Preparing and fetching the token happen before the log is cleared and the clock starts,
        // so the measured time covers only the purchase and its recovery.
        runTask(rig.state->preparePurchaseTxn());
        QVERIFY(runTask(rig.state->checkToken()));
        rig.cloud.clearRequests();
        QElapsedTimer clock;
        clock.start();
        runTask(rig.state->purchase(900, &rig.ui));
        QTRY_COMPARE_WITH_TIMEOUT(rig.status(), u"UNKNOWN"_s, 5000);
        const qint64 ended = clock.elapsed();
        QList<qint64> polls;
        // The method tells polls (GET) from the purchase (POST), and the same index in
        // requestTimes() gives the moment of each request.
        for (qsizetype i = 0; i < rig.cloud.requests().size(); ++i)
            if (rig.cloud.requests()[i].method == "GET")
                polls << rig.cloud.requestTimes()[i];
        // 180 s divided by 200 is 900 ms. The 5 ms below allow for timer rounding, the wide upper
        // limit for a busy machine.
        QVERIFY2(ended >= 895 && ended < 1400, qPrintable(QString::number(ended)));
        // The waits in milliseconds after scaling: 2 s becomes 10, 4 s becomes 20, and the ceiling
        // of 32 s becomes 160. Seven gaps need at least eight polls.
        const QList<int> gaps{10, 20, 40, 80, 160, 160, 160};
        QVERIFY2(polls.size() >= gaps.size() + 1, qPrintable(QString::number(polls.size())));
        for (qsizetype i = 0; i < gaps.size(); ++i) {
            const qint64 gap = polls[i + 1] - polls[i];
            QVERIFY2(gap >= gaps[i] - 2 && gap < gaps[i] + 60,
                     qPrintable(u"gap %1: %2 ms, expected %3"_s.arg(i).arg(gap).arg(gaps[i])));
        }
        QVERIFY(!rig.state->recovering());
        const QStringList slip = rig.state->receiptText().split(u'\n');
        QCOMPARE(slip.mid(0, 3),
                 (QStringList{u"------------------------"_s, u" *** RECOVERY RESULT ***"_s, {}}));
        // Index 3 is compared in neither part. recoveryAnswers() checks the time and date that the
        // slip carries.
        QCOMPARE(slip.mid(4), (QStringList{{},
                                           u"TxnRef: "_s + rig.state->txnRef(),
                                           {},
                                           u"Transaction Status: UNKNOWN"_s,
                                           {},
                                           u"------------------------"_s}));
        // UNKNOWN is not an end result: the flag stays false, which is what marks a purchase as
        // still open.
        QVERIFY(!rig.state->lastTransactionCompleted());
        // Nothing is polled once the outcome stands.
        const qsizetype asked = rig.cloud.requests().size();
        QTest::qWait(60);
        QCOMPARE(rig.cloud.requests().size(), asked);
        // A late result still settles it.
        rig.cloud.finish(rig.state->sessionId(), true);
        // The session is still held after UNKNOWN, so its notification is accepted and replaces
        // the status.
        QTRY_COMPARE(rig.status(), u"COMPLETE_SUCCESS"_s);
    }

    void recoveryAnswers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("slipEnd");
        // The amount is in cents, so 1205 prints as $12.05, and the TxnType of the answer is
        // printed as it came.
        QTest::newRow("approved")
            << 200
            << QByteArray("{\"response\":{\"TxnRef\":\"R1\",\"TxnType\":\"P\",\"AmtPurchase\":1205,"
                          "\"ResponseCode\":\"00\",\"success\":true}}")
            << u"COMPLETE_SUCCESS"_s
            << u"TxnRef: R1\n\nP    AUD    $12.05\n\nAPPROVED - 00\n------------------------"_s;
        // There is no success field here, which counts as declined. The missing type is printed as
        // PURCHASE, and 5 cents must keep its zero: $0.05.
        QTest::newRow("declined, lower-case keys")
            << 200
            << QByteArray("{\"response\":{\"txnRef\":\"R2\",\"amtPurchase\":5,\"responseCode\":\"05\"}}")
            << u"COMPLETE_FAIL"_s
            << u"TxnRef: R2\n\nPURCHASE    AUD    $0.05\n\nDECLINED - 05\n------------------------"_s;
        // A 204 carries no result, so the slip has a status line where the amount and response
        // code would be.
        QTest::newRow("no content") << 204 << QByteArray() << u"UNKNOWN"_s
                                    << u"Transaction Status: UNKNOWN\n\n------------------------"_s;
    }
    // What a poll's final answer makes of the purchase, and the slip it leaves.
    void recoveryAnswers() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        QFETCH(QString, slipEnd);
        Rig rig;
        rig.cloud.outcome = LinklyOutcome::Never;
        rig.cloud.failNextPurchase(FakeReply::text(502, "{}"));
        // The queued replies are used in order: 202 means still running and leads to another poll,
        // which then gets the answer of the row.
        rig.cloud.failNextStatus(FakeReply::text(202, "{}"));
        rig.cloud.failNextStatus(FakeReply::text(status, body));
        rig.buy();
        QTRY_COMPARE(rig.status(), outcome);
        QVERIFY(rig.state->receiptText().endsWith(slipEnd));
        // The time is a fixed text, so the slip must take it from the rig's clock and not from the
        // system.
        QVERIFY(rig.state->receiptText().contains(u"10:11:12 04/03/26"_s));
        // A decline is as final as an approval; only UNKNOWN leaves the purchase open.
        QCOMPARE(rig.state->lastTransactionCompleted(), outcome != u"UNKNOWN"_s);
        QVERIFY(!rig.state->recovering());
    }

    // A poll still on its way when the transaction answer arrives is dropped when it returns, even
    // as a 202; nothing more is polled.
    void latePollAnswerDropped() {
        Rig rig;
        rig.cloud.outcome = LinklyOutcome::Never;
        rig.cloud.failNextPurchase(FakeReply::text(500, "{}"));
        rig.cloud.failNextStatus(FakeReply::late(FakeReply::text(202, "{}"), 150));
        rig.buy();
        // Token, purchase and poll make three requests. The poll's reply is held back for 150 ms,
        // so the notification below is handled while the poll is under way.
        QTRY_COMPARE(rig.cloud.requests().size(), 3);
        runTask(rig.state->handleFirestoreCallback(payment(rig.state->sessionId(), u"transaction"_s,
                                                           {{u"Success"_s, true}, {u"ResponseText"_s, 7}})));
        QCOMPARE(rig.status(), u"COMPLETE_SUCCESS"_s);
        // A numeric ResponseText is turned into text instead of being dropped.
        QCOMPARE(rig.state->responseText(), u"7"_s);
        // Longer than the 150 ms delay, so the 202 has come back by now. Were it still heeded, it
        // would set off a fourth request.
        QTest::qWait(250);
        QCOMPARE(rig.status(), u"COMPLETE_SUCCESS"_s);
        QCOMPARE(rig.cloud.requests().size(), 3);
    }

    // The purchase reply comes after the PIN pad's result: the result stands.
    void latePurchaseAnswerDropped() {
        Rig rig;
        rig.cloud.stepMs = 1;
        // The result is sent after steps of 1 ms, the reply only after 100 ms. Without the check
        // for a settled purchase, this 202 would put the status back to PROCESSING.
        rig.cloud.failNextPurchase(FakeReply::late(FakeReply::text(202, "{}"), 100));
        rig.buy();
        QCOMPARE(rig.status(), u"COMPLETE_SUCCESS"_s);
        QTest::qWait(20);
        QCOMPARE(rig.status(), u"COMPLETE_SUCCESS"_s);
        QVERIFY(!rig.state->recovering());
    }

    void lostReply_data() {
        QTest::addColumn<bool>("retry");
        QTest::newRow("recovered by polling") << false;
        QTest::newRow("retry in the same session") << true;
    }
    // The purchase reply is lost after the PIN pad took it: the state asks the service how it
    // ended instead of failing, and even a retry in the session never charges twice.
    void lostReply() {
        QFETCH(bool, retry);
        Rig rig(200);
        rig.cloud.stepMs = 100;
        // The fake takes the purchase but sends no reply, so the kiosk cannot tell whether the
        // card was charged.
        rig.cloud.failNextPurchase(FakeReply::silence());
        rig.buy(700);
        QCOMPARE(rig.ui.toastTexts(), QStringList{u"Error processing LinklyCloud transaction"_s});
        // FAILED would invite a second payment for a purchase that may have gone through, so only
        // the toast reports the trouble.
        QVERIFY(rig.status() != u"FAILED"_s);
        if (retry) {
            const QString session = rig.state->sessionId();
            // The reset must keep the session id. The repeated purchase then goes to the same
            // session, which is why the service still counts a single charge.
            rig.state->resetCurrentTransaction();
            runTask(rig.state->purchase(700, &rig.ui));
            QCOMPARE(rig.state->sessionId(), session);
        }
        QTRY_COMPARE(rig.status(), u"COMPLETE_SUCCESS"_s);
        QCOMPARE(rig.cloud.charges(), 1);
    }

    // A purchase that cannot have left the kiosk fails at once and may be retried.
    void unsentPurchaseFails() {
        // Listening briefly and closing again yields a local port with nobody behind it. The
        // connection is refused, so the purchase surely never went out, unlike the lost reply
        // above.
        QTcpServer gone;
        QVERIFY(gone.listen(QHostAddress::LocalHost));
        const QString closed = u"http://127.0.0.1:%1"_s.arg(gone.serverPort());
        gone.close();
        Rig rig(200, true, closed);
        rig.buy();
        QCOMPARE(rig.status(), u"FAILED"_s);
        QCOMPARE(rig.ui.toastTexts(), QStringList{u"Error processing LinklyCloud transaction"_s});
        // No service answer settled this purchase, so the flag stays false, whereas a 400 or 404
        // sets it.
        QVERIFY(!rig.state->lastTransactionCompleted());
    }

    void keys_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QStringList>("toasts");
        QTest::newRow("sent") << 202 << true << QStringList{};
        QTest::newRow("refused") << 500 << false << QStringList{u"Error sending key: HTTP 500"_s};
    }
    void keys() {
        QFETCH(int, answer);
        QFETCH(bool, sent);
        QFETCH(QStringList, toasts);
        Rig rig;
        rig.cloud.outcome = LinklyOutcome::Never;
        rig.buy();
        // The failure is queued only after buy(), so that it meets the key request and nothing
        // before it.
        if (answer != 202)
            rig.cloud.failNextKey(FakeReply::text(answer, "{}"));
        QCOMPARE(runTask(rig.state->sendKey(&rig.ui, u"0"_s)), sent);
        QCOMPARE(rig.ui.toastTexts(), toasts);
        const RecordedRequest key = rig.cloud.requests().last();
        QCOMPARE(key.path, u"/rest/v1/sessions/"_s + rig.state->sessionId() + u"/sendkey"_s);
        // Only the start is compared; the rest of the body is the callback address.
        QVERIFY(key.body.startsWith("{\"request\":{\"key\":\"0\"},\"notification\":{\"Uri\":\""));
        // The accepted key 0 ends the purchase as failed even though the fake would otherwise send
        // no result.
        if (sent)
            QTRY_COMPARE(rig.status(), u"COMPLETE_FAIL"_s);
    }

    // A purchase left open by the previous run is pointed out at start; nothing else happens.
    void startupHint_data() {
        QTest::addColumn<bool>("completed");
        QTest::addColumn<QStringList>("toasts");
        QTest::newRow("open purchase")
            << false << QStringList{u"LinklyCloud last transaction status needs recovery check."_s};
        QTest::newRow("finished purchase") << true << QStringList{};
    }
    void startupHint() {
        QFETCH(bool, completed);
        QFETCH(QStringList, toasts);
        Rig rig;
        // Both values must be stored before initializeAsync(), which reads them as left by an
        // earlier run.
        rig.preferences.setString(LinklyCloudState::kSessionIdKey, u"s-open"_s);
        rig.preferences.setBool(LinklyCloudState::kLastTxCompletedKey, completed);
        runTask(rig.state->initializeAsync());
        // The second call must not repeat the hint: the toast list is compared whole and holds at
        // most one entry.
        runTask(rig.state->initializeAsync());
        QCOMPARE(rig.ui.toastTexts(), toasts);
        QCOMPARE(rig.cloud.requests().size(), 0);
        QCOMPARE(rig.state->sessionId(), u"s-open"_s);
        QVERIFY(!rig.state->posId().isEmpty());
        // The generated id is saved at once, so the kiosk keeps the same posId after a restart.
        QCOMPARE(rig.preferences.getString(LinklyCloudState::kPosIdKey), std::optional(rig.state->posId()));
    }

    // Reset keeps the account but forgets the pairing.
    void resetCredentials() {
        Rig rig;
        runTask(rig.state->setLinklyCloudCredentials(u"u"_s, u"p"_s, u"c"_s));
        runTask(rig.state->resetLinklyCloudCredentials());
        QVERIFY(!rig.state->isPaired());
        QCOMPARE(rig.state->pairCodeText(), QString());
        QCOMPARE(rig.state->usernameText(), u"u"_s);
        // The password survives in memory as well as in the secret store, so pairing again needs
        // only a new pair code.
        QCOMPARE(rig.state->password(), std::optional<QString>(u"p"_s));
        QVERIFY(!rig.preferences.contains(LinklyCloudState::kPairCodeKey));
        QVERIFY(!rig.secrets.get(LinklyCloudState::kSecretKey));
        QCOMPARE(rig.secrets.get(LinklyCloudState::kPasswordKey), std::optional<QString>(u"p"_s));
    }

    void pairing_data() {
        QTest::addColumn<QString>("pairCode");
        QTest::addColumn<bool>("paired");
        QTest::addColumn<QString>("toast");
        QTest::newRow("right code") << u"123456"_s << true << u"Pairing successful!"_s;
        QTest::newRow("wrong code") << u"000000"_s << false << u"Pairing failed: HTTP 401"_s;
    }
    void pairing() {
        QFETCH(QString, pairCode);
        QFETCH(bool, paired);
        QFETCH(QString, toast);
        Rig rig(200, false);
        // User name and password come from the fake itself, so the pair code alone decides between
        // success and the 401.
        runTask(rig.state->setLinklyCloudCredentials(rig.cloud.username, rig.cloud.password, pairCode));
        runTask(rig.state->pairPinPad());
        QCOMPARE(rig.state->isPaired(), paired);
        QCOMPARE(rig.ui.toastTexts(), QStringList{toast});
        // One show and one hide in both rows: a refused pairing must not leave the loading
        // indicator standing.
        QCOMPARE(rig.ui.loadingShown, 1);
        QCOMPARE(rig.ui.loadingHidden, 1);
    }
};

QTEST_GUILESS_MAIN(TestLinklyCloud)
#include "tst_linklycloud.moc"
