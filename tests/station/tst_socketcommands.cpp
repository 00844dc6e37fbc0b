/*
 * Runs a socket client's update_order and paid-order commands against a fake station on the
 * loopback address. A test connects a StationRig, tells the fake station how to acknowledge or
 * answer, launches the command with start and polls the outcome it returns with waitUntil. An
 * update ends with its acknowledgement, while a paid order also needs a reply carrying the
 * station's copy of the order. Automatic answers have to be set before the command starts, and the
 * command limits are counted in multiples of kSecond.
 */
#include "StationRig.h"

#include "models/Order.h"
#include "utils/json/EnumText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace stationtest;

// Qt Test calls the private slots one after another. Each test builds its own rig, so no
// connection, stored preference or received message carries over and a single test can be run
// alone.
class TestSocketCommands : public QObject {
    Q_OBJECT
private slots:
    void silenceRetriesThenFails();
    void lateAckCompletesSecondAttempt();
    void rejectedAckDoesNotRetry();
    void linkLossWhileWaiting();
    void ackWithoutIdNeedsASingleWaiter();
    void updateOrderPayload();
    // Qt Test pairs this with the slot of the same name without _data and runs that slot once per
    // row, so both names have to change together.
    void updateOrderRefusedUnlessUnpaid_data();
    void updateOrderRefusedUnlessUnpaid();
    void createOrderNotConnected();
    void createOrderExchange_data();
    void createOrderExchange();
    void createOrderPayloadLeavesEmptyTableOut();
    void stationCopyShortOfFieldsIsCompleted_data();
    void stationCopyShortOfFieldsIsCompleted();
    void replyMatching();
    void replyFailures_data();
    void replyFailures();
    void linkDestroyedWhileCommandsWait();
};

namespace {
// The log texts expected in stationCopyShortOfFieldsIsCompleted_data spell this value out, so a
// change here has to be repeated there.
const QString kOrderUuid = QStringLiteral("5b0c1f3e-8a61-4c1e-9d57-2f3c9e0a7b11");

// Sets just the identity and the payment status, since the status decides whether an update is let
// through. The remaining fields keep the defaults of Order.
Order unpaidOrder(PaymentStatus status = PaymentStatus::UNPAID) {
    Order order;
    order.uuid = kOrderUuid;
    order.paymentStatus = status;
    return order;
}

// The order of the inserts matters: createOrderExchange compares the sent bytes and expects
// itemId, quantity, unitPrice, status, options, note and product in this sequence.
// updateOrderPayload also relies on itemId coming first.
OrderedJson stationItems() {
    OrderedJson item = OrderedJson::object();
    item.insert(QStringLiteral("itemId"), QStringLiteral("line-1"));
    item.insert(QStringLiteral("quantity"), 2);
    item.insert(QStringLiteral("unitPrice"), 800);
    item.insert(QStringLiteral("status"), QStringLiteral("PROCESSING"));
    item.insert(QStringLiteral("options"), OrderedJson::array());
    item.insert(QStringLiteral("note"), QStringLiteral(""));
    OrderedJson product = OrderedJson::object();
    product.insert(QStringLiteral("uuid"), QStringLiteral("p-1"));
    product.insert(QStringLiteral("name"), QStringLiteral("Noodles"));
    product.insert(QStringLiteral("price"), 800);
    item.insert(QStringLiteral("product"), product);
    OrderedJson items = OrderedJson::array();
    items.append(item);
    return items;
}

// Null table arguments stand for an order without a table; createOrderPayloadLeavesEmptyTableOut
// uses them. The designated initializers have to stay in the order in which the struct declares
// its fields, or this no longer compiles.
SocketCreateOrderRequest paidOrder(const QString &tableId = QStringLiteral("table-7"),
                                   const QString &tableCode = QStringLiteral("T7")) {
    return {.items = stationItems(),
            .note = QStringLiteral("no onion"),
            .orderUuid = kOrderUuid,
            .payType = QStringLiteral("CARD"),
            .storeTableId = tableId,
            .tableCode = tableCode,
            .transactionId = QStringLiteral("tx-1"),
            .type = QStringLiteral("DINEIN")};
}

// The station's stored copy, in its own loose form.
QJsonObject stationOrder() {
    // The type is in lower case, createdAt and the item's quantity are strings, and the line is
    // identified by uuid instead of itemId. There is no order uuid, store or table, so
    // createOrderExchange can tell that those come from the client's side. The amount agrees with
    // the single line: 2 x 800 = 1600.
    return QJsonDocument::fromJson(R"({"order":{"type":"dinein","createdAt":"1714540000000","amount":1600,
        "subtotal":1600,"gstAmount":145,"paymentStatus":"PAID","orderNumber":31,
        "items":[{"uuid":"line-1","quantity":"2","unitPrice":800,
                  "product":{"id":"p-1","name":"Noodles","price":800}}]}})")
        .object();
}

