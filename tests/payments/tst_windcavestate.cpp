/*
 * Checks the payment state machine without any screen: polling, receipt printing, station buttons,
 * the staff exit, the recovery notice and the choice of station at start. init() builds fresh
 * fakes before each data row, and makeState() wires them into a new WindcaveState through its
 * dependency struct. Tests set up the backend's answers first, start a transaction, wait for the
 * state to change, and then compare the recorded requests, prints, dialogs and stored preferences.
 * The preferences outlive a single state within a test, which is how a restart of the app is
 * played through.
 */
#include "FakeBackend.h"
#include "RecordingUiServices.h"
#include "TaskRunner.h"
#include "service/Services.h"
#include "states/WindcaveState.h"
#include "utils/Constants.h"
#include "utils/Preferences.h"
#include "utils/SecretStore.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

// Test table columns are held in QVariant, so the reply type has to be known to the meta-type
// system.
Q_DECLARE_METATYPE(FakeReply)

using namespace std::chrono_literals;

namespace {
const QString kStore = QStringLiteral("s1");
const QString kTx = QStringLiteral("wc-tx-1");
const QString kPollPath = QStringLiteral("/store/v1/s1/transaction/wc-tx-1");
// Short enough for whole chains to run in a moment. The quiet periods below are multiples of it,
// so they stay long enough if it is changed.
constexpr auto kPollDelay = 10ms;

// Receipt and width are added only when given. An empty width therefore means that RcptW is
// missing altogether, not that it is sent as an empty string.
QJsonObject meta(int txnStatusId, const QString &receipt = {}, const QString &width = {}) {
    QJsonObject m{{QStringLiteral("DL1"), QStringLiteral("PRESENT CARD")},
                  {QStringLiteral("DL2"), QStringLiteral("$12.50")},
                  {QStringLiteral("B1"), QStringLiteral("CANCEL")},
                  {QStringLiteral("B2"), QString()},
                  {QStringLiteral("TxnStatusId"), txnStatusId}};
    if (!receipt.isEmpty())
        m.insert(QStringLiteral("Rcpt"), receipt);
    if (!width.isEmpty())
        m.insert(QStringLiteral("RcptW"), width);
    return m;
}

// With no station fields the answer has no metaData at all, which is the shape the
// waiting-approval row uses.
FakeReply transaction(const QString &status, const QJsonObject &windcaveMeta = {}) {
    QJsonObject body{
        {QStringLiteral("uuid"), kTx}, {QStringLiteral("status"), status}, {QStringLiteral("amount"), 1250}};
    if (!windcaveMeta.isEmpty())
        body.insert(QStringLiteral("metaData"), QJsonObject{{QStringLiteral("windcaveMeta"), windcaveMeta}});
    return FakeReply::json(body);
}
} // namespace

