/*
 * Runs the station link on the Qt event loop, with coroutines for the steps that wait. connect
 * opens a socket, then starts the heartbeat and sends device_info followed by request_menu; a lost
 * link goes through _onDisconnected to the reconnect timer, which calls connect again with m_host.
 * Incoming bytes pass through the codec, acknowledgements go to m_registry, and messageReceived
 * then publishes each message, which is also how _waitForMessage finds an order's reply. Two
 * counters guard code that resumes late: m_attemptId tells whether a connect attempt is still the
 * current one, m_linkGeneration whether decoded messages still belong to the present link.
 */
#include "service/socket/SocketClientService.h"

#include "models/Setting.h"
#include "service/socket/SocketError.h"
#include "service/socket/SocketJsonText.h"
#include "service/socket/SocketMessageType.h"
#include "service/socket/SocketOrderFill.h"
#include "service/socket/SocketOrderNormalizer.h"
#include "utils/Preferences.h"
#include "utils/Task.h"
#include "utils/json/JsonReader.h"

#include <QJsonDocument>
#include <QTcpSocket>

Q_LOGGING_CATEGORY(lcStation, "vornex.station")

namespace {
const QString kDefaultDeviceName = QStringLiteral("Castorel");
// A stored name equal to this one counts as no name: _ensureDeviceId overwrites it with the
// default.
const QString kRetiredDeviceName = QStringLiteral("Vornex");
const QString kNotConnected = QStringLiteral("Socket is not connected");
const QString kDisconnected = QStringLiteral("Socket disconnected");
// Qt reads at most this much ahead of us, so a flooding station cannot grow memory unseen.
constexpr qint64 kReadBufferBytes = 64 * 1024;

QString key(const char *name) {
    return QString::fromLatin1(name);
}

void log(const QString &line) {
    qCDebug(lcStation).noquote() << QStringLiteral("[SocketClient] ") + line;
}

// The debug branch of _logIncomingPayload is its sole caller, so release builds would warn about
// an unused function without the attribute. An absent key reads as undefined and an explicit null
// as null; both count here.
[[maybe_unused]] bool missing(const QJsonValue &value) {
    return value.isUndefined() || value.isNull();
}
} // namespace

// The config is moved into m_config, so the later initialisers must read m_config, not the
// parameter. That works because m_config is declared ahead of the codec, the builder and the port
// in the class.
SocketClientService::SocketClientService(Preferences &preferences, SocketClientConfig config, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_config(std::move(config))
    , m_codec(m_config.maxLineBytes)
    , m_builder(m_config.nowMicros)
    , m_identification(m_config.platform)
    , m_port(m_config.defaultPort) {
    // One shot per delay: an attempt that fails arms the timer again through _scheduleReconnect,
    // so attempts do not pile up while one is still running.
    m_reconnectTimer.setSingleShot(true);
    m_reconnectTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_reconnectTimer, &QTimer::timeout, this, [this] {
        if (isConnected() || m_host.isEmpty())
            return;
        log(QStringLiteral("Attempting reconnect..."));
        detach(connect(m_host, m_port), "station reconnect");
    });
    // A coarse timer would wake ahead of its grid point and let the beats drift early.
    m_heartbeatTimer.setTimerType(Qt::PreciseTimer);
    // Heartbeats go out without waiting for an acknowledgement. A beat whose write fails ends the
    // link inside _send, which also stops this timer.
    QObject::connect(&m_heartbeatTimer, &QTimer::timeout, this, [this] {
        if (!isConnected())
            return;
        OrderedJson payload = OrderedJson::object();
        payload.insert(key("deviceId"), m_deviceId);
        payload.insert(key("deviceType"), key(SocketIdentificationPayloadBuilder::kDeviceType));
        _send(_buildMessage(key("heartbeat"), std::move(payload), SocketMessageType::heartbeat));
    });
}

// The flag is set first because it keeps _cleanup from emitting connectionChanged and
// _scheduleReconnect from starting the timer on an object that is going away.
SocketClientService::~SocketClientService() {
    // Waiting commands and a pending attempt end now, while every member is still alive.
    m_shuttingDown = true;
    _abortPendingAttempt();
    _cleanup();
}