// Takes the order by value because the coroutine outlives the call: the temporaries passed by the
// tests are gone once start returns, while the copy stays in the coroutine frame. The link is held
// by reference and is not used again after the await, which linkDestroyedWhileCommandsWait depends
// on.
QCoro::Task<> updateOrder(SocketClientService &link, Order order) {
    co_await link.sendUpdateOrder(OrderedJson::object(), OrderedJson::object(), QStringLiteral("extra"),
                                  order);
}
} // namespace

// No automatic ack is set for update_order, so all three attempts run into their limit. In units
// of kSecond the sends fall at 0, 2 and 7 and the command gives up at 9: each attempt waits 2, the
// first retry follows at once and the second after a further pause of 3.
void TestSocketCommands::silenceRetriesThenFails() {
    // Declared ahead of the rig, so it is already there when the link starts to log and is
    // destroyed after it.
    StationLog log;
    StationRig rig;
    QVERIFY(rig.connectAndSettle());
    auto out = start(updateOrder(*rig.link, unpaidOrder()));
    const qint64 startedAt = rig.station.elapsedMs();
    QVERIFY(waitUntil([&] { return out->done; }, 5000));
    QVERIFY(out->timeout);
    QCOMPARE(out->error,
             QStringLiteral("[SocketClient] update_order failed: POS did not confirm after 3 attempts"));

    const auto sends = rig.station.receivedOfType(QStringLiteral("update_order"));
    QCOMPARE(sends.size(), 3);
    const qint64 s = kSecond.count();
    // Lower bounds allow 5 percent for timer inaccuracy, upper bounds allow two units for a busy
    // machine. The second send may therefore arrive between 1.9 and 4 units, the third between
    // 6.65 and 9, and the failure between 8.55 and 11.
    const qint64 slack = 2 * s;
    const qint64 t0 = sends.at(0).atMs - startedAt;
    const qint64 t1 = sends.at(1).atMs - startedAt;
    const qint64 t2 = sends.at(2).atMs - startedAt;
    QVERIFY2(t0 >= 0 && t0 < slack, qPrintable(QString::number(t0)));
    QVERIFY2(t1 >= 2 * s * 95 / 100 && t1 < 2 * s + slack, qPrintable(QString::number(t1)));
    QVERIFY2(t2 >= 7 * s * 95 / 100 && t2 < 7 * s + slack, qPrintable(QString::number(t2)));
    QVERIFY2(out->atMs >= 9 * s * 95 / 100 && out->atMs < 9 * s + slack,
             qPrintable(QString::number(out->atMs)));
    // The same message each time: same id, same timestamp, same payload.
    QCOMPARE(sends.at(1).line, sends.at(0).line);
    QCOMPARE(sends.at(2).line, sends.at(0).line);
    // Two and not three: the third timeout is reported through the command's error, so only
    // attempts that are followed by another one log this line.
    QCOMPARE(log.count(QStringLiteral("[SocketClient] update_order ACK timeout messageId=")), 2);
    QCOMPARE(log.count(QStringLiteral("[SocketClient] Retrying update_order messageId=")), 2);
    QCOMPARE(log.count(QStringLiteral(" attempt=2/3")), 2); // one timeout line, one retry line

    // An ack after the command gave up completes nothing and breaks nothing.
    rig.station.sendAck(rig.lastIdOf(QStringLiteral("update_order")), FakeStation::AckStyle::ReplyTo);
    // The first published message is the ack of the identification sent on connecting, the second
    // is this late one. Waiting for it proves that the client has processed the ack before the
    // link is checked.
    QVERIFY(waitUntil([&] { return rig.published.size() == 2; }));
    QVERIFY(rig.link->isConnected());
}

