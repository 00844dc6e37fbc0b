/*
 * Checks the life of the connection between the socket client and a fake station: identification,
 * menu request, reconnecting, reading lines and heartbeats. On connecting the client sends
 * device_info, waits for its ack or a timeout and then asks for the menu once. Tests read what the
 * station received, which states the client announced and which messages it published. Preferences
 * have to be written before the link starts, because identity, store and address are read from
 * them.
 */
#include "StationRig.h"

#include "models/Setting.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace stationtest;

// The tests share no state, as each creates its own rig. Slots ending in _data supply the rows for
// the slot of the same name.
class TestSocketConnection : public QObject {
    Q_OBJECT
private slots:
    void bootstrapIdentifiesThenAsksForMenu();
    void identificationReportsLocalMode_data();
    void identificationReportsLocalMode();
    void identificationTimeoutStillAsksForMenu();
    void menuRequestSkippedWithoutStoreId();
    void deviceIdentity_data();
    void deviceIdentity();
    void initWithoutAddressOnlyAnnounces();
    void initWhileConnectedDoesNothing();
    void secondConnectIsRefused();
    void refusedThenReconnects();
    void stationCloseReconnectsAndAsksAgain();
    void noReconnectAfterDisconnect();
    void disconnectAndNewAddressAbortPendingAttempt();
    void incomingLinesArePublishedInOrder();
    void oversizedLineEndsTheLink();
    void heartbeatWhileConnected();
    void heartbeatNeverComesEarly();
};

// Pins the two messages that follow a successful connection, down to their key order, and the
// endpoint that is stored for the next start.
void TestSocketConnection::bootstrapIdentifiesThenAsksForMenu() {
    StationLog log;
    StationRig rig;
    QVERIFY(rig.connectAndSettle());
    // Every connection attempt first announces false and then its result, so a clean first
    // connection gives exactly false, true.
    QCOMPARE(rig.announced, (QList<bool>{false, true}));
    QVERIFY(rig.link->isConnected());
    QCOMPARE(rig.prefs.getString(QStringLiteral("posSocketIp")), QStringLiteral("127.0.0.1"));
    QCOMPARE(rig.prefs.getInt(QStringLiteral("posSocketPort")), qint64(rig.station.port()));
    QVERIFY(log.count(QStringLiteral("[SocketClient] Connected to POS at 127.0.0.1:")) == 1);

    const auto &all = rig.station.received();
    QCOMPARE(all.size(), 2);
    const FakeStation::Received &info = all.at(0);
    QCOMPARE(info.message.value(QLatin1String("type")).toString(), QStringLiteral("device_info"));
    // Key order on the wire: the envelope, then the payload as the station reads it.
    const QStringList order{"\"type\"",       "\"messageId\"",   "\"timestamp\"",  "\"payload\"",
                            "\"deviceId\"",   "\"deviceType\"",  "\"deviceName\"", "\"protocolVersion\"",
                            "\"platform\"",   "\"osVersion\"",   "\"appVersion\"", "\"buildNumber\"",
                            "\"storeId\"",    "\"isLocalMode\"", "\"posHost\"",    "\"posPort\"",
                            "\"connectedAt\""};
    qsizetype at = -1;
    // Each key has to be found further along the line than the one before. The quotes are part of
    // the search text, so "type" cannot match inside "deviceType".
    for (const QString &key : order) {
        const qsizetype next = info.line.indexOf(key.toUtf8());
        QVERIFY2(next > at, qPrintable(key));
        at = next;
    }
    const QJsonObject expected{{"deviceId", "42_1714540000123"},
                               {"deviceType", "STATION"},
                               {"deviceName", "Castorel"},
                               {"protocolVersion", 1},
                               {"platform", "windows"},
                               {"osVersion", "TestOS 1.0"},
                               {"appVersion", "9.9.9"},
                               {"buildNumber", "77"},
                               {"storeId", "42"},
                               {"isLocalMode", true},
                               {"posHost", "127.0.0.1"},
                               {"posPort", rig.station.port()},
                               {"connectedAt", qint64(1714540000123)}};
    // Comparing whole objects also catches additional or missing fields, but it ignores their
    // order, which is why the loop above looks at the raw line.
    QCOMPARE(info.message.value(QLatin1String("payload")).toObject(), expected);
    const QString id = info.message.value(QLatin1String("messageId")).toString();
    QVERIFY(id.startsWith(QLatin1String("device_info_1714540000123")));
    // The prefix device_info_ is 12 characters long and the number after it has three digits more
    // than the millisecond timestamp. Dividing by 1000 drops them: 1714540000123000 becomes
    // 1714540000123.
    QCOMPARE(info.message.value(QLatin1String("timestamp")).toInteger(), id.mid(12).toLongLong() / 1000);

    const FakeStation::Received &menu = all.at(1);
    QCOMPARE(menu.message.value(QLatin1String("type")).toString(), QStringLiteral("request_menu"));
    const QByteArray menuPayload =
        R"("payload":{"storeId":"42","deviceId":"42_1714540000123","deviceType":"STATION"}})";
    // The text includes the closing brace of the envelope, so a further field after deviceType or
    // after the payload would fail.
    QVERIFY(menu.line.endsWith(menuPayload));
}