// ---- device identity ----

void SocketClientService::_ensureDeviceId() {
    const QString storedId = m_preferences.getString(key("socketDeviceId")).value_or(QString());
    const QString storedName = m_preferences.getString(key("socketDeviceDisplayId")).value_or(QString());
    if (!storedId.isEmpty()) {
        // An existing id is kept for good; just the name may be corrected. An empty or retired
        // stored name becomes the default and is written back, while a stored default or custom
        // name causes no write.
        m_deviceId = storedId;
        m_deviceName =
            (!storedName.isEmpty() && storedName != kRetiredDeviceName) ? storedName : kDefaultDeviceName;
        if (m_deviceName == kDefaultDeviceName && storedName != kDefaultDeviceName)
            m_preferences.setString(key("socketDeviceDisplayId"), kDefaultDeviceName);
        return;
    }
    const QString storeId = m_preferences.getString(key("storeId")).value_or(QString());
    // The id is the store id, or "station" without one, plus the clock in milliseconds: store "S1"
    // at 1700000000000 gives "S1_1700000000000". It is stored below, so a store id set later does
    // not change it.
    m_deviceId = (storeId.isEmpty() ? key("station") : storeId) + u'_' + QString::number(_nowMillis());
    m_deviceName = kDefaultDeviceName;
    m_preferences.setString(key("socketDeviceId"), m_deviceId);
    m_preferences.setString(key("socketDeviceDisplayId"), kDefaultDeviceName);
}

QString SocketClientService::_resolveDeviceName() const {
    return m_deviceName.isEmpty() ? kDefaultDeviceName : m_deviceName;
}

QString SocketClientService::_storeId() const {
    return m_preferences.getString(key("storeId")).value_or(QString());
}

// Local mode is the answer when no setting is stored too, so this never throws into the building
// of the identification payload.
bool SocketClientService::_readPersistedIsLocalMode() const {
    const QString text = m_preferences.getString(key("setting")).value_or(QString());
    if (text.isEmpty())
        return true;
    try {
        return Setting::fromJson(JsonReader::parse(text.toUtf8())).isLocalMode;
    } catch (...) {
        // An unreadable record counts as local mode, which is what a kiosk on this link runs in.
        return true;
    }
}

// ---- connection ----

QCoro::Task<> SocketClientService::init() {
    m_host = m_preferences.getString(key("posSocketIp")).value_or(QString());
    const qint64 storedPort = m_preferences.getInt(key("posSocketPort")).value_or(m_config.defaultPort);
    // The range check comes before the narrowing to int. A stored 0, -1 or 70000 falls back to the
    // configured default port, while 65535 is still accepted.
    m_port = (storedPort > 0 && storedPort <= 65535) ? static_cast<int>(storedPort) : m_config.defaultPort;
    _ensureDeviceId();
    // A live link or a running attempt is left alone, so calling init again does not tear it down.
    if ((isConnected() || m_isConnecting) && !m_host.isEmpty())
        co_return;
    if (!m_host.isEmpty())
        co_await connect(m_host, m_port);
    else
        _notifyConnectionChanged();
}

// The address is stored before the attempt and stays stored if that fails; the reconnect timer
// then keeps trying it through m_host. The port is reset to the default as well, so a different
// port from an earlier address does not carry over.
QCoro::Task<bool> SocketClientService::setAndConnect(QString ip) {
    ip = ip.trimmed();
    _ensureDeviceId();
    // A new address replaces whatever attempt is still running for the old one.
    _abortPendingAttempt();
    m_preferences.setString(key("posSocketIp"), ip);
    m_preferences.setInt(key("posSocketPort"), m_config.defaultPort);
    m_host = ip;
    m_port = m_config.defaultPort;
    // A separate copy is moved into the coroutine, so m_host keeps the address for later
    // reconnects.
    QString host = m_host;
    const bool connected = co_await connect(std::move(host), m_config.defaultPort);
    co_return connected;
}