// Retries reuse the message id, so an ack for an earlier sending has to complete whichever attempt
// is waiting now.
void TestSocketCommands::lateAckCompletesSecondAttempt() {
    StationRig rig;
    QVERIFY(rig.connectAndSettle());
    auto out = start(updateOrder(*rig.link, unpaidOrder()));
    QVERIFY(
        waitUntil([&] { return rig.station.receivedOfType(QStringLiteral("update_order")).size() >= 2; }));
    // The wait above also accepts more than two sends; this makes sure that the ack really goes
    // out during the second attempt.
    QCOMPARE(rig.station.receivedOfType(QStringLiteral("update_order")).size(), 2);
    // Acknowledges the first sending; the second one waits under the same id.
    rig.station.sendAck(rig.station.receivedOfType(QStringLiteral("update_order"))
                            .first()
                            .message.value("messageId")
                            .toString(),
                        FakeStation::AckStyle::PayloadMessageId);
    QVERIFY(waitUntil([&] { return out->done; }));
    QVERIFY2(out->value, qPrintable(out->error));
    // A third sending would be due 5 units after the second, so 7 units of silence show that the
    // pending retry was dropped.
    QTest::qWait(int((7 * kSecond).count()));
    QCOMPARE(rig.station.receivedOfType(QStringLiteral("update_order")).size(), 2);
}

// A refusal is an answer: the command fails at once with an ordinary error, and the timeout flag
// stays false so that callers can tell it from silence.
void TestSocketCommands::rejectedAckDoesNotRetry() {
    StationRig rig;
    QVERIFY(rig.connectAndSettle());
    rig.station.setAutoAck(QStringLiteral("update_order"), FakeStation::AckStyle::Rejected);
    auto out = start(updateOrder(*rig.link, unpaidOrder()));
    QVERIFY(waitUntil([&] { return out->done; }));
    QCOMPARE(out->error, QStringLiteral("[SocketClient] update_order failed: unknown error"));
    QVERIFY(!out->timeout);
    // Silence would have caused a second sending after 2 units, so waiting 3 is long enough to
    // notice a retry.
    QTest::qWait(int((3 * kSecond).count()));
    QCOMPARE(rig.station.receivedOfType(QStringLiteral("update_order")).size(), 1);
}

// Covers two ways of losing the link. When the station closes it, the waiting attempt is left to
// time out and the retry reports the missing connection; when the client itself starts a new
// connection, the waiting command ends immediately.
void TestSocketCommands::linkLossWhileWaiting() {
    StationRig rig;
    QVERIFY(rig.connectAndSettle());
    auto out = start(updateOrder(*rig.link, unpaidOrder()));
    QVERIFY(
        waitUntil([&] { return rig.station.receivedOfType(QStringLiteral("update_order")).size() == 1; }));
    rig.station.closeClient();
    // The first attempt runs into its limit; the second finds the link down.
    QVERIFY(waitUntil([&] { return out->done; }));
    QVERIFY(out->stateError);
    QCOMPARE(out->error, QStringLiteral("Socket is not connected"));
    // The failure may not come before the first attempt's limit of 2 units. The automatic
    // reconnect is later than that, so the retry still finds no connection.
    QVERIFY(out->atMs >= 2 * kSecond.count() * 95 / 100);

    // A reconnect while a command waits ends it with "Socket disconnected".
    QVERIFY(waitUntil([&] { return rig.link->isConnected(); }, 5000));
    auto second = start(updateOrder(*rig.link, unpaidOrder()));
    auto reconnect = start(rig.link->setAndConnect(QStringLiteral("127.0.0.1")));
    // Checked without running the event loop: setAndConnect has to end the waiting command before
    // it returns, not at some later callback.
    QVERIFY(second->done);
    QCOMPARE(second->error, QStringLiteral("Socket disconnected"));
    QVERIFY(waitUntil([&] { return reconnect->done; }));
}