// Local mode is the fallback: a missing record or one that cannot be read reports true, and false
// is reported only when a readable record says so.
void TestSocketConnection::identificationReportsLocalMode_data() {
    QTest::addColumn<QByteArray>("setting"); // stored text; empty: none stored
    QTest::addColumn<bool>("expected");
    Setting cloud;
    cloud.isLocalMode = false;
    Setting local;
    local.isLocalMode = true;
    QTest::newRow("no record") << QByteArray() << true;
    QTest::newRow("cloud record") << cloud.toJson().toJson() << false;
    QTest::newRow("local record") << local.toJson().toJson() << true;
    // The raw strings need the x delimiter because the colour value contains a closing parenthesis
    // followed by a quote, which would end a plain raw string early.
    QTest::newRow("older record with isSocketMode")
        << QByteArray(
               R"x({"menuView":"GRID","themeColor":"Color(0xff3e71b2)","clearTableAfterOrderPlaced":false,)x"
               R"x("isSocketMode":false})x")
        << false;
    // The record does say false, but it lacks the other fields and is therefore rejected as a
    // whole; the expected true shows that the single value is not picked out of it.
    QTest::newRow("unreadable record") << QByteArray(R"({"isLocalMode":false})") << true;
    QTest::newRow("not json") << QByteArray("{oops") << true;
}

void TestSocketConnection::identificationReportsLocalMode() {
    QFETCH(QByteArray, setting);
    QFETCH(bool, expected);
    StationRig rig;
    // An empty row leaves the key unset instead of storing an empty text. The record has to be in
    // place before connecting, as the identification goes out right after that.
    if (!setting.isEmpty())
        rig.prefs.setString(QStringLiteral("setting"), QString::fromUtf8(setting));
    QVERIFY(rig.connectAndSettle());
    const QJsonObject payload = rig.station.receivedOfType(QStringLiteral("device_info"))
                                    .first()
                                    .message.value(QLatin1String("payload"))
                                    .toObject();
    QCOMPARE(payload.value(QLatin1String("isLocalMode")), QJsonValue(expected));
}

// A station that never acknowledges the identification must not block the menu. Unlike
// update_order, device_info is sent only once and the timeout is merely logged.
void TestSocketConnection::identificationTimeoutStillAsksForMenu() {
    StationLog log;
    StationRig rig;
    QVERIFY(rig.connectAndSettle(false));
    QCOMPARE(log.count(QStringLiteral("[SocketClient] device_info ACK timeout; continuing")), 1);
    const auto info = rig.station.receivedOfType(QStringLiteral("device_info"));
    const auto menu = rig.station.receivedOfType(QStringLiteral("request_menu"));
    QCOMPARE(info.size(), 1);
    QCOMPARE(menu.size(), 1);
    // The menu request has to wait for the full ack limit of 2 units; the factor 9/10 leaves room
    // for timer inaccuracy.
    QVERIFY(menu.first().atMs - info.first().atMs >= (2 * kSecond).count() * 9 / 10);
}

