/*
 * Exercises two wallet payment clients, HuePay and Pyng, end to end over local HTTP against fake
 * gateways. A typical test builds a client pointed at a fake, runs one client call to its end with
 * runTask, then checks both the parsed response and the requests the fake recorded. The full fakes
 * check credentials and keep payment state, while a bare FakeBackend with scripted replies serves
 * the rows that need odd or broken answers. Both clients fetch a token before the real call, so
 * request counts and order show how far a call got. A few HuePay tests call static helpers
 * directly and need no network.
 */
#include "FakeHuepayGateway.h"
#include "FakePyngGateway.h"
#include "TaskRunner.h"
#include "service/wallet/HuepayGatewayClient.h"
#include "service/wallet/PyngCheckoutClient.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Copies the credentials from the running fake, so a config built here matches what that gateway
// expects. A test that wants a mismatch changes one field afterwards.
HuepayStoreConfig huepayConfig(const FakeHuepayGateway &gateway) {
    return {gateway.merchantId, gateway.accessCode, gateway.secretKey};
}

// Leaves the scope unset unless the caller gives one. Passing an empty string produces a set but
// empty scope, and pyngIntent relies on the client treating that like no scope.
PyngStoreConfig pyngConfig(const FakePyngGateway &gateway, std::optional<QString> scope = std::nullopt) {
    return {gateway.username, gateway.password, gateway.siteId, std::move(scope)};
}

// Fixes the wall-clock reading at 05:06:07 on 4 March 2025 and varies just the UTC offset.
// Different offsets are therefore different instants that share the same local time, which lets
// the expiry rows differ in their suffix alone.
QDateTime at(int offsetSeconds) {
    return QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7), Qt::OffsetFromUTC, offsetSeconds);
}

} // namespace

// Qt Test runs the private slots as tests, feeds a slot from the slot of the same name ending in
// _data, and calls init before each test and each data row.
class TestWalletClients : public QObject {
    Q_OBJECT

private slots:
    // Fresh gateways per row keep recorded requests and counters from leaking between rows.
    // Expected values such as hp-1, hp-token-1 and pi_1 depend on this, as do the checks on exact
    // request lists. Assigning the new objects destroys the ones from the previous row.
    void init() {
        m_huepay = std::make_unique<FakeHuepayGateway>();
        m_pyng = std::make_unique<FakePyngGateway>();
        QVERIFY(m_huepay->start());
        QVERIFY(m_pyng->start());
    }

    // The body text and its signature, against a digest worked out outside the code.
    void huepaySignedBody() {
        // The fixed time is 05:06:07 at +10:30, since 37800 seconds is ten and a half hours. The
        // expiry in the expected text is 23 hours later, 04:06:07 on the next day at the same
        // offset.
        const QByteArray body =
            HuepayGatewayClient::buildPaymentRequest(
                1234, QStringLiteral("req-1"), QStringLiteral("Harbour Noodles"), QStringLiteral("tx-1"),
                QStringLiteral("https://notify.example/huepay/callback"), at(37800))
                .toJson();
        // The comparison is on raw bytes because the signature covers these exact bytes; a moved
        // key or an added blank would change the digest. The keys are not in the alphabetical
        // order that QJsonObject writes, so the body cannot be built through it. The amount 1234
        // goes out as a JSON string, not a number.
        QCOMPARE(
            body,
            QByteArray(
                R"({"requestId":"req-1","transactionOrderId":"tx-1","amount":"1234","currency":"AUD",)"
                R"("customerBearFeeFlag":"N","notificationUrl":"https://notify.example/huepay/callback",)"
                R"("expireTime":"2025-03-05T04:06:07+1030","paymentMethod":{"methodType":"UNIONQRCODE"},)"
                R"("products":[{"name":"Harbour Noodles"}]})"));
        QCOMPARE(HuepayGatewayClient::generateSignature(body, QStringLiteral("hp-secret")),
                 QStringLiteral("5a14a6fd159d1e78aa264a802bd75296"));
        // The same body under another key must give another digest, which shows that the secret
        // takes part in the signature.
        QCOMPARE(HuepayGatewayClient::generateSignature(body, QStringLiteral("other-key")),
                 QStringLiteral("2fce98932c538d2f32cb7106dd11e0fa"));
    }