// An ack that names no message can be matched only while exactly one command waits. With two
// waiting it is ambiguous and has to be ignored, since guessing could confirm the wrong order.
void TestSocketCommands::ackWithoutIdNeedsASingleWaiter() {
    StationRig rig;
    QVERIFY(rig.connectAndSettle());
    auto first = start(updateOrder(*rig.link, unpaidOrder()));
    auto second = start(updateOrder(*rig.link, unpaidOrder()));
    QVERIFY(
        waitUntil([&] { return rig.station.receivedOfType(QStringLiteral("update_order")).size() == 2; }));
    const auto sends = rig.station.receivedOfType(QStringLiteral("update_order"));
    rig.station.sendAck(QString(), FakeStation::AckStyle::NoId);
    // Half a unit gives the ack time to arrive and still lies well inside the 2 unit limit, so
    // neither command can have finished or been sent again for another reason.
    QTest::qWait(int(kSecond.count() / 2));
    QVERIFY(!first->done && !second->done);
    rig.station.sendAck(sends.at(0).message.value("messageId").toString(),
                        FakeStation::AckStyle::TopLevelAckFor);
    QVERIFY(waitUntil([&] { return first->done || second->done; }));
    // With one left waiting, an ack without any id completes it.
    rig.station.sendAck(QString(), FakeStation::AckStyle::NoId);
    QVERIFY(waitUntil([&] { return first->done && second->done; }));
    QVERIFY(first->value && second->value);
}

// Compares raw bytes rather than parsed JSON, because a QJsonObject would lose the key order that
// the message is expected to have.
void TestSocketCommands::updateOrderPayload() {
    StationRig rig;
    QVERIFY(rig.connectAndSettle());
    rig.station.setAutoAck(QStringLiteral("update_order"), FakeStation::AckStyle::ReplyTo);
    OrderedJson event = OrderedJson::object();
    event.insert(QStringLiteral("action"), QStringLiteral("INSERT"));
    OrderedJson items = OrderedJson::object();
    items.insert(QStringLiteral("added"), stationItems());
    auto out = start(rig.link->sendUpdateOrder(event, items, QStringLiteral("more"), unpaidOrder(),
                                               QStringLiteral("table-7")));
    QVERIFY(waitUntil([&] { return out->done; }));
    QVERIFY2(out->value, qPrintable(out->error));
    const QByteArray line = rig.station.receivedOfType(QStringLiteral("update_order")).first().line;
    // The expected text stops after the first key of the first item. It pins the order orderUuid,
    // storeTableId, note, itemsModificationEvent, items, and leaves the rest of the item to
    // createOrderExchange.
    const QByteArray expected = R"("payload":{"orderUuid":")" + kOrderUuid.toUtf8() +
                                R"(","storeTableId":"table-7","note":"more","itemsModificationEvent":)"
                                R"({"action":"INSERT"},"items":{"added":[{"itemId":"line-1",)";
    QVERIFY2(line.contains(expected), line.constData());
}

void TestSocketCommands::updateOrderRefusedUnlessUnpaid_data() {
    QTest::addColumn<bool>("connected");
    QTest::newRow("link up") << true;
    QTest::newRow("link down") << false;
}

// The payment status is checked before the connection: with the link down a paid order is still
// refused for its status, and only an unpaid one gets as far as the connection error.
void TestSocketCommands::updateOrderRefusedUnlessUnpaid() {
    QFETCH(bool, connected);
    StationRig rig;
    if (connected)
        QVERIFY(rig.connectAndSettle());
    for (PaymentStatus status :
         {PaymentStatus::PAID, PaymentStatus::PARTIALLYPAID, PaymentStatus::REFUNDED}) {
        auto out = start(updateOrder(*rig.link, unpaidOrder(status)));
        // A refusal happens before the coroutine first suspends, so the outcome is complete as
        // soon as start returns.
        QVERIFY(out->done);
        QVERIFY(out->stateError);
        QCOMPARE(out->error, QStringLiteral("Only unpaid station orders can be updated over socket."));
    }
    auto unpaid = start(updateOrder(*rig.link, unpaidOrder()));
    // With the link up nothing acknowledges the command, so it has to be still waiting here; with
    // the link down it has already failed.
    QCOMPARE(unpaid->done, !connected);
    if (!connected)
        QCOMPARE(unpaid->error, QStringLiteral("Socket is not connected"));
    QTest::qWait(50);
    // The single message belongs to the unpaid order. A second one would mean that a refused order
    // had reached the wire.
    QCOMPARE(rig.station.receivedOfType(QStringLiteral("update_order")).size(), connected ? 1 : 0);
}