// Without a store there is nothing to ask a menu for, so the request is skipped while the
// connection itself stays up.
void TestSocketConnection::menuRequestSkippedWithoutStoreId() {
    StationLog log;
    StationRig rig;
    rig.prefs.remove(QStringLiteral("storeId"));
    rig.station.setAutoAck(QStringLiteral("device_info"), FakeStation::AckStyle::ReplyTo);
    // The blanks around the address have to be tolerated, as the connection is expected to
    // succeed.
    auto out = start(rig.link->setAndConnect(QStringLiteral(" 127.0.0.1 ")));
    QVERIFY(waitUntil([&] { return log.count(QStringLiteral("Skip request_menu - missing storeId")) == 1; }));
    QVERIFY(out->value && *out->value);
    QCOMPARE(rig.station.receivedOfType(QStringLiteral("request_menu")).size(), 0);
    // The identification leaves the store id out rather than sending it empty.
    const QJsonObject payload = rig.station.receivedOfType(QStringLiteral("device_info"))
                                    .first()
                                    .message.value(QLatin1String("payload"))
                                    .toObject();
    QVERIFY(!payload.contains(QLatin1String("storeId")));
    // With no store to build on, a new device id starts with station_ instead of the store id.
    QVERIFY(payload.value(QLatin1String("deviceId")).toString().startsWith(QLatin1String("station_")));
    // Once the store is known, the request goes out on the same connection.
    rig.prefs.setString(QStringLiteral("storeId"), QStringLiteral("7"));
    // The skipped request must not count as the one request allowed per connection, or this call
    // would send nothing.
    rig.link->requestMenuSnapshot();
    QVERIFY(
        waitUntil([&] { return rig.station.receivedOfType(QStringLiteral("request_menu")).size() == 1; }));
}

// An empty stored value means that the key is not written at all. A stored id is kept whatever
// happens, while a missing or outdated default name is replaced and written back.
void TestSocketConnection::deviceIdentity_data() {
    QTest::addColumn<QString>("storedId");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QString>("storeId");
    QTest::addColumn<QString>("expectedId");
    QTest::addColumn<QString>("expectedName");
    QTest::addColumn<QString>("storedNameAfter");
    QTest::newRow("first start") << ""
                                 << ""
                                 << "42"
                                 << "42_1714540000123"
                                 << "Castorel"
                                 << "Castorel";
    QTest::newRow("first start without store") << ""
                                               << ""
                                               << ""
                                               << "station_1714540000123"
                                               << "Castorel"
                                               << "Castorel";
    QTest::newRow("old default name replaced") << "dev-1"
                                               << "Vornex"
                                               << "42"
                                               << "dev-1"
                                               << "Castorel"
                                               << "Castorel";
    QTest::newRow("own name kept") << "dev-1"
                                   << "Front Till"
                                   << "42"
                                   << "dev-1"
                                   << "Front Till"
                                   << "Front Till";
    QTest::newRow("empty name filled") << "dev-1"
                                       << ""
                                       << "42"
                                       << "dev-1"
                                       << "Castorel"
                                       << "Castorel";
    // The id was built from store 42 and stays as it is under store 99, so a station keeps
    // recognising the same device.
    QTest::newRow("id stays when the store changes") << "42_1"
                                                     << "Castorel"
                                                     << "99"
                                                     << "42_1"
                                                     << "Castorel"
                                                     << "Castorel";
}