    // The offset is written without a colon, and UTC comes out as +0000 rather than Z. In all rows
    // the local time moves from 05:06:07 to 04:06:07 the next day, 23 hours on, with the offset
    // kept.
    void huepayExpireTime_data() {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("expected");
        QTest::newRow("+10:30") << 37800 << QStringLiteral("2025-03-05T04:06:07+1030");
        QTest::newRow("-03:00") << -10800 << QStringLiteral("2025-03-05T04:06:07-0300");
        QTest::newRow("UTC") << 0 << QStringLiteral("2025-03-05T04:06:07+0000");
    }
    void huepayExpireTime() {
        QFETCH(int, offset);
        QFETCH(QString, expected);
        QCOMPARE(HuepayGatewayClient::expireTime(at(offset)), expected);
    }

    // The rows fix how a status is found and normalised: text is trimmed and upper-cased, a blank
    // top-level value counts as absent, and the search then moves into data. In the key order row
    // transactionStatus wins over result although result stands first in the answer, so the
    // client's own ranking decides. With no status at all the text is empty and counts as unpaid.
    void huepayStatusText_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("paid");
        QTest::newRow("lower case with blanks") << QByteArray(R"({"status":"  paid "})") << "PAID" << true;
        QTest::newRow("pending") << QByteArray(R"({"status":"PENDING"})") << "PENDING" << false;
        QTest::newRow("data.state") << QByteArray(R"({"data":{"state":"SUCCESS"}})") << "SUCCESS" << true;
        QTest::newRow("blank top falls to data")
            << QByteArray(R"({"status":"  ","data":{"paymentStatus":"completed"}})") << "COMPLETED" << true;
        QTest::newRow("key order") << QByteArray(R"({"result":"FAILED","transactionStatus":"SUCCEEDED"})")
                                   << "SUCCEEDED" << true;
        QTest::newRow("none") << QByteArray(R"({"data":{}})") << "" << false;
        QTest::newRow("declined") << QByteArray(R"({"status":"DECLINED"})") << "DECLINED" << false;
    }
    void huepayStatusText() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, status);
        QFETCH(bool, paid);
        const QString text =
            HuepayGatewayClient::extractPaymentStatusText(QJsonDocument::fromJson(answer).object());
        QCOMPARE(text, status);
        // isSuccessStatus is given the text that extractPaymentStatusText has already normalised,
        // so the rows say nothing about raw input such as lower-case words passed to it directly.
        QCOMPARE(HuepayGatewayClient::isSuccessStatus(text), paid);
    }

    // The whole create call against the gateway: headers, signature the gateway checks itself.
    void huepayCreatePayment() {
        // The last argument replaces the client's clock, here with a fixed time at +10:00, so the
        // expiry in the body does not depend on when the test runs.
        HuepayGatewayClient client(m_network,
                                   {m_huepay->baseUrl(), QStringLiteral("https://n.example/huepay/callback")},
                                   5s, [] { return at(36000); });
        const HuepayDirectResponse r =
            runTask(client.createPayment(2500, huepayConfig(*m_huepay), QStringLiteral("req-9"),
                                         QStringLiteral("Store"), QStringLiteral("tx-9")));
        QVERIFY2(r.success, qPrintable(r.error));
        QCOMPARE(r.transactionId, QStringLiteral("hp-1"));
        QCOMPARE(r.payUrl, m_huepay->payUrlOf(QStringLiteral("hp-1")));
        // A create call is two requests in this order: the token first, then the payment that
        // carries it. This check also guarantees that index 1 exists before it is read below.
        QCOMPARE(m_huepay->requestLines(),
                 QStringList({"GET /authorize", "POST /api/acquire/payment/create"}));
        const RecordedRequest create = m_huepay->requests().at(1);
        QCOMPARE(create.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(create.header("Authorization"), QByteArray("Bearer hp-token-1"));
        // The create request proves itself with the bearer token and the signature, so the secret
        // key itself must not travel in its headers.
        QVERIFY(!create.hasHeader("X-SecretKey"));
        QVERIFY(
            create.body.startsWith(R"({"requestId":"req-9","transactionOrderId":"tx-9","amount":"2500",)"));
    }

    // The two rows separate where a bad secret is caught. An empty one is refused by the client
    // before anything is sent, giving 0 requests. A wrong one is refused at authorisation, giving
    // 1 request, and no payment is created; the gateway's reason is then wrapped in the client's
    // own prefix.
    void huepayCreateFailures_data() {
        QTest::addColumn<QString>("secretKey");
        QTest::addColumn<QString>("gatewaySecret");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("requests");
        QTest::newRow("empty secret") << ""
                                      << "hp-secret"
                                      << "HuePay configuration incomplete" << 0;
        QTest::newRow("wrong secret") << "nope"
                                      << "hp-secret"
                                      << "HuePay request failed: Authorization failed: bad credentials" << 1;
    }
    void huepayCreateFailures() {
        QFETCH(QString, secretKey);
        QFETCH(QString, gatewaySecret);
        QFETCH(QString, error);
        QFETCH(int, requests);
        m_huepay->secretKey = gatewaySecret;
        HuepayGatewayClient client(m_network, {m_huepay->baseUrl(), {}}, 5s);
        HuepayStoreConfig config = huepayConfig(*m_huepay);
        // Overwriting the secret after copying the gateway's config leaves the other credentials
        // matching, so the secret is the sole cause of the failure.
        config.secretKey = secretKey;
        const HuepayDirectResponse r = runTask(
            client.createPayment(100, config, QStringLiteral("r"), QStringLiteral("s"), QStringLiteral("t")));
        QVERIFY(!r.success);
        QCOMPARE(r.error, error);
        QCOMPARE(m_huepay->requests().size(), requests);
    }

    // Answers the gateway gives, read through the whole client (a scripted local peer per row).
    void huepayCreateAnswers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("payUrl");
        QTest::newRow("code 0000")
            << 200 << QByteArray(R"({"code":"0000","data":{"nextAction":{"url":"u1"},"transactionId":7}})")
            << ""
            << "u1";
        QTest::newRow("paymentUrl") << 200 << QByteArray(R"({"code":"00000000","data":{"paymentUrl":"u2"}})")
                                    << ""
                                    << "u2";
        QTest::newRow("other code") << 200 << QByteArray(R"({"code":"E1","message":"limit"})")
                                    << "HuePay error: limit"
                                    << "";
        QTest::newRow("no data") << 200 << QByteArray(R"({"code":"00000000"})")
                                 << "HuePay response missing data"
                                 << "";
        QTest::newRow("no url") << 200 << QByteArray(R"({"code":"00000000","data":{}})")
                                << "HuePay response missing payUrl"
                                << "";
        QTest::newRow("http 500") << 500 << QByteArray(R"({"msg":"down"})")
                                  << "HuePay API error: HTTP 500 - down"
                                  << "";
        QTest::newRow("http 502 no body") << 502 << QByteArray("<html>") << "HuePay API error: HTTP 502"
                                          << "";
    }
    void huepayCreateAnswers() {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, error);
        QFETCH(QString, payUrl);
        FakeBackend gateway;
        QVERIFY(gateway.start());
        // Authorisation has to succeed here, or the client would stop before it reached the
        // scripted create answer that the row is about.
        gateway.on("GET", "/authorize", FakeReply::text(200, R"({"code":"00000000","data":{"token":"t"}})"));
        gateway.on("POST", "/api/acquire/payment/create", FakeReply::text(status, answer));
        HuepayGatewayClient client(m_network, {gateway.baseUrl(), {}}, 5s);
        // The full fake lends just its credentials in this test; the requests go to the scripted
        // backend, which answers by method and path.
        const HuepayDirectResponse r = runTask(client.createPayment(
            100, huepayConfig(*m_huepay), QStringLiteral("r"), QStringLiteral("s"), QStringLiteral("t")));
        // The error is compared first so that a failing row shows the message text rather than a
        // bare true or false mismatch. Success must then hold exactly when that text is empty.
        QCOMPARE(r.error, error);
        QCOMPARE(r.success, error.isEmpty());
        QCOMPARE(r.payUrl, payUrl);
    }

    // The columns keep three questions apart: whether an answer was obtained, whether it says
    // paid, and whether polling can stop as failed. A time-out is not ok but also not a final
    // failure, because the payment may still go through; treating it as final would give up on a
    // customer who then pays. The outcome travels as an int and is cast back in the test.
    void huepayQueryOutcomes_data() {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("paid");
        QTest::addColumn<bool>("final");
        QTest::newRow("pending") << int(WalletOutcome::Pending) << true << false << false;
        QTest::newRow("paid") << int(WalletOutcome::Paid) << true << true << false;
        QTest::newRow("declined") << int(WalletOutcome::Declined) << true << false << true;
        QTest::newRow("expired") << int(WalletOutcome::Expired) << true << false << true;
        QTest::newRow("never: time-out") << int(WalletOutcome::Never) << false << false << false;
    }
    void huepayQueryOutcomes() {
        QFETCH(int, outcome);
        QFETCH(bool, ok);
        QFETCH(bool, paid);
        QFETCH(bool, final);
        m_huepay->setOutcome(WalletOutcome(outcome));
        // The short limit keeps the row that never gets an answer quick, since that row has to
        // wait the limit out.
        HuepayGatewayClient client(m_network, {m_huepay->baseUrl(), {}}, 300ms);
        const HuepayPaymentStatusResponse r = runTask(client.queryPaymentStatus(
            huepayConfig(*m_huepay), QStringLiteral("hp 1/x"), QStringLiteral("tx")));
        QCOMPARE(r.ok, ok);
        QCOMPARE(r.paid, paid);
        QCOMPARE(r.isFinalFailure(), final);
        // The blank and the slash in the id hp 1/x must be sent as %20 and %2F. A bare slash would
        // split the id into two path segments and address another resource. The check also holds
        // for the row that times out, as the gateway records the request even though it does not
        // answer.
        QCOMPARE(m_huepay->requests().last().encodedPath,
                 QStringLiteral("/api/acquire/payment/hp%201%2Fx/get"));
    }

    // The gateway's own id is preferred and the fallback id is used when it is empty. With both
    // empty the client sends nothing, not even the token request, and reports not ok.
    void huepayQueryIds_data() {
        QTest::addColumn<QString>("huepayId");
        QTest::addColumn<QString>("fallbackId");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("gateway id") << "hp-1"
                                    << "tx"
                                    << QStringList{"GET /authorize", "GET /api/acquire/payment/hp-1/get"};
        QTest::newRow("fallback") << ""
                                  << "tx" << QStringList{"GET /authorize", "GET /api/acquire/payment/tx/get"};
        QTest::newRow("neither") << ""
                                 << "" << QStringList{};
    }
    void huepayQueryIds() {
        QFETCH(QString, huepayId);
        QFETCH(QString, fallbackId);
        QFETCH(QStringList, lines);
        HuepayGatewayClient client(m_network, {m_huepay->baseUrl(), {}}, 5s);
        const HuepayPaymentStatusResponse r =
            runTask(client.queryPaymentStatus(huepayConfig(*m_huepay), huepayId, fallbackId));
        // An empty expected list doubles as the expectation of failure, so the table needs no
        // separate column for ok.
        QCOMPARE(r.ok, !lines.isEmpty());
        QCOMPARE(m_huepay->requestLines(), lines);
    }

    // The site id becomes a segment of the request path, as in /checkout/site-1/payment-intent, so
    // characters that could change the shape of the address make the config invalid. The backslash
    // row holds a single backslash; the doubling is C++ escaping. An empty password is refused as
    // well.
    void pyngConfigValidity_data() {
        QTest::addColumn<QString>("siteId");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "site-1"
                               << "p" << true;
        QTest::newRow("slash") << "abc/def"
                               << "p" << false;
        QTest::newRow("space") << "abc def"
                               << "p" << false;
        QTest::newRow("colon") << "abc:def"
                               << "p" << false;
        QTest::newRow("backslash") << "abc\\def"
                                   << "p" << false;
        QTest::newRow("no password") << "site-1"
                                     << "" << false;
    }
    void pyngConfigValidity() {
        QFETCH(QString, siteId);
        QFETCH(QString, password);
        QFETCH(bool, valid);
        const PyngStoreConfig config{QStringLiteral("u"), password, siteId, std::nullopt};
        QCOMPARE(config.isValid(), valid);
        PyngCheckoutClient client(m_network, {m_pyng->baseUrl(), m_pyng->baseUrl(), false}, 5s);
        const PyngCreateIntentResponse r =
            runTask(client.createPaymentIntent(100, config, QStringLiteral("o")));
        // For invalid configs the client must give up before its token request, hence zero
        // recorded requests. In the valid row isValid alone is compared and the outcome of the
        // call is left open.
        if (!valid) {
            QCOMPARE(r.error, QStringLiteral("Pyng configuration incomplete"));
            QCOMPARE(m_pyng->requests().size(), 0);
        }
    }

    // The intent and the token call exactly as sent.
    void pyngIntent_data() {
        QTest::addColumn<QString>("orderId");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QByteArray>("form");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("order and scope")
            << "tx-1"
            << "a:b c" << QByteArray("grant_type=client_credentials&scope=a%3Ab%20c")
            << QByteArray(R"({"amount":1250,"qrCodeFormat":"base64","orderId":"tx-1"})");
        QTest::newRow("no order, no scope") << ""
                                            << "" << QByteArray("grant_type=client_credentials")
                                            << QByteArray(R"({"amount":1250,"qrCodeFormat":"base64"})");
    }
    void pyngIntent() {
        QFETCH(QString, orderId);
        QFETCH(QString, scope);
        QFETCH(QByteArray, form);
        QFETCH(QByteArray, body);
        // The settings are the checkout address, the simulator address and a flag that sends
        // checkout calls to the simulator's address as well. With the flag off, both requests must
        // reach the first address.
        PyngCheckoutClient client(m_network, {m_pyng->baseUrl(), QStringLiteral("http://127.0.0.1:9"), false},
                                  5s);
        const PyngCreateIntentResponse r =
            runTask(client.createPaymentIntent(1250, pyngConfig(*m_pyng, scope), orderId));
        QVERIFY2(r.success, qPrintable(r.error));
        QCOMPARE(r.paymentIntentId, QStringLiteral("pi_1"));
        QCOMPARE(r.qrCode, FakePyngGateway::qrImageBase64());
        QCOMPARE(m_pyng->requestLines(),
                 QStringList({"POST /checkout/oauth2/token", "POST /checkout/site-1/payment-intent"}));
        QCOMPARE(m_pyng->requests().at(0).body, form);
        QCOMPARE(m_pyng->requests().at(0).header("Content-Type"),
                 QByteArray("application/x-www-form-urlencoded"));
        // The bytes are compared as sent, so key order counts: orderId comes after qrCodeFormat,
        // which is not the sorted order QJsonObject would write.
        QCOMPARE(m_pyng->requests().at(1).body, body);
        QCOMPARE(m_pyng->requests().at(1).header("Authorization"), QByteArray("Bearer pyng-token-1"));
    }

    // Only 201 counts as created, so a 200 is reported as an error even with a data object in it.
    // Messages from the errors array are joined with a comma, and an entry without a message still
    // takes its place as an empty piece, which gives ", b". A created answer must hold data, a
    // qrCode and a paymentIntentId, and each gap has its own error.
    void pyngIntentErrors_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("error");
        QTest::newRow("errors joined")
            << 400 << QByteArray(R"({"errors":[{"message":"a"},{"message":"b"}]})") << "Pyng API error: a, b";
        QTest::newRow("missing message")
            << 422 << QByteArray(R"({"errors":[{"code":1},{"message":"b"}]})") << "Pyng API error: , b";
        QTest::newRow("no errors") << 500 << QByteArray("oops") << "Pyng API error: HTTP 500";
        QTest::newRow("200 is not 201") << 200 << QByteArray(R"({"data":{}})") << "Pyng API error: HTTP 200";
        QTest::newRow("no data") << 201 << QByteArray(R"({})") << "Pyng response missing data";
        QTest::newRow("no qr") << 201 << QByteArray(R"({"data":{"paymentIntentId":"p"}})")
                               << "Pyng response missing qrCode";
        QTest::newRow("no id") << 201 << QByteArray(R"({"data":{"qrCode":"q"}})")
                               << "Pyng response missing paymentIntentId";
    }
    void pyngIntentErrors() {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, error);
        FakeBackend gateway;
        QVERIFY(gateway.start());
        gateway.on("POST", "/checkout/oauth2/token", FakeReply::text(200, R"({"access_token":"t"})"));
        gateway.on("POST", "/checkout/s/payment-intent", FakeReply::text(status, answer));
        PyngCheckoutClient client(m_network, {gateway.baseUrl(), {}, false}, 5s);
        const PyngStoreConfig config{QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("s"),
                                     std::nullopt};
        const PyngCreateIntentResponse r =
            runTask(client.createPaymentIntent(100, config, QStringLiteral("o")));
        QVERIFY(!r.success);
        QCOMPARE(r.error, error);
    }

    // A failed token request surfaces through the intent call with two prefixes, one from the call
    // and one from authentication. The answer body is quoted for diagnosis but cut to 300
    // characters: the row sends 1000 and expects 300. A 200 without access_token is a failure too.
    void pyngAuthenticationFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("error");
        QTest::newRow("401") << 401 << QByteArray("denied")
                             << "Pyng request failed: Pyng authentication failed: HTTP 401 - denied";
        QTest::newRow("long answer quoted in part")
            << 500 << QByteArray(1000, 'e')
            << "Pyng request failed: Pyng authentication failed: HTTP 500 - " + QString(300, u'e');
        QTest::newRow("no token") << 200 << QByteArray("{}")
                                  << "Pyng request failed: Pyng authentication: no access_token in response";
    }
    void pyngAuthenticationFailures() {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, error);
        FakeBackend gateway;
        QVERIFY(gateway.start());
        gateway.on("POST", "/checkout/oauth2/token", FakeReply::text(status, answer));
        PyngCheckoutClient client(m_network, {gateway.baseUrl(), {}, false}, 5s);
        const PyngStoreConfig config{QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("s"),
                                     std::nullopt};
        const PyngCreateIntentResponse r =
            runTask(client.createPaymentIntent(100, config, QStringLiteral("o")));
        QCOMPARE(r.error, error);
        // One request in total means the client neither retried the token nor went on to create
        // the intent without one.
        QCOMPARE(gateway.requests().size(), 1);
    }

    // The same three questions as for HuePay, with an extra row for an answer that comes late but
    // in time. Late must end as paid, while an answer that never comes stays neither paid nor
    // finally failed.
    void pyngStatusTable_data() {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("paid");
        QTest::addColumn<bool>("final");
        QTest::newRow("pending") << int(WalletOutcome::Pending) << true << false << false;
        QTest::newRow("settled") << int(WalletOutcome::Paid) << true << true << false;
        QTest::newRow("declined") << int(WalletOutcome::Declined) << true << false << true;
        QTest::newRow("expired") << int(WalletOutcome::Expired) << true << false << true;
        QTest::newRow("late within the time-out") << int(WalletOutcome::Late) << true << true << false;
        QTest::newRow("never: time-out") << int(WalletOutcome::Never) << false << false << false;
    }
    void pyngStatusTable() {
        QFETCH(int, outcome);
        QFETCH(bool, ok);
        QFETCH(bool, paid);
        QFETCH(bool, final);
        // The late answer is held for 50 ms against the client's limit of 400 ms, which leaves
        // room for a slow machine. Raising the delay towards the limit would turn that row into a
        // time-out.
        m_pyng->lateMs = 50;
        PyngCheckoutClient client(m_network, {m_pyng->baseUrl(), {}, false}, 400ms);
        const PyngCreateIntentResponse intent =
            runTask(client.createPaymentIntent(100, pyngConfig(*m_pyng), QStringLiteral("o")));
        QVERIFY(intent.success);
        // The outcome is set once the intent exists, because the status query needs the id that
        // the create call returned.
        m_pyng->setOutcome(WalletOutcome(outcome));
        const PyngTransactionStatusResponse r =
            runTask(client.pullTransactionStatus(pyngConfig(*m_pyng), intent.paymentIntentId));
        QCOMPARE(r.ok, ok);
        QCOMPARE(r.paid, paid);
        QCOMPARE(r.isFinalFailure(), final);
        QCOMPARE(m_pyng->requests().last().queryValue(QStringLiteral("paymentIntentId")),
                 intent.paymentIntentId);
    }

    // Pyng's status is matched with its exact case, so "settled" is not paid, whereas HuePay's
    // status is upper-cased first. A data value that is not an object makes the answer unusable,
    // but an empty data object is a usable answer that simply does not say paid.
    void pyngStatusCase_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("paid");
        QTest::newRow("lower-case settled")
            << QByteArray(R"({"data":{"transactionStatus":"settled"}})") << true << false;
        QTest::newRow("Settled") << QByteArray(R"({"data":{"transactionStatus":"Settled"}})") << true << true;
        QTest::newRow("data not an object") << QByteArray(R"({"data":"Settled"})") << false << false;
        QTest::newRow("no status") << QByteArray(R"({"data":{}})") << true << false;
    }
    void pyngStatusCase() {
        QFETCH(QByteArray, answer);
        QFETCH(bool, ok);
        QFETCH(bool, paid);
        FakeBackend gateway;
        QVERIFY(gateway.start());
        gateway.on("POST", "/checkout/oauth2/token", FakeReply::text(200, R"({"access_token":"t"})"));
        gateway.on("GET", "/checkout/s/transaction-status", FakeReply::text(200, answer));
        PyngCheckoutClient client(m_network, {gateway.baseUrl(), {}, false}, 5s);
        const PyngStoreConfig config{QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("s"),
                                     std::nullopt};
        const PyngTransactionStatusResponse r =
            runTask(client.pullTransactionStatus(config, QStringLiteral("pi&1")));
        QCOMPARE(r.ok, ok);
        QCOMPARE(r.paid, paid);
        QCOMPARE(gateway.requests().last().queryValue(QStringLiteral("paymentIntentId")),
                 QStringLiteral("pi&1"));
    }

    // The simulator is always the sandbox, whatever the checkout address.
    void pyngSimulator() {
        FakePyngGateway production;
        QVERIFY(production.start());
        PyngCheckoutClient client(m_network, {production.baseUrl(), m_pyng->baseUrl(), false}, 5s);
        // No intent has been created yet, so the simulator has no pi_1 to settle and the call
        // returns false. The same client succeeds below with the same id once the intent exists.
        QVERIFY(!runTask(client.simulateTransactionStatus(pyngConfig(*m_pyng), QStringLiteral("pi_1"))));
        // With the flag on, checkout calls go to the sandbox too. The intent therefore lives in
        // m_pyng, where the first client's simulator call can find it although that client's
        // checkout address is the production one.
        PyngCheckoutClient sandbox(m_network, {production.baseUrl(), m_pyng->baseUrl(), true}, 5s);
        const PyngCreateIntentResponse intent =
            runTask(sandbox.createPaymentIntent(100, pyngConfig(*m_pyng), QStringLiteral("o")));
        QVERIFY(intent.success);
        QVERIFY(runTask(client.simulateTransactionStatus(pyngConfig(*m_pyng), intent.paymentIntentId)));
        QCOMPARE(m_pyng->requests().last().body,
                 QByteArray(R"({"paymentIntentId":"pi_1","status":"Settled"})"));
        // Neither client may have touched production, not even for a token.
        QCOMPARE(production.requests().size(), 0);
        // The gateway's general outcome is set to pending, so the paid result can come only from
        // the settled status simulated for this intent.
        m_pyng->setOutcome(WalletOutcome::Pending);
        QVERIFY(runTask(sandbox.pullTransactionStatus(pyngConfig(*m_pyng), intent.paymentIntentId)).paid);
    }

    // An answer past the cap is cut off instead of being read whole.
    void replyCap() {
        FakeBackend gateway;
        QVERIFY(gateway.start());
        // The reply is well-formed JSON with a 2 MiB token, so without the cap it would be
        // accepted as a valid token. The expected error therefore shows that size alone caused the
        // refusal.
        gateway.on("POST", "/checkout/oauth2/token",
                   FakeReply::text(200, R"({"access_token":")" + QByteArray(2 * 1024 * 1024, 'x') + R"("})"));
        PyngCheckoutClient client(m_network, {gateway.baseUrl(), {}, false}, 5s);
        const PyngCreateIntentResponse r =
            runTask(client.createPaymentIntent(100, pyngConfig(*m_pyng), QStringLiteral("o")));
        QCOMPARE(r.error, QStringLiteral("Pyng request failed: reply too large"));
    }

private:
    // Shared by the clients of all tests, which are locals and so go away before it does. Unlike
    // the gateways, it is not renewed by init.
    QNetworkAccessManager m_network;
    std::unique_ptr<FakeHuepayGateway> m_huepay;
    std::unique_ptr<FakePyngGateway> m_pyng;
};

// Supplies a main with a QCoreApplication, which gives the network code its event loop without
// needing a display. The moc include after it is required because a class with Q_OBJECT is defined
// in this source file rather than in a header.
QTEST_GUILESS_MAIN(TestWalletClients)
#include "tst_walletclients.moc"
