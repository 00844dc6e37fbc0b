#include "service/socket/SocketAckRegistry.h"
#include "service/socket/SocketError.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QTest>

#include <optional>

using namespace std::chrono_literals;

class TestSocketAckRegistry : public QObject {
    Q_OBJECT
private slots:
    void resolvesId_data();
    void resolvesId();
    void refusal_data();
    void refusal();
    void completesOnlyTheNamedEntry();
    void timesOutAndForgetsEntry();
    void failAllEndsEveryWaiter();
};

namespace {
QJsonObject obj(const char *json) {
    return QJsonDocument::fromJson(json).object();
}

// Drives one waitForAck to its end and keeps what it gave.
struct Outcome {
    std::optional<QJsonObject> ack;
    QString error;
    bool timedOut = false;
    bool done = false;
};

QCoro::Task<> drive(SocketAckRegistry &registry, QString id, std::chrono::milliseconds limit, Outcome &out) {
    try {
        out.ack = co_await registry.waitForAck(id, limit);
    } catch (const SocketTimeoutError &e) {
        out.timedOut = true;
        out.error = e.message();
    } catch (const SocketError &e) {
        out.error = e.message();
    }
    out.done = true;
}
} // namespace

void TestSocketAckRegistry::resolvesId_data() {
    QTest::addColumn<QByteArray>("ack");
    QTest::addColumn<QStringList>("waiting");
    QTest::addColumn<QString>("expected");
    const QStringList one{QStringLiteral("only_1")};
    const QStringList two{QStringLiteral("a_1"), QStringLiteral("b_2")};

    QTest::newRow("top replyTo, trimmed")
        << QByteArray(R"({"replyTo":" x_1 ","payload":{"messageId":"y"}})") << two << "x_1";
    QTest::newRow("numeric replyTo as text") << QByteArray(R"({"replyTo":42})") << two << "42";
    QTest::newRow("blank replyTo falls to payload replyTo")
        << QByteArray(R"({"replyTo":"  ","payload":{"replyTo":"p_1","messageId":"m"}})") << two << "p_1";
    QTest::newRow("payload messageId")
        << QByteArray(R"({"payload":{"messageId":"m_1","ackFor":"z"}})") << two << "m_1";
    QTest::newRow("payload requestMessageId")
        << QByteArray(R"({"payload":{"requestMessageId":"r_1"}})") << two << "r_1";
    QTest::newRow("payload refMessageId")
        << QByteArray(R"({"payload":{"refMessageId":"f_1"}})") << two << "f_1";
    QTest::newRow("payload ackFor") << QByteArray(R"({"payload":{"ackFor":"k_1"}})") << two << "k_1";
    QTest::newRow("payload null key skipped for the next")
        << QByteArray(R"({"payload":{"messageId":null,"refMessageId":"f_2"}})") << two << "f_2";
    QTest::newRow("payload empty first key stops the list")
        << QByteArray(R"({"payload":{"messageId":"","ackFor":"k_2"},"ackFor":"top_1"})") << two << "top_1";
    QTest::newRow("top requestMessageId")
        << QByteArray(R"({"requestMessageId":"t_1","ackFor":"t_2"})") << two << "t_1";
    QTest::newRow("top ackFor") << QByteArray(R"({"ackFor":"t_3"})") << two << "t_3";
    QTest::newRow("top empty first key, one waiting")
        << QByteArray(R"({"refMessageId":" ","ackFor":"t_4"})") << one << "only_1";
    QTest::newRow("own messageId never counts") << QByteArray(R"({"messageId":"ack_9"})") << two << "";
    QTest::newRow("no id, one waiting") << QByteArray(R"({"type":"ack"})") << one << "only_1";
    QTest::newRow("no id, two waiting") << QByteArray(R"({"type":"ack"})") << two << "";
    QTest::newRow("no id, none waiting") << QByteArray(R"({"type":"ack"})") << QStringList() << "";
    QTest::newRow("payload not an object") << QByteArray(R"({"payload":"m_1"})") << two << "";
}

void TestSocketAckRegistry::resolvesId() {
    QFETCH(QByteArray, ack);
    QFETCH(QStringList, waiting);
    QFETCH(QString, expected);
    SocketAckRegistry registry;
    std::vector<Outcome> outcomes(waiting.size());
    for (qsizetype i = 0; i < waiting.size(); ++i)
        drive(registry, waiting.at(i), 10s, outcomes[i]);
    QCOMPARE(registry.resolveMessageId(QJsonDocument::fromJson(ack).object()), expected);
    registry.failAll(QStringLiteral("done"));
}