// No address is stored, so init settles the identity and returns without connecting. That makes
// the results readable straight after start.
void TestSocketConnection::deviceIdentity() {
    QFETCH(QString, storedId);
    QFETCH(QString, storedName);
    QFETCH(QString, storeId);
    QFETCH(QString, expectedId);
    QFETCH(QString, expectedName);
    QFETCH(QString, storedNameAfter);
    StationRig rig;
    // The rig comes with a store id, so it has to be removed before the row decides whether one is
    // set.
    rig.prefs.remove(QStringLiteral("storeId"));
    if (!storeId.isEmpty())
        rig.prefs.setString(QStringLiteral("storeId"), storeId);
    if (!storedId.isEmpty())
        rig.prefs.setString(QStringLiteral("socketDeviceId"), storedId);
    if (!storedName.isEmpty())
        rig.prefs.setString(QStringLiteral("socketDeviceDisplayId"), storedName);
    auto out = start(rig.link->init());
    QVERIFY(out->done);
    QCOMPARE(rig.link->deviceId(), expectedId);
    QCOMPARE(rig.link->deviceName(), expectedName);
    QCOMPARE(rig.prefs.getString(QStringLiteral("socketDeviceId")), expectedId);
    // The name in use and the name on disk are checked separately: a replacement that was not
    // saved would pass the check on deviceName alone.
    QCOMPARE(rig.prefs.getString(QStringLiteral("socketDeviceDisplayId")), storedNameAfter);
}

// With no stored endpoint init reports the link as down once and makes no attempt. The pause of
// one unit is there to catch an attempt started with a delay.
void TestSocketConnection::initWithoutAddressOnlyAnnounces() {
    StationRig rig;
    auto out = start(rig.link->init());
    QVERIFY(out->done);
    QCOMPARE(rig.announced, QList<bool>{false});
    QVERIFY(!rig.link->hasConfiguredEndpoint());
    QTest::qWait(int(kSecond.count()));
    QCOMPARE(rig.station.connectionCount(), 0);
}

// A repeated init on a live link has to be without effect: no new announcement and no second
// connection, which would interrupt commands that are waiting.
void TestSocketConnection::initWhileConnectedDoesNothing() {
    StationRig rig;
    QVERIFY(rig.connectAndSettle());
    const auto announcedBefore = rig.announced;
    auto out = start(rig.link->init());
    QVERIFY(out->done);
    QCOMPARE(rig.announced, announcedBefore);
    QCOMPARE(rig.station.connectionCount(), 1);
    QVERIFY(rig.link->isConnected());

    // init after a restart reads the stored address and port and connects.
    StationRig again;
    again.prefs.setString(QStringLiteral("posSocketIp"), QStringLiteral("127.0.0.1"));
    again.prefs.setInt(QStringLiteral("posSocketPort"), again.station.port());
    auto restarted = start(again.link->init());
    // Unlike init without an address, this one waits for the connection attempt, so the event loop
    // has to run before the outcome is there.
    QVERIFY(waitUntil([&] { return restarted->done; }));
    QVERIFY(again.link->isConnected());
    QCOMPARE(again.link->host(), QStringLiteral("127.0.0.1"));
}

// While an attempt is running, connect turns down another one with false and leaves the first
// alone. setAndConnect behaves differently and takes over, as
// disconnectAndNewAddressAbortPendingAttempt shows.
void TestSocketConnection::secondConnectIsRefused() {
    StationRig rig;
    auto first = start(rig.link->connect(QStringLiteral("127.0.0.1"), rig.station.port()));
    auto second = start(rig.link->connect(QStringLiteral("127.0.0.1"), rig.station.port()));
    QVERIFY(second->done);
    QCOMPARE(second->value, std::optional<bool>(false));
    QVERIFY(waitUntil([&] { return first->done; }));
    QCOMPARE(first->value, std::optional<bool>(true));
    // The client can be connected before the station has accepted the socket, so the count has to
    // be waited for.
    QVERIFY(waitUntil([&] { return rig.station.connectionCount() == 1; }));
    QTest::qWait(int(kSecond.count()));
    QCOMPARE(rig.station.connectionCount(), 1);
}