class TestWindcaveState : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // The backend has to be running before the environment is set, because its base URL goes
        // into it.
        m_backend = std::make_unique<FakeBackend>();
        QVERIFY(m_backend->start());
        Constants::setEnvironment(
            {{QStringLiteral("APIRUI"), m_backend->baseUrl()},
             {QStringLiteral("WHERE_AM_I"), QStringLiteral("test")},
             {QStringLiteral("APIKEY"), QStringLiteral("0123456789abcdef0123456789ABCDEF")}});
        m_ui = std::make_unique<RecordingUiServices>(QStringList{WindcaveState::kRecoveryDialog});
        m_services = std::make_unique<Services>(m_secrets, m_ui.get(), 300ms);
        m_preferences = std::make_unique<Preferences>();
        // The same test object serves all rows, so what one row printed or offered must be reset
        // for the next.
        m_printed.clear();
        m_stations = {QStringLiteral("ST-1")};
    }

    // The chain asks for the same transaction until its status is no longer INITIATED; lost
    // and unreadable answers are asked again, and nothing else is ever sent.
    void pollChain_data() {
        QTest::addColumn<QList<FakeReply>>("replies");
        QTest::addColumn<bool>("success");
        const QJsonObject running = meta(2);
        QTest::newRow("approved after two polls")
            << QList<FakeReply>{transaction("INITIATED", running), transaction("INITIATED", running),
                                transaction("SUCCEEDED", running)}
            << true;
        QTest::newRow("declined") << QList<FakeReply>{transaction("INITIATED", running),
                                                      transaction("FAILED", running)}
                                  << false;
        // The chain stops on any status other than INITIATED, but stopping is not the same as
        // being paid: only the SUCCEEDED rows expect success.
        QTest::newRow("waiting approval is no success")
            << QList<FakeReply>{transaction("WAITINGAPPROVE")} << false;
        // The three unusable answers are a server error, valid JSON that is an array and not an
        // object, and no answer at all. The fourth request brings the outcome.
        QTest::newRow("lost replies asked again")
            << QList<FakeReply>{FakeReply::text(500, "{\"message\":\"busy\"}"), FakeReply::text(200, "[1]"),
                                FakeReply::silence(), transaction("SUCCEEDED", running)}
            << true;
    }
    void pollChain() {
        QFETCH(QList<FakeReply>, replies);
        QFETCH(bool, success);
        // Replies are used up in this order, one for each poll.
        for (const FakeReply &reply : replies)
            m_backend->enqueue("GET", kPollPath, reply);
        auto state = makeState();
        state->startTransaction(kTx, m_ui.get());
        QVERIFY(!state->finished());
        // The unfinished mark is stored as soon as the payment starts, before any answer. If the
        // app stops in between, the mark stays false, and the next start can tell that a payment
        // was interrupted.
        QCOMPARE(m_preferences->getBool(WindcaveState::kFinishedKey), std::optional(false));
        QTRY_VERIFY_WITH_TIMEOUT(state->finished(), 5000);
        QCOMPARE(state->success(), success);
        QCOMPARE(m_preferences->getBool(WindcaveState::kFinishedKey), std::optional(true));
        QCOMPARE(m_preferences->getString(WindcaveState::kLastTransactionKey), std::optional(kTx));
        // The chain has ended: no poll after the outcome, and never a request that could charge.
        QTest::qWait(10 * int(kPollDelay.count()));
        // One request per queued reply: three for the approved row and four for the lost replies.
        // More would mean that polling went on after the outcome, fewer that a reply was skipped.
        QCOMPARE(m_backend->requests().size(), replies.size());
        for (const RecordedRequest &request : m_backend->requests())
            QCOMPARE(request.method + ' ' + request.path.toUtf8(), "GET " + kPollPath.toUtf8());
    }

    // The station's receipt prints once per transaction, however many polls carry it, wrapped
    // at its width with every word and amount whole.
    void receiptPrintedOnceWrapped_data() {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("receipt");
        QTest::addColumn<QString>("printed");
        // 47 characters in all, and 37 up to the end of the amount. Widths 27 and 32 therefore
        // both break before the amount, while 48 holds the whole text.
        const QString line = QStringLiteral("PURCHASE APPROVED TOTAL AUD $1,234.50 THANK YOU");
        QTest::newRow("default 27") << "" << line << "PURCHASE APPROVED TOTAL AUD\n $1,234.50 THANK YOU";
        QTest::newRow("27") << "27" << line << "PURCHASE APPROVED TOTAL AUD\n $1,234.50 THANK YOU";
        QTest::newRow("32") << "32" << line << "PURCHASE APPROVED TOTAL AUD\n $1,234.50 THANK YOU";
        // The added words would make 52 characters by the end of COME, so the break at 48 comes
        // just before it.
        QTest::newRow("48") << "48" << line + " COME AGAIN"
                            << "PURCHASE APPROVED TOTAL AUD $1,234.50 THANK YOU\n COME AGAIN";
        // The first line has 31 characters and fits into 32, so the receipt's own line break is
        // kept and none is added.
        QTest::newRow("32 two lines")
            << "32" << QStringLiteral("CARD NO ************1234 CREDIT\nAMOUNT $9.99")
            << "CARD NO ************1234 CREDIT\nAMOUNT $9.99";
        // A width that is not a number must give the same result as the default.
        QTest::newRow("nonsense width")
            << "abc" << line << "PURCHASE APPROVED TOTAL AUD\n $1,234.50 THANK YOU";
    }
    void receiptPrintedOnceWrapped() {
        QFETCH(QString, width);
        QFETCH(QString, receipt);
        QFETCH(QString, printed);
        // The receipt is already there while the payment still runs, so it arrives three times
        // before the state is finished.
        const QJsonObject ready = meta(7, receipt, width);
        m_backend->enqueue("GET", kPollPath, transaction("INITIATED", ready));
        m_backend->enqueue("GET", kPollPath, transaction("INITIATED", ready));
        m_backend->enqueue("GET", kPollPath, transaction("SUCCEEDED", ready));
        auto state = makeState();
        state->startTransaction(kTx, m_ui.get());
        QTRY_VERIFY_WITH_TIMEOUT(state->finished(), 5000);
        QCOMPARE(m_printed, QStringList{printed});
        // The dialog's finalisation asks again: still one receipt.
        runTask(state->printReceiptOnce(*state->wrappedReceipt()));
        QCOMPARE(m_printed.size(), 1);
        QCOMPARE(state->wrappedReceipt(), std::optional(printed));
        // A missing RcptW falls back to "27" here. "abc" would convert to 0, so that row is let
        // through and is covered by the exact comparison above.
        for (const QString &text : m_printed.first().split(u'\n'))
            QVERIFY2(text.size() <= ready.value("RcptW").toString("27").toInt() || width == "abc",
                     qPrintable(text));
    }

    // A station button posts its name and label, is held back until the next poll result, and a
    // lost reply to it is not sent again.
    void buttonPressOnce() {
        // The first answer comes at once to bring up the buttons. Later polls are answered late,
        // which keeps the press pending long enough for a second one to be tried.
        m_backend->enqueue("GET", kPollPath, transaction("INITIATED", meta(2)));
        m_backend->on("GET", kPollPath, FakeReply::late(transaction("INITIATED", meta(2)), 200));
        m_backend->on("POST", QStringLiteral("/store/v2/s1/transaction/wc-tx-1/windcave/button"),
                      FakeReply::text(500, "{}"));
        auto state = makeState();
        state->startTransaction(kTx, m_ui.get());
        QTRY_VERIFY_WITH_TIMEOUT(state->hasMeta(), 3000);
        state->handleButton(QStringLiteral("B1"));
        QVERIFY(state->buttonPending());
        // This press comes while the first is pending and must be dropped without a request.
        state->handleButton(QStringLiteral("B1"));
        // The hold ends with the next poll result, even though the press itself was answered with
        // an error.
        QTRY_VERIFY_WITH_TIMEOUT(!state->buttonPending(), 3000);
        const QList<RecordedRequest> posts =
            m_backend->requestsTo(QStringLiteral("/store/v2/s1/transaction/wc-tx-1/windcave/button"));
        // A single post covers both cases: the second press was ignored, and the failed one was
        // not repeated.
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().body, QByteArray(R"({"buttonName":"B1","buttonValue":"CANCEL"})"));
        state->clear();
    }

    // A payment that never ends offers the staff exit after its time; the exit stops polling and
    // leaves no recovery notice behind.
    void staffExitAfterLongWait() {
        m_backend->on("GET", kPollPath, transaction("INITIATED", meta(2)));
        auto state = makeState(100ms);
        state->startTransaction(kTx, m_ui.get());
        QTRY_VERIFY_WITH_TIMEOUT(state->hasMeta(), 3000);
        // Has to be reached within the 100 ms given to makeState, before the exit is due.
        QVERIFY(!state->staffExitOffered());
        QTRY_VERIFY_WITH_TIMEOUT(state->staffExitOffered(), 3000);
        // Polling goes on until staff end the wait, so an outcome could still arrive.
        QVERIFY(m_backend->requests().size() > 2);
        state->endWaitByStaff();
        QVERIFY(state->finished());
        QVERIFY(!state->success());
        QVERIFY(!state->hasMeta());
        // A request already on its way may still be recorded, so the count is taken only after a
        // short pause and then has to stand still.
        QTest::qWait(5 * int(kPollDelay.count()));
        const qsizetype asked = m_backend->requests().size();
        QTest::qWait(10 * int(kPollDelay.count()));
        QCOMPARE(m_backend->requests().size(), asked);
        for (const RecordedRequest &request : m_backend->requests())
            QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(m_preferences->getBool(WindcaveState::kFinishedKey), std::optional(true));
    }

    // An interrupted payment shows the recovery notice at the next start, and only then.
    void recoveryNoticeOnce() {
        // These two values are what startTransaction leaves behind when the app stops before an
        // outcome.
        m_preferences->setBool(WindcaveState::kFinishedKey, false);
        m_preferences->setString(WindcaveState::kLastTransactionKey, kTx);
        // This state is gone at the end of the statement, so the second one knows only what the
        // preferences hold.
        makeState()->init();
        QCOMPARE(m_ui->dialogNames(), QStringList{WindcaveState::kRecoveryDialog});
        QVERIFY(!m_ui->lastDialog(WindcaveState::kRecoveryDialog).dismissible);
        m_ui->closeDialog(WindcaveState::kRecoveryDialog);
        auto next = makeState();
        next->init();
        // The list keeps what has been shown, so a single entry after the second start means that
        // the notice did not come back.
        QCOMPARE(m_ui->dialogNames(), QStringList{WindcaveState::kRecoveryDialog});
        QVERIFY(next->finished());
        QCOMPARE(m_backend->requests().size(), 0);
    }

    // The stored station stays only while the store offers it.
    void stationChoiceAtStart_data() {
        QTest::addColumn<QStringList>("stations");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("station");
        QTest::addColumn<bool>("paired");
        QTest::addColumn<bool>("toast");
        // A lone station replaces even a different stored one, without a toast.
        QTest::newRow("single station wins") << QStringList{"ST-9"} << "ST-1"
                                             << "ST-9" << true << false;
        QTest::newRow("stored still offered") << QStringList{"ST-1", "ST-2"} << "ST-2"
                                              << "ST-2" << true << false;
        QTest::newRow("stored no longer offered") << QStringList{"ST-1", "ST-2"} << "ST-7"
                                                  << "" << false << true;
        // A null string marks that nothing is written to the preferences, unlike an empty one.
        QTest::newRow("nothing stored") << QStringList{"ST-1", "ST-2"} << QString() << "" << false << true;
    }
    void stationChoiceAtStart() {
        QFETCH(QStringList, stations);
        QFETCH(QString, stored);
        QFETCH(QString, station);
        QFETCH(bool, paired);
        QFETCH(bool, toast);
        m_stations = stations;
        if (!stored.isNull())
            m_preferences->setString(WindcaveState::kStationIdKey, stored);
        // Pairing is stored as true in every row, so where false is expected, init() must have
        // removed it.
        m_preferences->setBool(WindcaveState::kPairedKey, true);
        auto state = makeState();
        state->init();
        QCOMPARE(state->stationIdText(), station);
        // The result is written back as well: ST-9 replaces ST-1, and a station no longer offered
        // is overwritten with an empty string.
        QCOMPARE(m_preferences->getString(WindcaveState::kStationIdKey), std::optional(station));
        QCOMPARE(state->paired(), paired);
        QCOMPARE(m_ui->toastTexts().contains("Please Reconfigure Windcave Station ID in EFTPOS Settings"),
                 toast);
        QCOMPARE(m_ui->dialogNames(), QStringList());
    }