// Makes one attempt and replaces any link that is already up. The method suspends while the socket
// connects, so everything after the wait must first check that the attempt is still the current
// one.
QCoro::Task<bool> SocketClientService::connect(QString host, int port) {
    if (m_isConnecting)
        co_return false;
    // Set before the first suspension, so a second call made meanwhile returns false instead of
    // opening another socket.
    m_isConnecting = true;
    const quint64 attempt = ++m_attemptId;
    _ensureDeviceId();
    // Drops the previous link, its waiting commands and any scheduled reconnect. Listeners get
    // connectionChanged(false) here even when there was no link before.
    _cleanup();
    log(QStringLiteral("Connecting to %1:%2...").arg(host).arg(port));

    auto socket = new QTcpSocket(this);
    socket->setReadBufferSize(kReadBufferBytes);
    auto completer = SocketCompleter::create();
    completer->armTimeout(m_config.connectTimeout, QStringLiteral("Connection timed out"));
    // The completer is the context object of both connections, so they end with it, and the
    // lambdas hold a raw pointer because a shared one would make the completer keep itself alive.
    QObject::connect(socket, &QTcpSocket::connected, completer.get(),
                     [c = completer.get()] { c->complete({}); });
    QObject::connect(socket, &QTcpSocket::errorOccurred, completer.get(), [c = completer.get(), socket] {
        c->fail(std::make_exception_ptr(SocketError(socket->errorString())));
    });
    // Shared with _abortPendingAttempt, which ends the wait below by failing this completer.
    m_pendingConnect = completer;
    socket->connectToHost(host, static_cast<quint16>(port));

    QString error;
    try {
        // A timeout, a socket error and an abort all arrive as exceptions. They are reduced to
        // text here, so a failed attempt ends in a false result rather than a throw.
        co_await SocketCompleter::wait(completer);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    // From here on the socket's signals must not reach the completer: its wait is over, and the
    // abort calls below could raise further ones.
    QObject::disconnect(socket, nullptr, completer.get(), nullptr);

    // For example, attempt 3 is waiting when _abortPendingAttempt raises the counter to 4; on
    // resuming it finds 3 != 4 and disposes of its own socket only.
    if (attempt != m_attemptId) {
        // Stopped by disconnect or a new address: the newer state is not ours to touch.
        socket->abort();
        socket->deleteLater();
        co_return false;
    }
    m_pendingConnect.reset();

    if (!error.isEmpty()) {
        log(QStringLiteral("Failed to connect: ") + error);
        socket->abort();
        socket->deleteLater();
        // The flags are settled before the signal, so a listener that asks isConnecting or
        // isConnected sees the final state of this attempt.
        m_isConnecting = false;
        m_isConnected = false;
        _notifyConnectionChanged();
        _scheduleReconnect();
        co_return false;
    }

    m_socket = socket;
    m_isConnected = true;
    // Must be set before the bootstrap starts, because the identification payload includes the
    // connection time.
    m_connectedAt = _nowMillis();
    m_menuRequested = false;
    m_isConnecting = false;
    _notifyConnectionChanged();
    log(QStringLiteral("Connected to POS at %1:%2").arg(host).arg(port));
    _attachSocket(socket);
    _startHeartbeat();
    // Detached, so connect reports success without waiting for the station to acknowledge
    // device_info.
    detach(_bootstrapAfterConnect(), "station bootstrap");
    // Bytes that came with the connection itself are not lost.
    if (socket->bytesAvailable() > 0)
        _onReadyRead();
    co_return true;
}

// Besides closing the link this stops the reconnect timer, so the kiosk stays offline until
// something calls connect again.
void SocketClientService::disconnect() {
    _abortPendingAttempt();
    _cleanup();
}

void SocketClientService::_abortPendingAttempt() {
    if (!m_isConnecting)
        return;
    // The counter and the flag change before the completer is failed, since the attempt resumes
    // inside that call and must already see that it is outdated.
    ++m_attemptId;
    m_isConnecting = false;
    // The attempt resumes right here, sees it was stopped and closes its own socket.
    if (auto completer = std::exchange(m_pendingConnect, nullptr))
        completer->fail(std::make_exception_ptr(SocketError(QStringLiteral("Connect aborted"))));
}

// Full teardown, used before a new connect, on disconnect and in the destructor. It can run while
// a received message is being handled, because a listener may call disconnect or setAndConnect.
void SocketClientService::_cleanup() {
    m_heartbeatTimer.stop();
    m_reconnectTimer.stop();
    // A decode loop that started under generation 4 finds 5 here and stops before its next
    // message.
    ++m_linkGeneration;
    m_registry.failAll(kDisconnected);
    // Bytes of a line cut off with the old link must not be joined to the first bytes of the next
    // one.
    m_codec.clear();
    m_connectedAt.reset();
    m_menuRequested = false;
    if (QTcpSocket *socket = m_socket.data()) {
        // Stop listening first, so its own end or error is not taken for a loss of the link.
        QObject::disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        // Deleted later rather than at once, because this may be running inside one of the
        // socket's own signals.
        socket->deleteLater();
    }
    m_socket.clear();
    m_isConnected = false;
    if (!m_shuttingDown)
        _notifyConnectionChanged();
}

// Called once the socket is connected; until then its signals serve the completer in connect. An
// error and the disconnected signal share one handler, and whichever comes first removes all three
// connections through _onDisconnected.
void SocketClientService::_attachSocket(QTcpSocket *socket) {
    QObject::connect(socket, &QTcpSocket::readyRead, this, &SocketClientService::_onReadyRead);
    QObject::connect(socket, &QTcpSocket::errorOccurred, this, &SocketClientService::_onSocketError);
    QObject::connect(socket, &QTcpSocket::disconnected, this, &SocketClientService::_onSocketError);
}

void SocketClientService::_onSocketError() {
    QTcpSocket *socket = m_socket.data();
    // sender() limits this to signals of the current socket. A direct call has no sender and would
    // return here, so the method has to stay a slot.
    if (!socket || sender() != socket)
        return;
    // What the station sent before closing still counts.
    _onReadyRead();
    // Reading the last bytes runs listeners, and one of them may have closed or replaced the link
    // already.
    if (m_socket.data() != socket || !m_isConnected)
        return;
    // The two branches differ in the log text alone; either way the link counts as lost.
    if (socket->error() == QAbstractSocket::RemoteHostClosedError ||
        socket->state() != QAbstractSocket::ConnectedState)
        log(QStringLiteral("Connection closed by POS"));
    else
        log(QStringLiteral("Connection error: ") + socket->errorString());
    _onDisconnected();
}

// Handles an unexpected loss and is lighter than _cleanup: the socket object, the codec's state
// and the waiting commands are left for the _cleanup that the next connect runs. Removing the
// connections first keeps one loss from being handled twice.
void SocketClientService::_onDisconnected() {
    if (QTcpSocket *socket = m_socket.data())
        QObject::disconnect(socket, nullptr, this, nullptr);
    m_isConnected = false;
    _notifyConnectionChanged();
    m_heartbeatTimer.stop();
    _scheduleReconnect();
}

// The delay is fixed and does not grow. With the defaults, a station that never answers is tried
// about every 13 seconds: 5 for the connect timeout and 8 for this delay.
void SocketClientService::_scheduleReconnect() {
    m_reconnectTimer.stop();
    if (m_host.isEmpty() || m_shuttingDown)
        return;
    m_reconnectTimer.start(m_config.reconnectDelay);
}

// The first beat comes one full interval after connecting, 30 seconds by default; device_info is
// what the station hears at once.
void SocketClientService::_startHeartbeat() {
    m_heartbeatTimer.stop();
    m_heartbeatTimer.start(m_config.heartbeatInterval);
}

void SocketClientService::_notifyConnectionChanged() {
    emit connectionChanged(m_isConnected);
}

// ---- bootstrap ----

QCoro::Task<> SocketClientService::_bootstrapAfterConnect() {
    // Nobody awaits this detached coroutine, so the service may be destroyed while it is
    // suspended. Members may be touched after the co_await only when this guarded pointer is still
    // set.
    QPointer self(this);
    try {
        co_await _sendIdentification();
    } catch (const std::exception &e) {
        if (self)
            log(QStringLiteral("device_info failed: ") + QString::fromUtf8(e.what()));
    }
    if (!self || m_shuttingDown)
        co_return;
    // Reached even when the identification failed or was refused, so the menu does not depend on
    // it.
    try {
        requestMenuSnapshot();
    } catch (const std::exception &e) {
        log(QStringLiteral("request_menu failed: ") + QString::fromUtf8(e.what()));
    }
}

// A missing acknowledgement is tolerated after identificationAckTimeout, but a refusal leaves here
// as a SocketError, which the bootstrap logs.
QCoro::Task<> SocketClientService::_sendIdentification() {
    OrderedJson message =
        _buildMessage(key("device_info"), _buildIdentificationPayload(), SocketMessageType::deviceInfo);
    try {
        const QJsonObject ack =
            co_await _sendAndWaitAck(std::move(message), m_config.identificationAckTimeout);
        _throwIfAckFailed(ack, key("device_info"));
    } catch (const SocketTimeoutError &) {
        log(QStringLiteral("device_info ACK timeout; continuing"));
    }
}

OrderedJson SocketClientService::_buildIdentificationPayload() const {
    return m_identification.build(m_connectedAt, m_deviceId, _resolveDeviceName(),
                                  _readPersistedIsLocalMode(), m_host, m_port, _storeId());
}

void SocketClientService::requestMenuSnapshot() {
    if (!isConnected()) {
        log(QStringLiteral("Skip request_menu - not connected"));
        return;
    }
    if (m_menuRequested)
        return;
    const QString storeId = _storeId();
    // Returns without setting m_menuRequested, so a later call on the same connection can still
    // send the request once a store id is stored.
    if (storeId.isEmpty()) {
        log(QStringLiteral("Skip request_menu - missing storeId"));
        return;
    }
    OrderedJson payload = OrderedJson::object();
    payload.insert(key("storeId"), storeId);
    if (!m_deviceId.isEmpty())
        payload.insert(key("deviceId"), m_deviceId);
    payload.insert(key("deviceType"), key(SocketIdentificationPayloadBuilder::kDeviceType));
    _send(_buildMessage(key("request_menu"), std::move(payload), SocketMessageType::requestMenu));
    m_menuRequested = true;
}

// ---- sending ----

OrderedJson SocketClientService::_buildMessage(const QString &prefix, OrderedJson payload,
                                               SocketMessageType type) const {
    return m_builder.build(prefix, std::move(payload), type);
}

// Reports no failure to the caller: without a link the message is logged and dropped. Commands
// that need an answer check the link first and rely on the acknowledgement.
void SocketClientService::_send(const OrderedJson &message) {
    if (!isConnected()) {
        log(QStringLiteral("Cannot send - not connected"));
        return;
    }
    const QByteArray frame = SocketFrameCodec::encode(message.toJson());
    // A non-negative result means that Qt took the bytes into its buffer, not that the station has
    // received them.
    const qint64 written = m_socket->write(frame);
    log(QStringLiteral("Sent: ") + message[key("type")].toString());
    if (written < 0) {
        log(QStringLiteral("Send failed: ") + m_socket->errorString());
        _onDisconnected();
    }
}

QCoro::Task<QJsonObject> SocketClientService::_sendAndWaitAck(OrderedJson message,
                                                              std::chrono::milliseconds limit) {
    if (!isConnected())
        throw SocketStateError(kNotConnected);
    // Registered before writing, so an acknowledgement that comes at once is never missed.
    auto ack = m_registry.waitForAck(message[key("messageId")].toString(), limit);
    _send(message);
    // Since _send returns nothing, a write that did not get through shows up here, as the
    // registry's timeout or the error of failAll.
    QJsonObject answer = co_await std::move(ack);
    co_return answer;
}

void SocketClientService::_throwIfAckFailed(const QJsonObject &ack, const QString &label) {
    if (const auto reason = SocketAckRegistry::refusalReason(ack))
        throw SocketError(QStringLiteral("[SocketClient] ") + label + QStringLiteral(" failed: ") + *reason);
}

// Sends the command once for each entry in attemptTimeouts, moving on only after a timeout. A
// refusal or a missing connection throws something other than SocketTimeoutError and ends the loop
// at once.
QCoro::Task<QJsonObject> SocketClientService::_sendCommandAndWaitAckWithRetry(OrderedJson message,
                                                                              QString label) {
    const QString id = message[key("messageId")].toString();
    const auto &limits = m_config.retryPolicy.attemptTimeouts;
    const auto attempts = limits.size();
    // Replaced on each pass; this value is reported only if the policy has no attempts, when the
    // loop does not run at all.
    std::chrono::milliseconds lastLimit = m_config.retryPolicy.totalTimeout();
    for (qsizetype n = 1; n <= attempts; ++n) {
        const QString of = QStringLiteral(" attempt=%1/%2").arg(n).arg(attempts);
        if (n > 1)
            log(QStringLiteral("Retrying ") + label + QStringLiteral(" messageId=") + id + of);
        // n counts from 1 for the log while the list counts from 0: with three limits,
        // "attempt=3/3" uses limits.at(2).
        lastLimit = limits.at(n - 1);
        try {
            // The same message every time: same id, same timestamp, so a late ack still matches.
            const QJsonObject ack = co_await _sendAndWaitAck(message, lastLimit);
            _throwIfAckFailed(ack, label);
            co_return ack;
        } catch (const SocketTimeoutError &) {
            if (n < attempts)
                log(label + QStringLiteral(" ACK timeout messageId=") + id + of);
        }
    }
    throw SocketTimeoutError(
        QStringLiteral("[SocketClient] ") + label +
            QStringLiteral(" failed: POS did not confirm after %1 attempts").arg(attempts),
        lastLimit);
}

// The returned completer is already listening, and dropping the last reference to it ends the
// listening, so the caller must hold it until the reply is awaited.
std::shared_ptr<SocketCompleter> SocketClientService::_waitForMessage(const QString &messageId,
                                                                      std::chrono::milliseconds limit) {
    auto completer = SocketCompleter::create();
    completer->armTimeout(limit, QStringLiteral("Timed out waiting for order_response, order_created"));
    QObject::connect(
        this, &SocketClientService::messageReceived, completer.get(),
        [c = completer.get(), messageId](const QJsonObject &message) {
            // messageId is used only when replyTo is absent. For id "A", a message with replyTo
            // "A" and messageId "B" matches, as does one with just messageId "A"; replyTo "B" with
            // messageId "A" does not.
            const QJsonValue replyTo = message.value(key("replyTo"));
            const QString to =
                SocketJsonText::of(replyTo.isUndefined() ? message.value(key("messageId")) : replyTo);
            if (to != messageId)
                return;
            const auto type =
                SocketMessageTypes::fromWireName(SocketJsonText::of(message.value(key("type"))));
            // The plain acknowledgement carries the same id and is published through the same
            // signal, so the type has to be checked as well.
            if (type == SocketMessageType::orderResponse || type == SocketMessageType::orderCreated)
                c->complete(message);
        });
    return completer;
}

// ---- order commands ----

QCoro::Task<SocketCreateOrderResult>
SocketClientService::sendCreateOrderAsPaid(SocketCreateOrderRequest request) {
    // The payload states PAID and SUCCEEDED regardless of the request, so this is for orders whose
    // payment has already gone through. Empty table fields are left out of the payload instead of
    // being sent as empty strings.
    if (!isConnected())
        throw SocketStateError(kNotConnected);
    OrderedJson payload = OrderedJson::object();
    payload.insert(key("orderUuid"), request.orderUuid);
    if (!request.storeTableId.isEmpty())
        payload.insert(key("storeTableId"), request.storeTableId);
    if (!request.tableCode.isEmpty())
        payload.insert(key("tableCode"), request.tableCode);
    payload.insert(key("type"), request.type);
    payload.insert(key("note"), request.note);
    payload.insert(key("items"), std::move(request.items));
    payload.insert(key("paymentStatus"), key("PAID"));
    OrderedJson transaction = OrderedJson::object();
    transaction.insert(key("transactionId"), request.transactionId);
    transaction.insert(key("status"), key("SUCCEEDED"));
    transaction.insert(key("method"), request.payType);
    payload.insert(key("transaction"), std::move(transaction));
    // Named arguments, awaited into a local: g++ 12 can destroy temporaries of
    // `co_return co_await f(...)` twice.
    OrderedJson message =
        _buildMessage(key("order_created"), std::move(payload), SocketMessageType::orderCreated);
    std::optional<Order> sent = std::move(request.sentOrder);
    SocketCreateOrderResult result =
        co_await _sendOrderCreatedAndWait(std::move(message), std::move(sent), request.method);
    co_return result;
}

QCoro::Task<SocketCreateOrderResult>
SocketClientService::_sendOrderCreatedAndWait(OrderedJson message, std::optional<Order> sent,
                                              std::optional<PaymentMethod> method) {
    // The id and the payload are copied now because the message is moved into the command below.
    // The payload is needed again to normalise the reply.
    const QString id = message[key("messageId")].toString();
    const QJsonObject request = message[key("payload")].toJsonObject();
    // Listening starts before the first sending: the reply may come ahead of the ack.
    const auto reply = _waitForMessage(id, m_config.retryPolicy.totalTimeout() + m_config.replyGrace);
    // Returns once the station has acknowledged the command; the order itself comes in the
    // separate reply awaited next. If this throws, the reply completer is released with it.
    co_await _sendCommandAndWaitAckWithRetry(std::move(message), key("order_created"));
    const QJsonObject replyMessage = co_await SocketCompleter::wait(reply);

    const QJsonValue payload = replyMessage.value(key("payload"));
    if (!payload.isObject())
        throw SocketError(QStringLiteral("[SocketClient] order_created failed: invalid response"));
    auto orderJson = SocketOrderNormalizer::orderFromReply(payload.toObject(), request, _storeId());
    if (!orderJson)
        throw SocketError(QStringLiteral("[SocketClient] order_created failed: missing order"));
    // Without the kiosk's own order there is nothing to fall back on, so an unreadable reply
    // throws to the caller.
    if (!sent)
        co_return SocketCreateOrderResult{Order::fromApiJson(JsonReader(*orderJson))};
    // From here the station has the order: a copy it sent short of what the reader needs is
    // completed from the kiosk's order, and one that still cannot be read gives way to it.
    const QStringList filled = SocketOrderFill::fill(*orderJson, *sent, method);
    const QString uuid = request.value(key("orderUuid")).toString();
    if (!filled.isEmpty())
        log(QStringLiteral("POS accepted order %1; filled from the kiosk's order: %2")
                .arg(uuid, filled.join(u", ")));
    try {
        co_return SocketCreateOrderResult{Order::fromApiJson(JsonReader(*orderJson)), filled};
    } catch (const std::exception &e) {
        log(QStringLiteral("POS accepted order %1 but its copy cannot be read (%2); using the kiosk's order")
                .arg(uuid, QString::fromUtf8(e.what())));
    }
    // Throwing here would report a failure for an order the station has accepted. The caller gets
    // the kiosk's order instead, along with the list of what had been filled.
    co_return SocketCreateOrderResult{std::move(*sent), filled};
}

// The order is taken by reference but read only before the co_await; a read placed after it would
// need a copy, as the caller's object may be gone by then. The acknowledgement completes an
// update, with no separate reply awaited.
QCoro::Task<> SocketClientService::sendUpdateOrder(OrderedJson itemsModificationEvent, OrderedJson items,
                                                   QString note, const Order &order, QString storeTableId) {
    if (order.paymentStatus != PaymentStatus::UNPAID)
        throw SocketStateError(QStringLiteral("Only unpaid station orders can be updated over socket."));
    if (!isConnected())
        throw SocketStateError(kNotConnected);
    OrderedJson payload = OrderedJson::object();
    payload.insert(key("orderUuid"), order.uuid);
    if (!storeTableId.isEmpty())
        payload.insert(key("storeTableId"), storeTableId);
    payload.insert(key("note"), note);
    payload.insert(key("itemsModificationEvent"), std::move(itemsModificationEvent));
    payload.insert(key("items"), std::move(items));
    co_await _sendCommandAndWaitAckWithRetry(
        _buildMessage(key("update_order"), std::move(payload), SocketMessageType::updateOrder),
        key("update_order"));
}

// ---- receiving ----

void SocketClientService::_onReadyRead() {
    QTcpSocket *socket = m_socket.data();
    if (!socket)
        return;
    // All conditions are checked again for each chunk, because handling one may run a listener
    // that closes or replaces the socket.
    while (m_socket.data() == socket && m_isConnected && socket->bytesAvailable() > 0)
        _appendAndHandleIncoming(socket->read(kReadBufferBytes));
}

void SocketClientService::_appendAndHandleIncoming(const QByteArray &bytes) {
    const quint64 generation = m_linkGeneration;
    // One chunk may hold several messages or just part of one. A line that cannot be parsed is
    // logged, and the good messages of the same chunk are still handled.
    const SocketDecodeResult decoded = m_codec.appendAndDecode(bytes);
    for (const QString &error : decoded.errors)
        log(QStringLiteral("Failed to parse message line: ") + error);
    for (const QJsonObject &message : decoded.messages) {
        // A listener may have torn the link down; the rest of the chunk belonged to it.
        if (generation != m_linkGeneration)
            return;
        const QJsonValue typeValue = message.value(key("type"));
        const auto type = SocketMessageTypes::fromWireName(SocketJsonText::of(typeValue));
        log(QStringLiteral("Parsed message type: ") +
            (typeValue.isUndefined() || typeValue.isNull() ? key("null") : SocketJsonText::of(typeValue)));
        _logIncomingPayload(message);
        // The result is ignored: an acknowledgement that no command waits for is published like
        // any other message.
        if (type == SocketMessageType::ack)
            m_registry.complete(message);
        emit messageReceived(message);
        const QJsonValue payload = message.value(key("payload"));
        // The generation is compared again because a messageReceived listener may have just ended
        // the link. A menu_response whose payload is not an object raises no menu signal.
        if (type == SocketMessageType::menuResponse && payload.isObject() && generation == m_linkGeneration)
            emit menuSnapshotReceived(payload.toObject());
    }
    // Checked after the loop, so complete messages decoded from the same chunk are delivered
    // before the link is dropped. The reconnect timer then opens a fresh one.
    if (decoded.overflowed && generation == m_linkGeneration && m_isConnected) {
        log(QStringLiteral("Incoming line exceeds %1 bytes; dropping it and the link")
                .arg(m_config.maxLineBytes));
        _onDisconnected();
    }
}

void SocketClientService::_logIncomingPayload(const QJsonObject &message) const {
#ifndef NDEBUG
    // Payloads carry names and orders: written in development builds only.
    const QJsonValue type = message.value(key("type"));
    const QString label = missing(type) ? key("unknown") : SocketJsonText::of(type);
    const QJsonValue payload = message.value(key("payload"));
    if (missing(payload)) {
        log(QStringLiteral("Incoming ") + label + QStringLiteral(" payload: null"));
    } else if (payload.isObject() || payload.isArray()) {
        // QJsonDocument holds only an object or an array, so plain values take the last branch.
        const QJsonDocument doc =
            payload.isObject() ? QJsonDocument(payload.toObject()) : QJsonDocument(payload.toArray());
        // QJsonDocument indents by four; the log uses two.
        QStringList lines = QString::fromUtf8(doc.toJson(QJsonDocument::Indented)).trimmed().split(u'\n');
        // Splitting is harmless to the content, since a line break inside a JSON string is written
        // as an escape. Halving the leading spaces turns an indent of 8 into 4 and leaves spaces
        // within the text alone.
        for (QString &line : lines) {
            qsizetype indent = 0;
            while (indent < line.size() && line.at(indent) == u' ')
                ++indent;
            line.remove(0, indent / 2);
        }
        const QString text = lines.join(u'\n');
        log(QStringLiteral("Incoming ") + label + QStringLiteral(" payload:\n") + text);
    } else {
        log(QStringLiteral("Incoming ") + label + QStringLiteral(" payload: ") + SocketJsonText::of(payload));
    }
#else
    Q_UNUSED(message)
#endif
}