void TestSocketConnection::refusedThenReconnects() {
    StationLog log;
    StationRig rig;
    // Kept so that the station can later listen on the very port that the client goes on trying.
    const quint16 port = rig.station.port();
    rig.station.stopListening();
    QElapsedTimer clock;
    clock.start();
    auto out = start(rig.link->setAndConnect(QStringLiteral("127.0.0.1")));
    QVERIFY(waitUntil([&] { return out->done; }));
    QCOMPARE(out->value, std::optional<bool>(false));
    // One false when the attempt starts and one when it fails; the second shows that a failure is
    // announced even though the state did not change.
    QCOMPARE(rig.announced, (QList<bool>{false, false}));
    QCOMPARE(log.count(QStringLiteral("[SocketClient] Failed to connect: ")), 1);

    QVERIFY(rig.station.listen(port));
    QVERIFY(waitUntil([&] { return rig.link->isConnected(); }, 5000));
    // The next attempt comes 8 units after the failure. The clock started before the first
    // attempt, so the time measured can only be longer than the pause itself.
    QVERIFY(clock.elapsed() >= (8 * kSecond).count() * 9 / 10);
    // The station is listening again long before the pause ends, so the first retry succeeds and
    // there may be only one.
    QCOMPARE(log.count(QStringLiteral("[SocketClient] Attempting reconnect...")), 1);
    QCOMPARE(rig.announced.last(), true);
}

// The menu is requested once per connection. A lost link clears that mark, so the client asks
// again after reconnecting without being told to.
void TestSocketConnection::stationCloseReconnectsAndAsksAgain() {
    StationLog log;
    StationRig rig;
    QVERIFY(rig.connectAndSettle());
    // Asking again on the same connection sends nothing.
    rig.link->requestMenuSnapshot();
    QTest::qWait(50);
    QCOMPARE(rig.station.receivedOfType(QStringLiteral("request_menu")).size(), 1);

    QElapsedTimer clock;
    clock.start();
    rig.station.closeClient();
    QVERIFY(waitUntil([&] { return !rig.link->isConnected(); }));
    QCOMPARE(log.count(QStringLiteral("[SocketClient] Connection closed by POS")), 1);
    QCOMPARE(rig.announced.last(), false);
    rig.link->requestMenuSnapshot();
    QCOMPARE(log.count(QStringLiteral("[SocketClient] Skip request_menu - not connected")), 1);

    QVERIFY(waitUntil([&] { return rig.station.receivedOfType(QStringLiteral("request_menu")).size() == 2; },
                      5000));
    // The second menu request can only follow a new connection, so it too lies at least 8 units
    // after the loss.
    QVERIFY(clock.elapsed() >= (8 * kSecond).count() * 9 / 10);
    QCOMPARE(rig.station.connectionCount(), 2);
    // The first pair is the initial connection, the third entry is the loss, and the last pair is
    // the reconnect with its own false at the start.
    QCOMPARE(rig.announced, (QList<bool>{false, true, false, false, true}));
}

// Disconnecting on request is final until someone connects again, but the address stays configured
// so that a later connection can use it.
void TestSocketConnection::noReconnectAfterDisconnect() {
    StationRig rig;
    QVERIFY(rig.connectAndSettle());
    rig.link->disconnect();
    QVERIFY(!rig.link->isConnected());
    QCOMPARE(rig.announced, (QList<bool>{false, true, false}));
    QVERIFY(rig.link->hasConfiguredEndpoint());
    // The station's side of the old connection closing is no loss of the link.
    rig.station.closeClient();
    // Longer than the reconnect pause of 8 units, so a timer that was left running would show up
    // as a second connection.
    QTest::qWait(int((10 * kSecond).count()));
    QCOMPARE(rig.station.connectionCount(), 1);
    QCOMPARE(rig.announced, (QList<bool>{false, true, false}));
}