// Creating an order without a link fails at once instead of queueing the order for a later
// connection.
void TestSocketCommands::createOrderNotConnected() {
    StationRig rig;
    auto out = start(rig.link->sendCreateOrderAsPaid(paidOrder()));
    QVERIFY(out->done);
    QVERIFY(out->stateError);
    QCOMPARE(out->error, QStringLiteral("Socket is not connected"));
}

// The ack and the reply are separate messages and may arrive in either order, so a reply that
// overtakes its ack has to be kept. The rows also vary how the ack names the message and which
// type the reply carries, with ORDER_CREATED in capitals to show that case does not matter.
void TestSocketCommands::createOrderExchange_data() {
    QTest::addColumn<FakeStation::AckStyle>("ack");
    QTest::addColumn<FakeStation::ReplyTiming>("timing");
    QTest::addColumn<QString>("replyType");
    using A = FakeStation::AckStyle;
    using T = FakeStation::ReplyTiming;
    QTest::newRow("reply after ack") << A::ReplyTo << T::AfterAck << "order_response";
    QTest::newRow("reply before ack") << A::ReplyTo << T::BeforeAck << "order_response";
    QTest::newRow("reply typed order_created") << A::PayloadMessageId << T::AfterAck << "ORDER_CREATED";
    QTest::newRow("ack naming it by ackFor") << A::TopLevelAckFor << T::BeforeAck << "order_response";
    QTest::newRow("ack without id, one waiting") << A::NoId << T::AfterAck << "order_response";
}

// Follows one order through the whole exchange: first what the caller gets back, merged from the
// station's copy and the request, then the exact bytes that were sent.
void TestSocketCommands::createOrderExchange() {
    QFETCH(FakeStation::AckStyle, ack);
    QFETCH(FakeStation::ReplyTiming, timing);
    QFETCH(QString, replyType);
    StationRig rig;
    QVERIFY(rig.connectAndSettle());
    rig.station.setAutoAck(QStringLiteral("order_created"), ack);
    rig.station.setOrderReply(stationOrder(), timing, replyType);
    auto out = start(rig.link->sendCreateOrderAsPaid(paidOrder()));
    QVERIFY(waitUntil([&] { return out->done; }));
    QVERIFY2(out->value, qPrintable(out->error));
    const Order &order = out->value->order;
    QCOMPARE(order.uuid, kOrderUuid); // from the request: the station's copy has none
    QCOMPARE(order.storeId, QStringLiteral("42"));
    QCOMPARE(order.type, OrderType::DINEIN);
    QCOMPARE(order.paymentStatus, PaymentStatus::PAID);
    QCOMPARE(order.orderNumber, 31);
    QCOMPARE(order.tableCode, std::optional<QString>(QStringLiteral("T7")));
    QCOMPARE(order.tableId, std::optional<QString>(QStringLiteral("table-7")));
    QCOMPARE(order.items.size(), 1);
    // The station sent the quantity as the string "2"; it has to come out as a number.
    QCOMPARE(order.items.first().quantity, 2);
    QCOMPARE(rig.station.receivedOfType(QStringLiteral("order_created")).size(), 1);

    const QByteArray line = rig.station.receivedOfType(QStringLiteral("order_created")).first().line;
    // Stops before the final digits of the id, which continue past the part that is compared. The
    // timestamp in the body is checked in full, because the rig's clock is fixed.
    const QByteArray head = R"({"type":"order_created","messageId":"order_created_171454000012)";
    const QByteArray body =
        R"(,"timestamp":1714540000123,"payload":{"orderUuid":")" + kOrderUuid.toUtf8() +
        R"(","storeTableId":"table-7","tableCode":"T7","type":"DINEIN","note":"no onion",)"
        R"("items":[{"itemId":"line-1","quantity":2,"unitPrice":800,"status":"PROCESSING",)"
        R"("options":[],"note":"","product":{"uuid":"p-1","name":"Noodles","price":800}}],)"
        R"("paymentStatus":"PAID","transaction":{"transactionId":"tx-1","status":"SUCCEEDED",)"
        R"("method":"CARD"}}})";
    QVERIFY2(line.startsWith(head), line.constData());
    QVERIFY2(line.contains(body), line.constData());
    // Together with the check for the head this shows that nothing follows the payload, so an
    // added field breaks the test even when the known ones are intact.
    QVERIFY(line.endsWith(body));
}

