/*
 * Tests how QrPayDialogState waits for a QR payment to end, with fake HTTP peers in place of the
 * wallets and the store backend. init() builds new peers and clients before each test row,
 * makeState() wires them into a state with short timings, and the test then starts it and watches
 * its finished signal. The state polls either the wallet itself or the backend transaction,
 * depending on its arguments. A paid result reaches the handOver callback, which records into
 * m_handOvers, so the tests can count hand-overs even after the state is gone.
 */
#include "FakeBackend.h"
#include "FakeHuepayGateway.h"
#include "FakePyngGateway.h"
#include "RecordingUiServices.h"
#include "TaskRunner.h"
#include "components/Base64Image.h"
#include "l10n/LocalizedTexts.h"
#include "routes/payment/QrPayDialogState.h"
#include "service/Services.h"
#include "service/wallet/HuepayGatewayClient.h"
#include "service/wallet/PyngCheckoutClient.h"
#include "utils/Constants.h"
#include "utils/SecretStore.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {
// The waits and answer delays in the tests are multiples of this interval, so a change here keeps
// their proportion to the polling.
constexpr int kPollMs = 20;
constexpr int kSettleMs = 10;

// Only the status differs between answers. The uuid matches the "tx-1" that the tests pass as
// transactionId.
QJsonObject backendTransaction(const QString &status) {
    return {{QStringLiteral("uuid"), QStringLiteral("tx-1")},
            {QStringLiteral("status"), status},
            {QStringLiteral("amount"), 1250}};
}
} // namespace

class TestQrPayWait : public QObject {
    Q_OBJECT

    struct HandOver {
        QString transactionId;
        // True when a wallet's own answer ended the wait, false when the backend transaction did.
        bool force;
    };

private slots:
    // QTest calls this before each test function and again for each data row. The fakes are
    // started before their base URLs are read, and the environment is set before Services is
    // built.
    void init() {
        m_backend = std::make_unique<FakeBackend>();
        m_huepayGateway = std::make_unique<FakeHuepayGateway>();
        m_pyngGateway = std::make_unique<FakePyngGateway>();
        QVERIFY(m_backend->start());
        QVERIFY(m_huepayGateway->start());
        QVERIFY(m_pyngGateway->start());
        Constants::setEnvironment(
            {{QStringLiteral("APIRUI"), m_backend->baseUrl()},
             {QStringLiteral("WHERE_AM_I"), QStringLiteral("test")},
             {QStringLiteral("APIKEY"), QStringLiteral("0123456789abcdef0123456789ABCDEF")}});
        m_ui = std::make_unique<RecordingUiServices>();
        m_services = std::make_unique<Services>(m_secrets, m_ui.get(), 2000ms);
        m_huepay = std::make_unique<HuepayGatewayClient>(
            m_network, HuepayAddresses{m_huepayGateway->baseUrl(), {}}, 2000ms);
        m_pyng = std::make_unique<PyngCheckoutClient>(
            m_network, PyngAddresses{m_pyngGateway->baseUrl(), m_pyngGateway->baseUrl(), false}, 2000ms);
        // One test object serves the whole run, so hand-overs left from the previous row would
        // spoil the counts.
        m_handOvers.clear();
    }

    // The wallet's own answers decide, when the kiosk made the payment itself.
    void directOutcomes_data() {
        QTest::addColumn<QString>("kind");
        // Carried as an int and cast back to WalletOutcome in directOutcomes().
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("paid");
        QTest::newRow("huepay paid") << "huepay" << int(WalletOutcome::Paid) << true;
        QTest::newRow("huepay declined") << "huepay" << int(WalletOutcome::Declined) << false;
        QTest::newRow("huepay expired") << "huepay" << int(WalletOutcome::Expired) << false;
        QTest::newRow("pyng settled") << "pyng" << int(WalletOutcome::Paid) << true;
        QTest::newRow("pyng declined") << "pyng" << int(WalletOutcome::Declined) << false;
        QTest::newRow("pyng expired") << "pyng" << int(WalletOutcome::Expired) << false;
    }
    void directOutcomes() {
        QFETCH(QString, kind);
        QFETCH(int, outcome);
        QFETCH(bool, paid);
        auto state = makeState(kind, directArguments(kind));
        // The 2 puts two undecided answers before the outcome, so the wait ends at check 2 + 1 =
        // 3, the number compared below.
        gateway(kind).setOutcome(WalletOutcome(outcome), 2);
        QSignalSpy finished(state.get(), &QrPayDialogState::finished);
        state->start();
        QVERIFY(finished.wait(3000));
        QCOMPARE(finished.first().first().toBool(), paid);
        QCOMPARE(state->checksStarted(), 3);
        // An unpaid end hands nothing over. It leaves exactly one toast instead, and the dialog
        // still finishes, with false.
        QCOMPARE(m_handOvers.size(), paid ? 1 : 0);
        if (paid) {
            QCOMPARE(m_handOvers.first().transactionId, QStringLiteral("tx-1"));
            QVERIFY(m_handOvers.first().force);
        } else {
            QCOMPARE(m_ui->toastTexts(),
                     QStringList{LocalizedTexts::instance()->byKey("qrPaymentNotCompleted")});
        }
        // Nothing more is asked once the wait ended.
        const qsizetype requests = gateway(kind).requests().size();
        // Five intervals, 5 * 20 = 100 ms, in which a timer left running would show up as further
        // requests.
        QTest::qWait(5 * kPollMs);
        QCOMPARE(gateway(kind).requests().size(), requests);
        // With a usable wallet link the backend must not be asked at all, not even once after the
        // result.
        QCOMPARE(m_backend->requests().size(), 0);
    }