// Covers both ways of ending an attempt early. In each the abandoned caller gets false at once and
// no reconnect or failure is logged for it.
void TestSocketConnection::disconnectAndNewAddressAbortPendingAttempt() {
    StationLog log;
    StationRig rig;
    auto pending = start(rig.link->connect(QStringLiteral("127.0.0.1"), rig.station.port()));
    QVERIFY(rig.link->isConnecting());
    rig.link->disconnect();
    // Nothing has run the event loop since the attempt began, so disconnect itself has to complete
    // the pending coroutine.
    QVERIFY(pending->done);
    QCOMPARE(pending->value, std::optional<bool>(false));
    QVERIFY(!rig.link->isConnecting());
    QTest::qWait(int((10 * kSecond).count()));
    QVERIFY(!rig.link->isConnected());
    QCOMPARE(log.count(QStringLiteral("Attempting reconnect")), 0);

    // A new address takes over from an attempt still running for the old one.
    auto old = start(rig.link->connect(QStringLiteral("127.0.0.1"), rig.station.port()));
    auto fresh = start(rig.link->setAndConnect(QStringLiteral("127.0.0.1")));
    // The old attempt has to be finished before the new one can start; otherwise the new one would
    // be turned down as in secondConnectIsRefused.
    QVERIFY(old->done);
    QCOMPARE(old->value, std::optional<bool>(false));
    QVERIFY(waitUntil([&] { return fresh->done; }));
    QCOMPARE(fresh->value, std::optional<bool>(true));
    QVERIFY(rig.link->isConnected());
    // An attempt that was replaced is no failure. Logging it as one could also start the reconnect
    // pause alongside the new connection.
    QCOMPARE(log.count(QStringLiteral("Failed to connect")), 0);
}

// Shows how the byte stream is cut into messages: lines end in LF with or without CR, blank ones
// are skipped, unreadable ones are logged and passed over, and an unfinished one is kept until the
// rest arrives.
void TestSocketConnection::incomingLinesArePublishedInOrder() {
    StationLog log;
    StationRig rig;
    QVERIFY(rig.connectAndSettle());
    // Drops the ack of the identification, so that the indexes below count from the first line
    // sent here.
    rig.published.clear();
    rig.station.sendRaw("not json\r\n[1,2]\r\n\r\n{\"type\":\"ORDERS_RESPONSE \",\"payload\":{\"n\":1}}\r\n"
                        "{\"payload\":{\"n\":2}}\n{\"type\":\"menu_resp");
    // Of the lines sent so far two are unreadable, one is blank and two are objects. The sixth
    // ends in the middle of menu_response and must not be published yet.
    QVERIFY(waitUntil([&] { return rig.published.size() == 2; }));
    rig.station.sendRaw("onse\",\"payload\":{\"storeDetail\":{\"id\":\"42\"},\"menus\":[]}}\n"
                        "{\"type\":\"mystery\",\"payload\":\"text\"}\n"
                        "{\"type\":\"menu_response\",\"payload\":[]}\n");
    // The second write completes the split message and adds two more, which makes five.
    QVERIFY(waitUntil([&] { return rig.published.size() == 5; }));
    // Messages are passed on as received: the capitals and the trailing blank in the type are
    // still there.
    QCOMPARE(rig.published.at(0).value(QLatin1String("type")).toString(), QStringLiteral("ORDERS_RESPONSE "));
    QVERIFY(!rig.published.at(1).contains(QLatin1String("type")));
    QCOMPARE(rig.published.at(2).value(QLatin1String("type")).toString(), QStringLiteral("menu_response"));
    QCOMPARE(rig.published.at(3).value(QLatin1String("type")).toString(), QStringLiteral("mystery"));
    // Two messages are of type menu_response, but the payload of the second is an array, so it is
    // published without being reported as a menu.
    QCOMPARE(rig.menus.size(), 1);
    QCOMPARE(rig.menus.first()
                 .value(QLatin1String("storeDetail"))
                 .toObject()
                 .value(QLatin1String("id"))
                 .toString(),
             QStringLiteral("42"));
    // The array [1,2] is valid JSON but not an object and counts as unreadable along with the
    // plain text. The blank line adds nothing to the count.
    QCOMPARE(log.count(QStringLiteral("[SocketClient] Failed to parse message line: ")), 2);
    QCOMPARE(log.count(QStringLiteral("[SocketClient] Parsed message type: null")), 1);
    QVERIFY(rig.link->isConnected());
}