// Without a table the keys have to be missing altogether; an empty string in the payload would
// count as a failure here. The resulting order has no table code either, as neither side supplied
// one.
void TestSocketCommands::createOrderPayloadLeavesEmptyTableOut() {
    StationRig rig;
    QVERIFY(rig.connectAndSettle());
    rig.station.setAutoAck(QStringLiteral("order_created"), FakeStation::AckStyle::ReplyTo);
    rig.station.setOrderReply(stationOrder(), FakeStation::ReplyTiming::AfterAck);
    auto out = start(rig.link->sendCreateOrderAsPaid(paidOrder(QString(), QString())));
    QVERIFY(waitUntil([&] { return out->done; }));
    QVERIFY2(out->value, qPrintable(out->error));
    const QJsonObject payload = rig.station.receivedOfType(QStringLiteral("order_created"))
                                    .first()
                                    .message.value("payload")
                                    .toObject();
    QVERIFY(!payload.contains(QLatin1String("storeTableId")));
    QVERIFY(!payload.contains(QLatin1String("tableCode")));
    QCOMPARE(out->value->order.tableCode, std::nullopt);
}

void TestSocketCommands::stationCopyShortOfFieldsIsCompleted_data() {
    QTest::addColumn<QByteArray>("copy");
    QTest::addColumn<int>("orderNumber");
    QTest::addColumn<QString>("method"); // empty: the kiosk's own order was used
    QTest::addColumn<QString>("logged");
    // Four numeric fields are missing and come from the kiosk's order. The method is present but
    // still replaced: the station reports QR_CODE, and the more specific MPAY of the request wins.
    QTest::newRow("no totals, no number, the station's method")
        << QByteArray(R"({"order":{"type":"takeaway","createdAt":1714540000000,"paymentStatus":"PAID",)"
                      R"("tableCode":"S9","items":[{"uuid":"line-1","quantity":2,"unitPrice":800,)"
                      R"("product":{"id":"p-1","name":"Noodles","price":800}}],)"
                      R"("transactions":[{"uuid":"tx-1","method":"QR_CODE","status":"SUCCEEDED"}]}})")
        << 7 << u"MPAY"_qs
        << u"[SocketClient] POS accepted order 5b0c1f3e-8a61-4c1e-9d57-2f3c9e0a7b11; filled from the "
           u"kiosk's order: amount, subtotal, orderNumber, gstAmount, transactions[0].method"_qs;
    // The kiosk sends number 7 and the station answers 31; a value that the station did supply is
    // not overwritten, so gstAmount is the only field filled in.
    QTest::newRow("the station's number stands")
        << QByteArray(R"({"order":{"type":"dinein","createdAt":1714540000000,"paymentStatus":"PAID",)"
                      R"("orderNumber":31,"amount":1600,"subtotal":1600,"items":[]}})")
        << 31 << QString() // no transactions: nothing to show for a method
        << u"[SocketClient] POS accepted order 5b0c1f3e-8a61-4c1e-9d57-2f3c9e0a7b11; filled from the "
           u"kiosk's order: gstAmount"_qs;
    // An unreadable createdAt cannot be completed from the kiosk's side, so the whole copy is
    // dropped and the order number is the kiosk's 7.
    QTest::newRow("a copy that still cannot be read")
        << QByteArray(
               R"({"order":{"type":"dinein","createdAt":"yesterday","paymentStatus":"PAID","items":[]}})")
        << 7 << QString()
        << u"[SocketClient] POS accepted order 5b0c1f3e-8a61-4c1e-9d57-2f3c9e0a7b11 but its copy cannot be "
           u"read"_qs;
}