void TestSocketAckRegistry::refusal_data() {
    QTest::addColumn<QByteArray>("ack");
    QTest::addColumn<QString>("reason"); // empty: success
    QTest::newRow("no payload") << QByteArray(R"({"replyTo":"x"})") << "";
    QTest::newRow("payload not an object") << QByteArray(R"({"payload":"Rejected"})") << "";
    QTest::newRow("accepted") << QByteArray(R"({"payload":{"status":"accepted"}})") << "";
    QTest::newRow("rejected with spaces, no reason")
        << QByteArray(R"({"payload":{"status":" Rejected "}})") << "unknown error";
    QTest::newRow("rejected with code and error")
        << QByteArray(R"({"payload":{"status":"REJECTED","code":"TABLE_BUSY","error":"x"}})") << "TABLE_BUSY";
    QTest::newRow("rejected with numeric code")
        << QByteArray(R"({"payload":{"status":"rejected","code":409}})") << "409";
    QTest::newRow("success false with error")
        << QByteArray(R"({"payload":{"success":false,"error":"closed"}})") << "closed";
    QTest::newRow("success text false is not a refusal")
        << QByteArray(R"({"payload":{"success":"false"}})") << "";
    QTest::newRow("success true") << QByteArray(R"({"payload":{"success":true}})") << "";
    QTest::newRow("null code falls to error")
        << QByteArray(R"({"payload":{"success":false,"code":null,"error":"e"}})") << "e";
}

void TestSocketAckRegistry::refusal() {
    QFETCH(QByteArray, ack);
    QFETCH(QString, reason);
    const auto got = SocketAckRegistry::refusalReason(QJsonDocument::fromJson(ack).object());
    QCOMPARE(got.has_value(), !reason.isEmpty());
    if (got)
        QCOMPARE(*got, reason);
}

void TestSocketAckRegistry::completesOnlyTheNamedEntry() {
    SocketAckRegistry registry;
    Outcome a, b;
    drive(registry, QStringLiteral("a_1"), 10s, a);
    drive(registry, QStringLiteral("b_2"), 10s, b);

    // Nobody waits for this id: nothing completes.
    QVERIFY(!registry.complete(obj(R"({"replyTo":"c_3"})")));
    // Two waiting and no id: neither completes.
    QVERIFY(!registry.complete(obj(R"({"type":"ack"})")));
    QVERIFY(!a.done && !b.done);

    QVERIFY(registry.complete(obj(R"({"replyTo":"b_2","n":1})")));
    QVERIFY(b.done && b.ack);
    QCOMPARE(b.ack->value(QLatin1String("n")).toInt(), 1);
    QVERIFY(!a.done);
    // A second ack of the same id finds nothing; with one left, an id-less ack completes it.
    QVERIFY(!registry.complete(obj(R"({"replyTo":"b_2"})")));
    QVERIFY(registry.complete(obj(R"({"type":"ack"})")));
    QVERIFY(a.done && a.ack);
    QCOMPARE(registry.waitingCount(), 0);
}

void TestSocketAckRegistry::timesOutAndForgetsEntry() {
    SocketAckRegistry registry;
    Outcome out;
    drive(registry, QStringLiteral("t_1"), 30ms, out);
    QCOMPARE(registry.waitingCount(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(out.done, 2000);
    QVERIFY(out.timedOut);
    QCOMPARE(registry.waitingCount(), 0);
    // The late ack completes nothing.
    QVERIFY(!registry.complete(obj(R"({"replyTo":"t_1"})")));
}

void TestSocketAckRegistry::failAllEndsEveryWaiter() {
    Outcome a, b, late;
    {
        SocketAckRegistry registry;
        drive(registry, QStringLiteral("a_1"), 10s, a);
        drive(registry, QStringLiteral("b_2"), 10s, b);
        registry.failAll(QStringLiteral("Socket disconnected"));
        QCOMPARE(a.error, QStringLiteral("Socket disconnected"));
        QCOMPARE(b.error, QStringLiteral("Socket disconnected"));
        QVERIFY(!a.timedOut && !b.timedOut);
        QCOMPARE(registry.waitingCount(), 0);
        drive(registry, QStringLiteral("c_3"), 10s, late);
    }
    // A waiter left when the registry goes ends then, not at its limit.
    QVERIFY(late.done);
    QCOMPARE(late.error, QStringLiteral("Socket disconnected"));
}

QTEST_GUILESS_MAIN(TestSocketAckRegistry)
#include "tst_socketackregistry.moc"