// A line that never ends would make the buffer grow without bound, so the client gives up the
// connection once maxLineBytes is passed.
void TestSocketConnection::oversizedLineEndsTheLink() {
    StationLog log;
    StationRig rig([](SocketClientConfig &c) { c.maxLineBytes = 4096; });
    QVERIFY(rig.connectAndSettle());
    // The 5000 bytes carry no line end and exceed the limit of 4096. The complete ack in front of
    // them arrives with the same write and still has to be delivered.
    rig.station.sendRaw("{\"type\":\"ack\"}\n" + QByteArray(5000, 'x'));
    QVERIFY(waitUntil([&] { return !rig.link->isConnected(); }));
    QCOMPARE(rig.published.size(), 2); // the identification's ack and the one before the flood
    QCOMPARE(rig.announced.last(), false);
    QCOMPARE(log.count(QStringLiteral("exceeds 4096 bytes")), 1);
    // Like any loss of the link, it is retried.
    QVERIFY(waitUntil([&] { return rig.station.connectionCount() == 2 && rig.link->isConnected(); }, 5000));
}

// Beats go out at the configured interval while the link is up and stop with it.
void TestSocketConnection::heartbeatWhileConnected() {
    StationRig rig([](SocketClientConfig &c) { c.heartbeatInterval = 80ms; });
    QVERIFY(rig.connectAndSettle());
    QVERIFY(waitUntil([&] { return rig.station.receivedOfType(QStringLiteral("heartbeat")).size() >= 2; }));
    const auto beats = rig.station.receivedOfType(QStringLiteral("heartbeat"));
    QCOMPARE(beats.first().message.value(QLatin1String("payload")).toObject(),
             (QJsonObject{{"deviceId", "42_1714540000123"}, {"deviceType", "STATION"}}));
    rig.link->disconnect();
    const auto count = rig.station.receivedOfType(QStringLiteral("heartbeat")).size();
    // More than three intervals of 80 ms, enough for a timer that was not stopped to send again.
    QTest::qWait(300);
    QCOMPARE(rig.station.receivedOfType(QStringLiteral("heartbeat")).size(), count);
}

// The n-th beat is due n intervals after the link came up and never before: a coarse timer
// rounds its wake-ups to a grid and drifts ahead of an interval like this one.
void TestSocketConnection::heartbeatNeverComesEarly() {
    constexpr auto kInterval = 230ms;
    constexpr int kBeats = 10;
    StationRig rig([&](SocketClientConfig &c) { c.heartbeatInterval = kInterval; });
    qint64 upAt = -1;
    // Connected before the link comes up, or the moment would be missed. It reads the station's
    // clock, the same one that stamps the received beats, so the two times can be compared
    // directly.
    QObject::connect(rig.link.get(), &SocketClientService::connectionChanged, [&](bool connected) {
        if (connected)
            upAt = rig.station.elapsedMs();
    });
    QVERIFY(rig.connectAndSettle());
    QVERIFY(upAt >= 0);
    QVERIFY(
        waitUntil([&] { return rig.station.receivedOfType(QStringLiteral("heartbeat")).size() >= kBeats; },
                  int((kBeats + 3) * kInterval.count())));
    const auto beats = rig.station.receivedOfType(QStringLiteral("heartbeat"));
    for (qsizetype n = 0; n < kBeats; ++n) {
        // Index 0 is the first beat, due one interval after the link came up, and index 9 is due
        // 2300 ms after it. Only the lower bound is checked: transport and a busy machine can make
        // a beat late but not early.
        const qint64 due = upAt + (n + 1) * kInterval.count();
        QVERIFY2(
            beats.at(n).atMs >= due,
            qPrintable(
                QStringLiteral("beat %1 at %2 ms, due at %3 ms").arg(n + 1).arg(beats.at(n).atMs).arg(due)));
    }
}

// Runs without a GUI, since only the event loop is needed. The generated .moc follows because the
// test class with Q_OBJECT has no header of its own.
QTEST_GUILESS_MAIN(TestSocketConnection)
#include "tst_socketconnection.moc"