    // A slow answer holds back the next check (ticks pass meanwhile); completion happens once.
    void slowAnswerChecksNeverOverlap() {
        auto state = makeState(QStringLiteral("huepay"), directArguments(QStringLiteral("huepay")));
        // The answer takes 10 * 20 = 200 ms, about ten ticks. Were a tick to start a check while
        // one is pending, checksStarted() would go above 1.
        m_huepayGateway->lateMs = 10 * kPollMs;
        m_huepayGateway->setOutcome(WalletOutcome::Late);
        QSignalSpy finished(state.get(), &QrPayDialogState::finished);
        state->start();
        QVERIFY(finished.wait(3000));
        QCOMPARE(state->checksStarted(), 1);
        QCOMPARE(m_huepayGateway->requestsTo(QStringLiteral("/api/acquire/payment/hp-7/get")).size(), 1);
        // Leaves time for a second finish or hand-over to appear before the counts are read.
        QTest::qWait(5 * kPollMs);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(m_handOvers.size(), 1);
    }

    // Cancel while a check waits: its paid answer arrives later and is dropped.
    void cancelDropsTheRunningCheck() {
        auto state = makeState(QStringLiteral("pyng"), directArguments(QStringLiteral("pyng")));
        // The answer is held for 5 * 20 = 100 ms, while the test waits 15 * 20 = 300 ms after
        // cancelling. The paid answer would thus have had time to act before the checks below.
        m_pyngGateway->lateMs = 5 * kPollMs;
        m_pyngGateway->setOutcome(WalletOutcome::Late);
        QSignalSpy finished(state.get(), &QrPayDialogState::finished);
        state->start();
        // The cancel has to fall while a check is in flight. Cancelling before the first check
        // started would leave no late answer to drop.
        QTRY_COMPARE_WITH_TIMEOUT(state->checksStarted(), 1, 2000);
        state->cancel();
        QTest::qWait(15 * kPollMs);
        QCOMPARE(m_pyngGateway->requestsTo(QStringLiteral("/checkout/site-1/transaction-status")).size(), 1);
        QCOMPARE(finished.size(), 0);
        QCOMPARE(m_handOvers.size(), 0);
        // Cancelling is not a way of finishing: no signal is sent, nothing is handed over and the
        // state does not count as done.
        QVERIFY(!state->isDone());
    }

    // A dialog destroyed with a check in flight: the late answer finds nothing to act upon.
    void destroyedWhileChecking() {
        auto state = makeState(QStringLiteral("huepay"), directArguments(QStringLiteral("huepay")));
        m_huepayGateway->lateMs = 3 * kPollMs;
        m_huepayGateway->setOutcome(WalletOutcome::Late);
        state->start();
        QTRY_COMPARE_WITH_TIMEOUT(state->checksStarted(), 1, 2000);
        // Destroys the state while its check is pending. A spy on it would be of no use any more,
        // so m_handOvers, which belongs to the test object, is what would reveal a late answer
        // being acted upon.
        state.reset();
        QTest::qWait(10 * kPollMs);
        QCOMPARE(m_handOvers.size(), 0);
    }