// The station took the order and stored it: a copy short of what the reader needs must not turn
// into a failure; what it lacks comes from the kiosk's order and the log says what happened.
void TestSocketCommands::stationCopyShortOfFieldsIsCompleted() {
    QFETCH(QByteArray, copy);
    QFETCH(int, orderNumber);
    QFETCH(QString, method);
    QFETCH(QString, logged);
    StationLog log;
    StationRig rig;
    QVERIFY(rig.connectAndSettle());
    rig.station.setAutoAck(QStringLiteral("order_created"), FakeStation::AckStyle::ReplyTo);
    rig.station.setOrderReply(QJsonDocument::fromJson(copy).object(), FakeStation::ReplyTiming::AfterAck);
    // The totals differ from what the items would give: 2 x 800 is 1600, while the kiosk says 1500
    // + 150 = 1650. Finding 1650 in the result therefore proves that the amount was taken from
    // this order and not computed.
    Order sent = unpaidOrder(PaymentStatus::PAID);
    sent.storeId = QStringLiteral("42");
    sent.amount = 1650;
    sent.subtotal = 1500;
    sent.gstAmount = 150;
    sent.orderNumber = 7;
    SocketCreateOrderRequest request = paidOrder();
    request.payType = QStringLiteral("QR_CODE");
    // Gives the client something to complete the station's copy from. The other tests that create
    // orders leave it unset.
    request.sentOrder = sent;
    request.method = PaymentMethod::MPAY;
    auto out = start(rig.link->sendCreateOrderAsPaid(std::move(request)));
    QVERIFY(waitUntil([&] { return out->done; }));
    QVERIFY2(out->value, qPrintable(out->error));
    const Order &order = out->value->order;
    QCOMPARE(order.uuid, kOrderUuid);
    QCOMPARE(order.orderNumber, orderNumber);
    QCOMPARE(order.paymentStatus, PaymentStatus::PAID);
    if (method.isEmpty()) {
        QVERIFY(order.transactions.isEmpty());
    } else {
        QCOMPARE(order.amount, 1650);
        QCOMPARE(order.gstAmount, 150);
        QCOMPARE(order.type, OrderType::TAKEAWAY);                               // the station's
        QCOMPARE(order.tableCode, std::optional<QString>(QStringLiteral("S9"))); // the station's
        QCOMPARE(order.items.size(), 1);
        QCOMPARE(order.transactions.size(), 1);
        QCOMPARE(order.transactions.first().method, EnumText<PaymentMethod>::fromName(method));
    }
    // On failure the whole captured log is printed, since the wording of the line is what usually
    // needs comparing.
    QVERIFY2(log.count(logged) == 1, qPrintable(log.lines().join(u'\n')));
}

// A reply counts only when both its type and the id it refers to fit. The id may stand in replyTo
// or, as in the last message, be echoed as messageId.
void TestSocketCommands::replyMatching() {
    StationRig rig;
    QVERIFY(rig.connectAndSettle());
    rig.station.setAutoAck(QStringLiteral("order_created"), FakeStation::AckStyle::ReplyTo);
    auto out = start(rig.link->sendCreateOrderAsPaid(paidOrder()));
    QVERIFY(
        waitUntil([&] { return rig.station.receivedOfType(QStringLiteral("order_created")).size() == 1; }));
    const QString id = rig.lastIdOf(QStringLiteral("order_created"));
    QJsonObject other = stationOrder();
    other.insert(QStringLiteral("orderUuid"), QStringLiteral("someone-else"));
    // Another command's reply, a reply of the wrong type, then the echo that counts.
    rig.station.sendMessage({{"type", "order_response"}, {"replyTo", "order_created_1"}, {"payload", other}});
    rig.station.sendMessage({{"type", "order_updated"}, {"replyTo", id}, {"payload", other}});
    // The order has been acknowledged automatically, so the command is now waiting for its reply;
    // finishing in this pause would mean that one of the two foreign messages was accepted.
    QTest::qWait(50);
    QVERIFY(!out->done);
    rig.station.sendMessage({{"type", "order_created"}, {"messageId", id}, {"payload", stationOrder()}});
    QVERIFY(waitUntil([&] { return out->done; }));
    QVERIFY2(out->value, qPrintable(out->error));
    QCOMPARE(out->value->order.uuid, kOrderUuid);
}

