/*
 * Checks the line-by-line JSON framing of the socket, the mapping between wire names and message
 * types, and the envelope put around an outgoing payload. A slot with a matching _data slot runs
 * once per row of that table, and QFETCH reads the row's columns back by name and type. The codec
 * tests feed chunks to one SocketFrameCodec in order, because an unfinished line is held between
 * calls. Tests share no state: each run builds its own codec or builder.
 */
#include "service/socket/SocketFrameCodec.h"
#include "service/socket/SocketMessageBuilder.h"
#include "service/socket/SocketMessageType.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

class TestSocketFraming : public QObject {
    Q_OBJECT
private slots:
    void twoMessagesSplitAtEveryByte();
    void lines_data();
    void lines();
    void clearDropsHalfLine();
    void oversizedLineDropsBuffer_data();
    void oversizedLineDropsBuffer();
    void wireNames_data();
    void wireNames();
    void envelopeKeepsKeyOrderAndClock();
};

namespace {
// Text that fails to parse gives an empty object here, not a failure, so literals passed in must
// be valid JSON objects.
QJsonObject obj(const char *json) {
    return QJsonDocument::fromJson(json).object();
}
} // namespace

void TestSocketFraming::twoMessagesSplitAtEveryByte() {
    // Multi-byte characters on both sides of every cut: the codec must never split one.
    const QByteArray first = R"({"type":"ack","payload":{"name":"Café 北京"}})";
    const QByteArray second = R"({"type":"menu_response","payload":{"emoji":"🍜"}})";
    const QByteArray wire = first + "\n" + second + "\n";
    // Both ends are included, so at cut 0 and at the full size one of the two calls gets an empty
    // view, which must add no message and no error.
    for (qsizetype cut = 0; cut <= wire.size(); ++cut) {
        SocketFrameCodec codec;
        // first(cut) holds bytes 0 to cut - 1, and the first line feed is at index first.size(). A
        // cut equal to first.size() therefore gives no message yet, and one byte more gives the
        // first.
        const SocketDecodeResult a = codec.appendAndDecode(QByteArrayView(wire).first(cut));
        const SocketDecodeResult b = codec.appendAndDecode(QByteArrayView(wire).sliced(cut));
        QList<QJsonObject> all = a.messages + b.messages;
        // The cut is the failure text, so a broken run tells which byte offset caused it.
        QVERIFY2(a.errors.isEmpty() && b.errors.isEmpty(), qPrintable(QString::number(cut)));
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.at(0), QJsonDocument::fromJson(first).object());
        QCOMPARE(all.at(1), QJsonDocument::fromJson(second).object());
        // The first message is out as soon as its line feed has arrived.
        QCOMPARE(a.messages.size(), cut > first.size() ? (cut == wire.size() ? 2 : 1) : 0);
        // The wire ends in a line feed, so nothing may stay behind once both parts are in.
        QCOMPARE(codec.bufferedBytes(), 0);
    }
}

void TestSocketFraming::lines_data() {
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<int>("messages");
    // Expected error texts in order of arrival; "*" accepts any text that is not empty.
    QTest::addColumn<QStringList>("errors");
    const QString notObject = QStringLiteral("Socket frame must decode to a JSON object.");

    // Five line feeds but two messages: lines holding only spaces, a tab or a carriage return
    // count as neither message nor error.
    QTest::newRow("crlf, blank and space lines")
        << QList<QByteArray>{"{\"a\":1}\r\n\r\n   \n\t\r\n{\"b\":2}\r\n"} << 2 << QStringList();
    // A rejected line costs one error and does not stop the lines after it in the same chunk.
    QTest::newRow("array between objects")
        << QList<QByteArray>{"{\"a\":1}\n[1,2]\n{\"b\":2}\n"} << 2 << QStringList{notObject};
    QTest::newRow("bare string and number")
        << QList<QByteArray>{"\"text\"\n42\n{\"a\":1}\n"} << 1 << QStringList{notObject, notObject};
    QTest::newRow("not json") << QList<QByteArray>{"hello\n{\"a\":1}\n"} << 1
                              << QStringList{QStringLiteral("*")};
    // Without its line feed the second object is neither decoded nor reported as an error.
    QTest::newRow("unfinished line waits") << QList<QByteArray>{"{\"a\":1}\n{\"b\""} << 1 << QStringList();
    // The literal is split after \xff because a hex escape takes in all hex digits that follow,
    // and b is one. The byte 0xff never occurs in valid UTF-8.
    QTest::newRow("malformed utf-8 replaced, not rejected") << QList<QByteArray>{QByteArray("{\"n\":\"a\xff"
                                                                                            "b\"}\n")}
                                                            << 1 << QStringList();
}

void TestSocketFraming::lines() {
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(int, messages);
    QFETCH(QStringList, errors);
    SocketFrameCodec codec;
    SocketDecodeResult total;
    for (const QByteArray &chunk : chunks) {
        const SocketDecodeResult r = codec.appendAndDecode(chunk);
        total.messages += r.messages;
        total.errors += r.errors;
        QVERIFY(!r.overflowed);
    }
    QCOMPARE(total.messages.size(), messages);
    // Comparing the sizes first keeps the indexing below in range, since a failed QCOMPARE leaves
    // the function.
    QCOMPARE(total.errors.size(), errors.size());
    for (qsizetype i = 0; i < errors.size(); ++i) {
        if (errors.at(i) != QLatin1String("*"))
            QCOMPARE(total.errors.at(i), errors.at(i));
        else
            QVERIFY(!total.errors.at(i).isEmpty());
    }
}