    // Without a usable wallet link the backend transaction is polled instead, never the wallet.
    void backendPolling_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariantMap>("arguments");
        QTest::newRow("generic") << "generic"
                                 << QVariantMap{{"payload", "weixin://pay/1"}, {"transactionId", "tx-1"}};
        // The null huepayConfig and the lack of a huepayTransactionId leave only the backend to
        // ask, although the kind is a wallet.
        QTest::newRow("huepay from the backend")
            << "huepay"
            << QVariantMap{
                   {"payUrl", "https://pay/1"}, {"huepayConfig", QVariant()}, {"transactionId", "tx-1"}};
        // The store configuration is filled in here, yet the empty paymentIntentId alone is enough
        // to turn polling to the backend.
        QTest::newRow("pyng without an intent id")
            << "pyng"
            << QVariantMap{{"qrCode", FakePyngGateway::qrImageBase64()},
                           {"pyngConfig", QVariant::fromValue(PyngStoreConfig{QStringLiteral("pyng-user"),
                                                                              QStringLiteral("pyng-pass"),
                                                                              QStringLiteral("site-1"),
                                                                              {}})},
                           {"paymentIntentId", ""},
                           {"transactionId", "tx-1"}};
    }
    void backendPolling() {
        QFETCH(QString, kind);
        QFETCH(QVariantMap, arguments);
        const QString path = QStringLiteral("/store/v1/s1/transaction/tx-1");
        // The queued reply is served once, before the standing one set by on(). The first check
        // therefore reads INITIATED and goes on, the second reads SUCCEEDED and ends the wait,
        // which makes the two requests counted below. The path is built from the "s1" of
        // makeState() and the transactionId.
        m_backend->enqueue("GET", path, FakeReply::json(backendTransaction(QStringLiteral("INITIATED"))));
        m_backend->on("GET", path, FakeReply::json(backendTransaction(QStringLiteral("SUCCEEDED"))));
        auto state = makeState(kind, arguments);
        QVERIFY(!state->directPolling());
        QSignalSpy finished(state.get(), &QrPayDialogState::finished);
        state->start();
        QVERIFY(finished.wait(3000));
        QVERIFY(finished.first().first().toBool());
        QCOMPARE(m_backend->requestsTo(path).size(), 2);
        QCOMPARE(m_handOvers.size(), 1);
        // A result learnt from the backend is handed over without force, unlike one learnt from
        // the wallet.
        QVERIFY(!m_handOvers.first().force);
        // The sum is zero only if neither wallet received a request.
        QCOMPARE(m_huepayGateway->requests().size() + m_pyngGateway->requests().size(), 0);
    }

    // A failing backend check toasts (the REST client) and the next tick asks again.
    void backendFailureRetries() {
        const QString path = QStringLiteral("/store/v1/s1/transaction/tx-1");
        // One failure is queued ahead of the success. That gives two requests, a single toast for
        // the failed one, and still one hand-over.
        m_backend->enqueue("GET", path, FakeReply::text(500, R"({"message":"down"})"));
        m_backend->on("GET", path, FakeReply::json(backendTransaction(QStringLiteral("SUCCEEDED"))));
        auto state = makeState(QStringLiteral("generic"), {{"payload", "p"}, {"transactionId", "tx-1"}});
        QSignalSpy finished(state.get(), &QrPayDialogState::finished);
        state->start();
        QVERIFY(finished.wait(3000));
        QCOMPARE(m_backend->requestsTo(path).size(), 2);
        QCOMPARE(m_ui->toastTexts().size(), 1);
        QCOMPARE(m_handOvers.size(), 1);
    }

    void pyngImageText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        const QString png = FakePyngGateway::qrImageBase64();
        QTest::newRow("plain") << png << true;
        QTest::newRow("data URL") << "data:image/png;base64," + png << true;
        QTest::newRow("not base64") << "@@not-base64@@" << false;
        // Valid base64 that decodes to five plain letters, so here it is the image step that has
        // to give the null result.
        QTest::newRow("base64, not an image") << QString::fromLatin1(QByteArray("hello").toBase64()) << false;
        QTest::newRow("empty") << "" << false;
    }
    void pyngImageText() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        auto state = makeState(QStringLiteral("pyng"), {{"qrCode", text}, {"transactionId", "tx-1"}});
        // Goes through the state and not straight to the decoder, because both the plain text and
        // the data URL must come out of imageBase64() in a form that decodes.
        QCOMPARE(!Base64Image::decode(state->imageBase64()).isNull(), valid);
    }

    void simulatorOnlyInDevelopment_data() {
        QTest::addColumn<QString>("environment");
        QTest::addColumn<bool>("offered");
        QTest::newRow("dev") << "dev" << true;
        QTest::newRow("prod") << "prod" << false;
    }
    void simulatorOnlyInDevelopment() {
        QFETCH(QString, environment);
        QFETCH(bool, offered);
        // Has to be set before makeState(), which copies it into the peers.
        m_environment = environment;
        auto state = makeState(QStringLiteral("pyng"), directArguments(QStringLiteral("pyng")));
        QCOMPARE(state->canSimulate(), offered);
        // init() does not touch this member, so it is emptied here; the other tests run with an
        // empty environment.
        m_environment.clear();
    }