private:
    std::unique_ptr<WindcaveState> makeState(std::chrono::milliseconds staffExit = 180s) {
        // The state gets plain pointers and callbacks into this fixture, so it must not outlive
        // the test that made it. The station list is read through a callback, so a test may change
        // m_stations beforehand.
        WindcaveStateDeps deps;
        deps.preferences = m_preferences.get();
        deps.ui = m_ui.get();
        deps.services = m_services.get();
        deps.storeId = [] {
            return kStore;
        };
        deps.stationIds = [this] {
            return m_stations;
        };
        deps.printReceipt = [this](QString text) -> QCoro::Task<> {
            m_printed.append(text);
            co_return;
        };
        deps.pollDelay = kPollDelay;
        deps.staffExitAfter = staffExit;
        return std::make_unique<WindcaveState>(std::move(deps));
    }

    // Members are destroyed in reverse order, so the services go before the UI and the secret
    // store they were built on.
    std::unique_ptr<FakeBackend> m_backend;
    MemorySecretStore m_secrets;
    std::unique_ptr<RecordingUiServices> m_ui;
    std::unique_ptr<Services> m_services;
    std::unique_ptr<Preferences> m_preferences;
    QStringList m_printed;
    QStringList m_stations;
};

QTEST_MAIN(TestWindcaveState)
#include "tst_windcavestate.moc"