// The first two rows send a reply that cannot be used and fail at once, without a timeout. The
// last sends none, and its error names both reply types that would have been accepted.
void TestSocketCommands::replyFailures_data() {
    QTest::addColumn<QByteArray>("payload"); // empty: no reply at all
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("timeout");
    QTest::newRow("payload not an object")
        << QByteArray(R"("stored")") << "[SocketClient] order_created failed: invalid response" << false;
    QTest::newRow("no order in it") << QByteArray(R"({"status":"ok"})")
                                    << "[SocketClient] order_created failed: missing order" << false;
    QTest::newRow("no reply") << QByteArray() << "Timed out waiting for order_response, order_created"
                              << true;
}

void TestSocketCommands::replyFailures() {
    QFETCH(QByteArray, payload);
    QFETCH(QString, error);
    QFETCH(bool, timeout);
    StationRig rig;
    QVERIFY(rig.connectAndSettle());
    rig.station.setAutoAck(QStringLiteral("order_created"), FakeStation::AckStyle::ReplyTo);
    auto out = start(rig.link->sendCreateOrderAsPaid(paidOrder()));
    QVERIFY(
        waitUntil([&] { return rig.station.receivedOfType(QStringLiteral("order_created")).size() == 1; }));
    if (!payload.isEmpty()) {
        // QJsonDocument parses only an object or an array at the top level, so a bare string such
        // as "stored" is wrapped in an array and taken out again.
        const QJsonValue value = QJsonDocument::fromJson("[" + payload + "]").array().first();
        rig.station.sendMessage({{"type", "order_response"},
                                 {"replyTo", rig.lastIdOf(QStringLiteral("order_created"))},
                                 {"payload", value}});
    }
    QVERIFY(waitUntil([&] { return out->done; }, 5000));
    QCOMPARE(out->error, error);
    QCOMPARE(out->timeout, timeout);
    // The three ack attempts take up to 9 units and the grace adds 2, which makes 11. The limit
    // stays that long even though the ack arrives promptly here.
    if (timeout) // counted from before the first sending: the ack limits plus the grace
        QVERIFY(out->atMs >= 11 * kSecond.count() * 95 / 100);
}

// Destroys the client with three operations in flight: an update waiting for its ack, an order
// waiting for its reply and a connection attempt.
void TestSocketCommands::linkDestroyedWhileCommandsWait() {
    StationRig rig;
    QVERIFY(rig.connectAndSettle());
    rig.station.setAutoAck(QStringLiteral("order_created"), FakeStation::AckStyle::ReplyTo);
    auto update = start(updateOrder(*rig.link, unpaidOrder()));
    auto create = start(rig.link->sendCreateOrderAsPaid(paidOrder()));
    QVERIFY(
        waitUntil([&] { return rig.station.receivedOfType(QStringLiteral("order_created")).size() == 1; }));
    QTest::qWait(20); // the order is acknowledged and waits for its reply
    auto reconnect = start(rig.link->connect(QStringLiteral("127.0.0.1"), rig.station.port()));
    rig.link.reset();
    // No event loop runs between the reset and this line, so the destructor has to finish both
    // waiting coroutines itself; leaving them suspended would strand their callers.
    QVERIFY(update->done && reconnect->done);
    QCOMPARE(update->error, QStringLiteral("Socket disconnected"));
    QCOMPARE(reconnect->value, std::optional<bool>(false));
    // The reply wait runs into its own limit and touches nothing of the link that went.
    QVERIFY(waitUntil([&] { return create->done; }, 5000));
    QVERIFY(create->timeout);
}

// Sockets and timers need an event loop but no window system, so a QCoreApplication is enough. The
// .moc include has to stay because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSocketCommands)
#include "tst_socketcommands.moc"