private:
    // The two gateways are different classes, so one branch is cast to the shared base to give the
    // conditional a common type. A kind other than "pyng" yields the Huepay gateway.
    FakeWalletPeer &gateway(const QString &kind) {
        return kind == QLatin1String("pyng") ? static_cast<FakeWalletPeer &>(*m_pyngGateway)
                                             : *m_huepayGateway;
    }

    // Builds the arguments that make the state poll the wallet itself: store configuration plus
    // the wallet's own id of the payment. The Pyng branch talks to the running gateway to get that
    // id, so init() must have started it.
    QVariantMap directArguments(const QString &kind) {
        if (kind == QLatin1String("huepay")) {
            return {{"payUrl", m_huepayGateway->payUrlOf("hp-7")},
                    {"huepayConfig", QVariant::fromValue(HuepayStoreConfig{m_huepayGateway->merchantId,
                                                                           m_huepayGateway->accessCode,
                                                                           m_huepayGateway->secretKey})},
                    {"huepayTransactionId", "hp-7"},
                    {"transactionId", "tx-1"}};
        }
        // The gateway knows the intent only once it made it.
        const PyngStoreConfig config{
            m_pyngGateway->username, m_pyngGateway->password, m_pyngGateway->siteId, {}};
        // A separate client for the setup call, so the m_pyng under test has not been used before
        // the state polls with it.
        PyngCheckoutClient client(m_network, {m_pyngGateway->baseUrl(), {}, false}, 2000ms);
        const PyngCreateIntentResponse intent =
            runTask(client.createPaymentIntent(100, config, QStringLiteral("tx-1")));
        // Creating the intent was itself a request. Left in the list, it would add to the request
        // counts that the tests compare.
        m_pyngGateway->clearRequests();
        return {{"qrCode", intent.qrCode},
                {"pyngConfig", QVariant::fromValue(config)},
                {"paymentIntentId", intent.paymentIntentId},
                {"transactionId", "tx-1"}};
    }

    // Sets peers, timings, kind and arguments, but leaves start() to the caller, so that a spy can
    // be attached before the first check. The peers are raw pointers into this fixture, so the
    // state must go before init() replaces them.
    std::unique_ptr<QrPayDialogState> makeState(const QString &kind, const QVariantMap &arguments) {
        auto state = std::make_unique<QrPayDialogState>();
        QrPayDialogState::Peers peers;
        peers.services = m_services.get();
        peers.huepay = m_huepay.get();
        peers.pyng = m_pyng.get();
        peers.ui = m_ui.get();
        // This id becomes the "s1" in the transaction path that the backend tests register.
        peers.storeId = [] {
            return QStringLiteral("s1");
        };
        peers.amount = [] {
            return qint64(1250);
        };
        // Stands in for the real completion and only records the call. It captures the test object
        // and not the state, so a call made after the state's destruction would still be noticed.
        peers.handOver = [this](QString transactionId, bool force) {
            m_handOvers.append({transactionId, force});
        };
        peers.environment = m_environment;
        state->setPeers(std::move(peers));
        state->setTimings(kPollMs, kSettleMs);
        state->setKind(kind);
        state->setArguments(arguments);
        return state;
    }

    // Both wallet clients share it. Members are destroyed in reverse order, so declaring it ahead
    // of them keeps it alive until they are gone.
    QNetworkAccessManager m_network;
    MemorySecretStore m_secrets;
    std::unique_ptr<FakeBackend> m_backend;
    std::unique_ptr<FakeHuepayGateway> m_huepayGateway;
    std::unique_ptr<FakePyngGateway> m_pyngGateway;
    std::unique_ptr<RecordingUiServices> m_ui;
    std::unique_ptr<Services> m_services;
    std::unique_ptr<HuepayGatewayClient> m_huepay;
    std::unique_ptr<PyngCheckoutClient> m_pyng;
    QList<HandOver> m_handOvers;
    QString m_environment;
};

QTEST_GUILESS_MAIN(TestQrPayWait)
#include "tst_qrpaywait.moc"