// If the half line survived clear(), the next chunk would complete it to {"old":{"new":1}, which
// lacks a brace and would give an error in place of the message.
void TestSocketFraming::clearDropsHalfLine() {
    SocketFrameCodec codec;
    QVERIFY(codec.appendAndDecode("{\"old\":").messages.isEmpty());
    codec.clear();
    const SocketDecodeResult r = codec.appendAndDecode("{\"new\":1}\n");
    QCOMPARE(r.messages.size(), 1);
    QCOMPARE(r.messages.first(), obj(R"({"new":1})"));
    QVERIFY(r.errors.isEmpty());
}

void TestSocketFraming::oversizedLineDropsBuffer_data() {
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<int>("messagesBefore");
    const QByteArray big(100, 'x');
    // The first chunk has 68 bytes, but 8 of them are a whole line that must still be delivered.
    // The 60 left are under the test's cap of 64, and the second chunk takes the line to 160.
    QTest::newRow("unfinished line grows past the cap")
        << QList<QByteArray>{"{\"a\":1}\n" + big.left(60), big} << 1;
    // This line is valid JSON and has its line feed, yet at 108 bytes it must be refused because
    // of its length alone.
    QTest::newRow("whole oversized line in one chunk") << QList<QByteArray>{"{\"s\":\"" + big + "\"}\n"} << 0;
}

void TestSocketFraming::oversizedLineDropsBuffer() {
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(int, messagesBefore);
    SocketFrameCodec codec(64);
    int messages = 0;
    bool overflowed = false;
    for (const QByteArray &chunk : chunks) {
        const SocketDecodeResult r = codec.appendAndDecode(chunk);
        messages += int(r.messages.size());
        overflowed = overflowed || r.overflowed;
    }
    QVERIFY(overflowed);
    QCOMPARE(messages, messagesBefore);
    // Leftover bytes would be glued to the front of the next line and spoil it.
    QCOMPARE(codec.bufferedBytes(), 0);
    // The codec is usable again afterwards.
    QCOMPARE(codec.appendAndDecode("{\"b\":2}\n").messages.size(), 1);
}

void TestSocketFraming::wireNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("expected"); // -1: none
    QTest::newRow("exact") << "order_created" << int(SocketMessageType::orderCreated);
    // Case and outer spaces are ignored, but a hyphen does not stand in for an underscore, as the
    // row below shows.
    QTest::newRow("capitals and trailing space") << "HEARTBEAT_ACK " << int(SocketMessageType::heartbeatAck);
    QTest::newRow("first") << "ack" << int(SocketMessageType::ack);
    QTest::newRow("hyphen") << "order-created" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("blank") << "   " << -1;
    QTest::newRow("null") << QString() << -1;
    QTest::newRow("unknown") << "order_deleted" << -1;
}

void TestSocketFraming::wireNames() {
    QFETCH(QString, name);
    QFETCH(int, expected);
    const auto type = SocketMessageTypes::fromWireName(name);
    // The test is >= 0, not > 0, because an enumerator may have the value 0; only -1 means no
    // type.
    QCOMPARE(type.has_value(), expected >= 0);
    if (type)
        QCOMPARE(int(*type), expected);
    // Every name maps back to its own value, in declaration order.
    QCOMPARE(SocketMessageTypes::values().size(), std::size_t(18));
    // An empty optional never equals a value, so a name that is not recognised fails here too. The
    // fixed count above has to follow the list of types.
    for (SocketMessageType t : SocketMessageTypes::values())
        QCOMPARE(SocketMessageTypes::fromWireName(SocketMessageTypes::wireName(t)), t);
}

void TestSocketFraming::envelopeKeepsKeyOrderAndClock() {
    const qint64 micros = 1714540000123456;
    const SocketMessageBuilder builder([micros] { return micros; });
    // The keys go in out of alphabetical order, so a container that sorts them, as QJsonObject
    // does, would fail the byte comparison below.
    OrderedJson payload = OrderedJson::object();
    payload.insert(QStringLiteral("orderUuid"), QStringLiteral("u-1"));
    payload.insert(QStringLiteral("note"), QStringLiteral("少辣"));
    payload.insert(QStringLiteral("items"), OrderedJson::array());
    const OrderedJson message =
        builder.build(QStringLiteral("update_order"), payload, SocketMessageType::updateOrder);
    // The id is the name, an underscore and the clock's microseconds; the timestamp is the same
    // reading cut to milliseconds, 1714540000123.
    QCOMPARE(message[QStringLiteral("messageId")].toString(),
             QStringLiteral("update_order_1714540000123456"));
    QCOMPARE(message[QStringLiteral("timestamp")].toInteger(), micros / 1000);
    QCOMPARE(SocketFrameCodec::encode(message.toJson()),
             QByteArray(R"({"type":"update_order","messageId":"update_order_1714540000123456",)"
                        R"("timestamp":1714540000123,"payload":{"orderUuid":"u-1","note":"少辣","items":[]}})"
                        "\n"));

    // On the real clock the id and timestamp still come from one moment.
    const SocketMessageBuilder real;
    const OrderedJson live = real.build(QStringLiteral("ack"), OrderedJson::object(), SocketMessageType::ack);
    const QString id = live[QStringLiteral("messageId")].toString();
    QVERIFY(id.startsWith(QLatin1String("ack_")));
    bool ok = false;
    // mid(4) skips the four characters of "ack_" and leaves the microseconds.
    const qint64 count = id.mid(4).toLongLong(&ok);
    QVERIFY(ok);
    // Two separate clock readings could fall on either side of a millisecond boundary and break
    // this equality.
    QCOMPARE(live[QStringLiteral("timestamp")].toInteger(), count / 1000);
    QCOMPARE(live[QStringLiteral("payload")].toJson(), QByteArray("{}"));
}

// The guiless main runs without a display. The .moc include is needed because the Q_OBJECT class
// is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestSocketFraming)
#include "tst_socketframing.moc"
