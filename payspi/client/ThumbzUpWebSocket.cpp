/*
 * Drives a card terminal over a TLS WebSocket: pair opens the socket, a ping proves the link, and
 * a purchase runs as an authentication followed by a sale. The tasks end without waiting for the
 * terminal; outcomes reach the app as events through methodCallHandler, so the handler and the
 * credentials have to be set before pair. m_phase tells which purchase answer is expected, and
 * answers outside their phase are ignored. One timer, m_wait, limits both ping and purchase, while
 * m_openWait limits the opening of the socket.
 */
#include "ThumbzUpWebSocket.h"

#include "PayspiLogging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QUrl>
#include <QWebSocket>

namespace payspi {
namespace {

const QString kNotConnected = QStringLiteral("Websocket not connected");

// JSON text of one string, for messages whose key order the terminal sees.
QString quoted(const QString &text) {
    // Qt does the escaping on a one-element array, and cutting the first and last byte removes the
    // brackets: a"b becomes ["a\"b"] and then "a\"b".
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Writes the value as a JSON text, so a number such as the sale amount has to be added without
// this helper.
QString field(const char *key, const QString &value) {
    return quoted(QLatin1String(key)) + QLatin1Char(':') + quoted(value);
}

// Local failures take the shape of the terminal's own error answer, so the callbacks need just one
// error path.
QJsonObject errorBundle(const QString &description, const QString &message) {
    return QJsonObject{
        {QStringLiteral("errorBundle"),
         QJsonObject{{QStringLiteral("description"), description}, {QStringLiteral("message"), message}}}};
}

// Missing parts read as empty texts. "Error" and "Websocket not connected" give "Error", a line
// break, a space and "Websocket not connected".
QString bundleText(const QJsonObject &payload) {
    const QJsonObject bundle = payload.value(QLatin1String("errorBundle")).toObject();
    return bundle.value(QLatin1String("description")).toString() + QStringLiteral("\n ") +
           bundle.value(QLatin1String("message")).toString();
}

// The received frame as logged: the authentication key left out.
QString receivedForLog(QJsonObject message) {
    // The message came by value, so blanking the key changes this copy alone; the caller still
    // reads the real key from its own object.
    QJsonObject payload = message.value(QLatin1String("commandPayload")).toObject();
    if (payload.contains(QLatin1String("authenticationKey"))) {
        // The field stays, with an empty text, so the log shows that a key did arrive.
        payload.insert(QStringLiteral("authenticationKey"), QString());
        message.insert(QStringLiteral("commandPayload"), payload);
    }
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

// Letters and digits only once the dashes are gone: the serial becomes part of a host name.
bool isSerial(const QString &serial) {
    // Static, so the pattern is built once. An empty serial fails because + needs at least one
    // character, and a dot fails because it would add a level to the host name.
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9]+$"));
    return allowed.match(serial).hasMatch();
}

} // namespace

ThumbzUpWebSocket::ThumbzUpWebSocket(ThumbzUpSettings settings, QObject *parent)
    : PayspiPlatform(parent)
    , m_settings(std::move(settings))
    , logCallback(&ThumbzUpWebSocket::defaultLog) {
    m_wait.setSingleShot(true);
    connect(&m_wait, &QTimer::timeout, this, &ThumbzUpWebSocket::onWaitExpired);
    m_openWait.setSingleShot(true);
    connect(&m_openWait, &QTimer::timeout, this, [this] {
        // Acts just while a socket exists that has not opened, so an expiry after the opening
        // changes nothing.
        if (socket && !m_opened) {
            log(PbLogType::info, QStringLiteral("Error: the terminal did not answer"));
            socket->abort();
        }
    });
}

ThumbzUpWebSocket::~ThumbzUpWebSocket() {
    if (socket) {
        // Disconnected first, since abort can emit signals whose slots would then run on an object
        // being destroyed.
        socket->disconnect(this);
        socket->abort();
    }
}

void ThumbzUpWebSocket::defaultLog(PbLogType type, const QString &text) {
    switch (type) {
    case PbLogType::info:
        // Without noquote the quotation marks inside the JSON frames would be logged with
        // backslashes.
        qCInfo(lcPayspi).noquote() << text;
        break;
    case PbLogType::receiveData:
        qCDebug(lcPayspi).noquote() << "Received data: " + text;
        break;
    case PbLogType::transmitData:
        qCDebug(lcPayspi).noquote() << "Transmit data: " + text;
        break;
    case PbLogType::error:
        qCWarning(lcPayspi).noquote() << "Websocket error: " + text;
        break;
    }
}

void ThumbzUpWebSocket::log(PbLogType type, const QString &text) const {
    // An empty logCallback silences the transport.
    if (logCallback)
        logCallback(type, text);
}

// ---- credentials -------------------------------------------------------------------------------

QCoro::Task<> ThumbzUpWebSocket::init(const std::optional<QString> &, const std::optional<QString> &,
                                      const PayspiInitOptions &options) {
    // The co_return below makes this a coroutine, so the exception is kept in the task and appears
    // when it is awaited. The check comes before the first assignment, so a refused init leaves
    // the earlier credentials as they were.
    if (!options.appKey || !options.merchantId || !options.serialNumber)
        throw PayspiParseError(QStringLiteral("Thumbzup init needs appKey, merchantId and serialNumber"));
    applicationKey = *options.appKey;
    merchantUsername = options.username.value_or(QString());
    merchantID = *options.merchantId;
    // The serial "12-34-ab" is kept as "1234ab". remove() works in place, hence the copy.
    serial = QString(*options.serialNumber).remove(QLatin1Char('-'));
    // Without secrets both keys become empty here, while setSecrets insists on having both.
    setKeys(options.secrets.value_or(QVariantMap{}));
    co_return;
}

void ThumbzUpWebSocket::setKeys(const QVariantMap &keys) {
    secretKey = keys.value(QStringLiteral("secretKey")).toString();
    accessKey = keys.value(QStringLiteral("accessKey")).toString();
}

// Takes effect at the next pair; an open socket keeps the terminal it was opened to.
QCoro::Task<> ThumbzUpWebSocket::setSerialNumber(const QString &serialNumber) {
    serial = QString(serialNumber).remove(QLatin1Char('-'));
    co_return;
}

void ThumbzUpWebSocket::setAppKey(const QString &appKey) {
    applicationKey = appKey;
}
void ThumbzUpWebSocket::setMerchantId(const QString &merchantId) {
    merchantID = merchantId;
}
void ThumbzUpWebSocket::setUsername(const QString &username) {
    merchantUsername = username;
}
void ThumbzUpWebSocket::setSecrets(const QVariantMap &secrets) {
    // This is a plain function, so the exception reaches the caller at once and the old keys stay
    // in place.
    if (!secrets.contains(QStringLiteral("accessKey")) || !secrets.contains(QStringLiteral("secretKey")))
        throw PayspiParseError(QStringLiteral("Thumbzup keys need accessKey and secretKey"));
    setKeys(secrets);
}

void ThumbzUpWebSocket::handleMethodCall(PayspiMethodCallHandler handler) {
    // Replaces the former handler. With an empty one, emitEvent logs the event's name in place of
    // delivering it.
    methodCallHandler = std::move(handler);
}

// What this terminal has no use for.
QCoro::Task<> ThumbzUpWebSocket::start() {
    co_return;
}
// Leaves the socket as it is; unpair and the destructor are what close it.
QCoro::Task<> ThumbzUpWebSocket::dispose() {
    co_return;
}
QCoro::Task<> ThumbzUpWebSocket::setPosId(const QString &) {
    co_return;
}
QCoro::Task<> ThumbzUpWebSocket::setEftposAddress(const QString &) {
    co_return;
}
QCoro::Task<> ThumbzUpWebSocket::setSignatureFlowOnEftpos(bool) {
    co_return;
}
QCoro::Task<> ThumbzUpWebSocket::setPromptForCustomerCopyOnEftpos(bool) {
    co_return;
}
QCoro::Task<> ThumbzUpWebSocket::setTenantCode(const QString &) {
    co_return;
}
// Gives an empty list, so code that offers tenants needs no special case for this terminal.
QCoro::Task<QList<Tenant>> ThumbzUpWebSocket::getTenantsList(const QString &) {
    co_return QList<Tenant>{};
}
QCoro::Task<> ThumbzUpWebSocket::pairingConfirmCode() {
    co_return;
}
QCoro::Task<> ThumbzUpWebSocket::ackFlowEndedAndBackToIdle() {
    co_return;
}
QCoro::Task<> ThumbzUpWebSocket::acceptSignature(bool) {
    co_return;
}
// A running purchase goes on until it is answered, times out or loses its socket.
QCoro::Task<> ThumbzUpWebSocket::cancelTransaction() {
    co_return;
}

// ---- link --------------------------------------------------------------------------------------

QCoro::Task<> ThumbzUpWebSocket::pair() {
    // Returns before the link stands; the pairing events tell how it ended.
    connectTo(serial);
    co_return;
}

QCoro::Task<> ThumbzUpWebSocket::unpair() {
    // A purchase still running is ended and reported by this call.
    disconnectSocket();
    co_return;
}

QCoro::Task<> ThumbzUpWebSocket::pairingCancel() {
    // Comes before the report, so the app hears UNPAIRED first and the finished pairing after it.
    disconnectSocket();
    reportPairing(QStringLiteral("Connection cancelled"), true, false);
    co_return;
}

void ThumbzUpWebSocket::connectTo(QString serialText) {
    // A new attempt starts from a clear state: the old socket goes, a running purchase is ended,
    // and UNPAIRED is reported even when there was no socket.
    disconnectSocket();
    // Dashes went when the serial was stored; here spaces go too, so "12 34" becomes "1234" before
    // the check.
    serialText.remove(QRegularExpression(QStringLiteral("\\s")));
    if (!isSerial(serialText)) {
        log(PbLogType::info, QStringLiteral("Error: the serial number may hold only letters, digits and -"));
        reportPairing(QStringLiteral("Invalid serial number"), true, false);
        return;
    }
    log(PbLogType::info, QStringLiteral("Connecting to ") + serialText + QStringLiteral("..."));
    reportPairing(QStringLiteral("Connecting to ") + serialText + QStringLiteral("..."), false, false);
    QUrl url;
    url.setScheme(QStringLiteral("wss"));
    // Serial 1234 and domain D give the host 1234.D. StrictMode makes QUrl refuse bad characters
    // without trying to repair them, and the next check catches the refusal.
    url.setHost(serialText + QLatin1Char('.') + m_settings.terminalDomain, QUrl::StrictMode);
    url.setPort(m_settings.port);
    // The empty domain is tested on its own because the host would then still hold the serial and
    // a dot.
    if (m_settings.terminalDomain.isEmpty() || !url.isValid() || url.host().isEmpty()) {
        log(PbLogType::info, QStringLiteral("Error: no valid terminal address"));
        reportPairing(QStringLiteral("Invalid terminal address"), true, false);
        return;
    }
    socket = std::make_unique<QWebSocket>();
    // Both limits are set before open, so they already hold for the first frame.
    socket->setMaxAllowedIncomingMessageSize(quint64(m_settings.maxMessageSize));
    socket->setMaxAllowedIncomingFrameSize(quint64(m_settings.maxMessageSize));
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    // The configured certificates are added to the default ones and do not replace them.
    if (!m_settings.caCertificates.isEmpty())
        ssl.addCaCertificates(m_settings.caCertificates);
    socket->setSslConfiguration(ssl);
    m_opened = false;
    // The lambdas compare this pointer with the current socket, so a late signal from a replaced
    // socket cannot end the new link.
    QWebSocket *s = socket.get();
    connect(s, &QWebSocket::connected, this, &ThumbzUpWebSocket::onOpened);
    connect(s, &QWebSocket::textMessageReceived, this, &ThumbzUpWebSocket::onMessage);
    connect(s, &QWebSocket::binaryMessageReceived, this,
            [this](const QByteArray &) { log(PbLogType::info, QStringLiteral("binary frame dropped")); });
    connect(s, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this, s](QAbstractSocket::SocketError) {
                if (socket.get() == s)
                    onError(s->errorString());
            });
    // The errors are just logged. ignoreSslErrors is not called, so the handshake still fails and
    // the error path ends the pairing.
    connect(s, &QWebSocket::sslErrors, this, [this](const QList<QSslError> &errors) {
        for (const QSslError &e : errors)
            log(PbLogType::info, QStringLiteral("TLS: ") + e.errorString());
    });
    connect(s, &QWebSocket::disconnected, this, [this, s] {
        if (socket.get() == s)
            onClosed();
    });
    // Started before open, so that any outcome finds the timer running and can stop it.
    m_openWait.start(m_settings.openTimeout);
    s->open(url);
}

void ThumbzUpWebSocket::disconnectSocket() {
    if (socket) {
        // Moved out of the member before any event is sent, so a handler that calls back in finds
        // no socket.
        std::unique_ptr<QWebSocket> old = std::move(socket);
        // Cuts the signals before closing; otherwise onClosed would run as well and report the
        // same end twice.
        old->disconnect(this);
        m_openWait.stop();
        // An established connection gets a normal close handshake, while one still being opened is
        // dropped at once.
        if (old->state() == QAbstractSocket::ConnectedState)
            old->close(QWebSocketProtocol::CloseCodeNormal);
        else
            old->abort();
        // The call may come from within one of this socket's own signals, so deletion waits for
        // the event loop.
        old.release()->deleteLater();
        // With the sale already sent this reports UNKNOWN, during authentication FAILED.
        if (m_phase != Phase::idle)
            endPurchaseUnanswered(QStringLiteral("Connection closed during the transaction"));
    }
    m_opened = false;
    m_awaitingPing = false;
    reportStatus(PbStatus::disconnected);
}

void ThumbzUpWebSocket::onOpened() {
    m_openWait.stop();
    // Set before the ping, because pingDevice and sendMessage refuse to work without it. The
    // pairing is not yet reported as successful: the ping's answer decides that.
    m_opened = true;
    pingDevice();
}

void ThumbzUpWebSocket::onError(const QString &text) {
    if (!m_opened) {
        // Opening failed: the pairing ends with the reason.
        m_openWait.stop();
        log(PbLogType::info, QStringLiteral("Error: ") + text);
        // Emptying the member and cutting the signals keeps the disconnected signal that may
        // follow from reporting the failure a second time.
        std::unique_ptr<QWebSocket> old = std::move(socket);
        old->disconnect(this);
        old.release()->deleteLater();
        reportPairing(text, true, false);
        return;
    }
    // Once open, the socket is kept here. Its disconnected signal leads to onClosed, which drops
    // it and ends a running purchase.
    log(PbLogType::error, text);
    reportStatus(PbStatus::error);
    reportPairing(QStringLiteral("Unable to connect"), true, false);
}

void ThumbzUpWebSocket::onClosed() {
    if (!socket)
        return;
    // Saved before the flag is cleared, as it separates a failed opening, which ends the pairing,
    // from a lost link, which changes the status.
    const bool wasOpen = m_opened;
    std::unique_ptr<QWebSocket> old = std::move(socket);
    old->disconnect(this);
    old.release()->deleteLater();
    m_opened = false;
    m_awaitingPing = false;
    if (!wasOpen) {
        m_openWait.stop();
        reportPairing(QStringLiteral("Unable to connect"), true, false);
        return;
    }
    log(PbLogType::info, QStringLiteral("Websocket closed by the terminal"));
    reportStatus(PbStatus::disconnected);
    // Comes after the status event, so the app learns of the lost link before the purchase's
    // result.
    if (m_phase != Phase::idle)
        endPurchaseUnanswered(QStringLiteral("Connection closed during the transaction"));
}

void ThumbzUpWebSocket::pingDevice() {
    if (!socket || !m_opened) {
        // A missing link is reported through the same callback as a bad answer, so both end the
        // pairing alike.
        _pingCallback(errorBundle(QStringLiteral("Error"), QStringLiteral("Websocket not Connected")));
        return;
    }
    m_awaitingPing = true;
    // m_wait belongs to the purchase while one runs; starting it here would replace the limit of
    // the authentication or sale. Such a ping has no limit of its own.
    if (m_phase == Phase::idle)
        waitFor(m_settings.pingTimeout);
    const QString ping = QStringLiteral("{\"commandId\":\"PING\"}");
    log(PbLogType::transmitData, ping);
    sendMessage(ping.toUtf8());
}

void ThumbzUpWebSocket::_pingCallback(const QJsonObject &result) {
    m_awaitingPing = false;
    // Stopped just when idle, for otherwise a ping answer would remove the purchase's time limit.
    if (m_phase == Phase::idle)
        m_wait.stop();
    // An error wins over a result. Otherwise the exact text "SUCCESS" is needed to report
    // PAIRED_CONNECTED; a different or missing result counts as not connected.
    if (result.contains(QLatin1String("errorBundle"))) {
        reportStatus(PbStatus::disconnected);
        reportPairing(QStringLiteral("Ping error: ") + bundleText(result), true, false);
    } else if (result.value(QLatin1String("result")).toString() == QLatin1String("SUCCESS")) {
        reportStatus(PbStatus::connected);
        reportPairing(QStringLiteral("Websocket CONNECTED"), true, true);
    } else {
        reportStatus(PbStatus::disconnected);
        reportPairing(QStringLiteral("Websocket not connected"), true, false);
    }
}

void ThumbzUpWebSocket::sendMessage(const QByteArray &json) {
    // Drops the message without a report, so callers test the link first and send their own error.
    if (!socket || !m_opened)
        return;
    socket->sendTextMessage(QString::fromUtf8(json));
}

// ---- purchase (the logged copies leave out every key)
// ----------------------------------------------------------------------------------

QCoro::Task<> ThumbzUpWebSocket::initiatePurchaseTx(const QString &ref, int purchaseAmount, int, int, bool) {
    // Kept in members because the authentication and sale answers arrive later and need both. Tip,
    // cashout and its prompt are not used by this terminal's sale.
    posRefId = ref;
    amountCents = purchaseAmount;
    doRetailAuth();
    co_return;
}

void ThumbzUpWebSocket::doRetailAuth() {
    // Set before the link is tested, since _authCallback ignores what arrives in another phase and
    // the error would be lost.
    m_phase = Phase::authenticating;
    if (!socket || !m_opened) {
        _authCallback(errorBundle(QStringLiteral("Error"), kNotConnected));
        return;
    }
    // Builds the frame twice from one template, so the logged copy has the same form with the keys
    // blanked. The text is put together by hand because QJsonObject sorts its keys.
    const auto message = [this](bool forLog) {
        const auto secret = [forLog](const QString &v) {
            return forLog ? QString() : v;
        };
        return QStringLiteral("{\"commandId\":\"PAY_APP_RQST\",\"commandPayload\":{") +
               field("launchType", QStringLiteral("RETAIL_AUTH")) + QLatin1Char(',') +
               field("applicationKey", secret(applicationKey)) + QLatin1Char(',') +
               field("merchantID", merchantID) + QLatin1Char(',') + field("secretKey", secret(secretKey)) +
               QLatin1Char(',') + field("accessKey", secret(accessKey)) + QStringLiteral("}}");
    };
    log(PbLogType::transmitData, message(true));
    // Runs before the sending, so a silent terminal ends the purchase as FAILED after authTimeout.
    waitFor(m_settings.authTimeout);
    sendMessage(message(false).toUtf8());
    reportTxStarted();
}

void ThumbzUpWebSocket::_authCallback(const QJsonObject &payload) {
    // An answer that comes after the timeout finds the phase idle. Without this check it would
    // start a sale for a purchase already reported as FAILED.
    if (m_phase != Phase::authenticating) {
        log(PbLogType::info, QStringLiteral("authentication answer without a purchase ignored"));
        return;
    }
    if (payload.contains(QLatin1String("errorBundle"))) {
        m_wait.stop();
        m_phase = Phase::idle;
        // No sale has been sent at this point, so FAILED is certain.
        reportTxResult(posRefId.value_or(QString()), QStringLiteral("PURCHASE"), amountCents.value_or(0),
                       QStringLiteral("FAILED"), QStringLiteral("response"),
                       QVariantMap{{QStringLiteral("data"), QVariantMap{{QStringLiteral("host_response_text"),
                                                                         bundleText(payload)}}}});
        return;
    }
    const QJsonValue key = payload.value(QLatin1String("authenticationKey"));
    // The exception is caught in onMessage, which leaves the phase and the timer alone, so the
    // purchase then ends by authTimeout.
    if (!key.isString())
        throw PayspiParseError(QStringLiteral("authenticationKey is not a text"));
    if (!amountCents)
        throw PayspiParseError(QStringLiteral("no amount for the sale"));
    // Stored before doSale, which puts it into the sale message.
    authenticationKey = key.toString();
    doSale();
}

void ThumbzUpWebSocket::doSale() {
    // From here on an unanswered purchase is reported as UNKNOWN, not FAILED.
    m_phase = Phase::selling;
    if (!socket || !m_opened) {
        _transactionCallback(errorBundle(QStringLiteral("Error"), QStringLiteral("Websocket not Connected")),
                             QStringLiteral("PURCHASE"));
        return;
    }
    // The amount is a bare JSON number in cents, so 1250 gives "transactionAmount":1250. The
    // reference number stands outside commandPayload, next to commandId.
    const auto message = [this](bool forLog) {
        return QStringLiteral("{\"commandId\":\"PAY_APP_RQST\",\"commandPayload\":{") +
               field("launchType", QStringLiteral("SALE")) + QLatin1Char(',') +
               field("applicationKey", forLog ? QString() : applicationKey) + QLatin1Char(',') +
               field("merchantID", merchantID) + QLatin1Char(',') +
               field("merchantUsername", merchantUsername) + QLatin1Char(',') +
               field("authenticationKey", forLog ? QString() : authenticationKey) +
               QStringLiteral(",\"transactionAmount\":") + QString::number(amountCents.value_or(0)) +
               QStringLiteral("},") + field("transactionReferenceNo", posRefId.value_or(QString())) +
               QLatin1Char('}');
    };
    log(PbLogType::transmitData, message(true));
    // Restarts the shared timer, so the sale gets its full limit however long the authentication
    // took.
    waitFor(m_settings.saleTimeout);
    sendMessage(message(false).toUtf8());
    // Sends the same unfinished state that followed the authentication request, so the app gets it
    // twice in a purchase.
    reportTxStarted();
}

void ThumbzUpWebSocket::_transactionCallback(const QJsonObject &payload, const QString &type) {
    if (m_phase != Phase::selling) {
        // Only the sale this transport runs may end a purchase.
        log(PbLogType::info, QStringLiteral("sale answer without a running sale ignored"));
        return;
    }
    m_wait.stop();
    m_phase = Phase::idle;
    const QString key = QStringLiteral("response");
    if (payload.contains(QLatin1String("errorBundle"))) {
        reportTxResult(
            posRefId.value_or(QString()), type, amountCents.value_or(0), QStringLiteral("FAILED"), key,
            QVariantMap{{QStringLiteral("data"),
                         QVariantMap{{QStringLiteral("host_response_text"), bundleText(payload)}}}});
    } else {
        const QJsonValue uuid = payload.value(QLatin1String("transactionUuid"));
        bool amountOk = false;
        // The terminal sends the amount as text: "1250" gives 1250. A JSON number reads as an
        // empty text here, fails the conversion and counts as unreadable.
        const int amount = payload.value(QLatin1String("transactionAmount")).toString().toInt(&amountOk);
        if (!uuid.isString() || !amountOk) {
            // The terminal answered something unreadable: the card may have been charged.
            m_phase = Phase::selling;
            // The phase was put back to selling for this call, which reads it: with idle it would
            // report FAILED although money may have moved.
            endPurchaseUnanswered(QStringLiteral("Unreadable answer from the terminal"));
            return;
        }
        // Compared with the texts "true" and "false"; another value or a missing one takes the
        // last branch and is reported as FAILED.
        const QJsonValue approved = payload.value(QLatin1String("isApproved"));
        if (approved == QJsonValue(QStringLiteral("true"))) {
            // The event carries the terminal's transactionUuid and amount, not the reference and
            // amount the purchase began with.
            reportTxResult(uuid.toString(), type, amount, QStringLiteral("SUCCESS"), key,
                           QVariantMap{{QStringLiteral("data"),
                                        QVariantMap{{QStringLiteral("host_response_text"),
                                                     QStringLiteral("Transaction successful")}}}});
        } else if (approved == QJsonValue(QStringLiteral("false"))) {
            // A decline puts its text under displayMessage, whereas the other results use the
            // nested response data.
            reportTxResult(uuid.toString(), type, amount, QStringLiteral("FAILED"),
                           QStringLiteral("displayMessage"),
                           QStringLiteral("Transaction declined, invalid PIN"));
        } else {
            reportTxResult(uuid.toString(), type, amount, QStringLiteral("FAILED"),
                           QStringLiteral("displayMessage"),
                           QStringLiteral("Transaction declined, check with your bank"));
        }
    }
    // Forgotten after the event has been built from them, so a later purchase starts without old
    // values.
    posRefId.reset();
    amountCents.reset();
}

void ThumbzUpWebSocket::endPurchaseUnanswered(const QString &why) {
    // Read before the phase is reset below, because the result depends on it: selling gives
    // UNKNOWN, authenticating gives FAILED.
    const bool selling = m_phase == Phase::selling;
    m_wait.stop();
    m_phase = Phase::idle;
    log(PbLogType::info, why);
    // Before the sale went out no card can have been charged.
    reportTxResult(
        posRefId.value_or(QString()), QStringLiteral("PURCHASE"), amountCents.value_or(0),
        selling ? QStringLiteral("UNKNOWN") : QStringLiteral("FAILED"), QStringLiteral("response"),
        QVariantMap{{QStringLiteral("data"), QVariantMap{{QStringLiteral("host_response_text"), why}}}});
    posRefId.reset();
    amountCents.reset();
}

void ThumbzUpWebSocket::waitFor(std::chrono::milliseconds limit) {
    // Starting a running QTimer restarts it, so just the latest limit counts.
    m_wait.start(limit);
}

void ThumbzUpWebSocket::onWaitExpired() {
    // A purchase comes first, since the timer carries its limit while one runs. With no purchase
    // and no ping pending, a leftover expiry does nothing.
    if (m_phase != Phase::idle) {
        endPurchaseUnanswered(QStringLiteral("No answer from the terminal"));
    } else if (m_awaitingPing) {
        // Ends the pairing as failed but leaves the socket open.
        _pingCallback(errorBundle(QStringLiteral("Error"), QStringLiteral("No answer from the terminal")));
    }
}

// ---- messages ----------------------------------------------------------------------------------

void ThumbzUpWebSocket::onMessage(const QString &text) {
    // Runs as a Qt slot, and Qt does not support exceptions passing through its event loop, so
    // none may leave here.
    try {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
        // Malformed text gives a null document, so this one test covers both bad JSON and JSON
        // that is an array.
        if (!doc.isObject())
            throw PayspiParseError(QStringLiteral("frame is not a JSON object"));
        const QJsonObject message = doc.object();
        // Logged before it is interpreted, so a frame that is dropped further down still shows in
        // the log.
        log(PbLogType::receiveData, receivedForLog(message));
        const QString commandId = message.value(QLatin1String("commandId")).toString();
        if (message.contains(QLatin1String("commandPayload")) &&
            commandId == QLatin1String("PAY_APP_RESPONSE")) {
            const QJsonObject payload = message.value(QLatin1String("commandPayload")).toObject();
            const QString launchType = payload.value(QLatin1String("launchType")).toString();
            if (launchType == QLatin1String("SALE"))
                _transactionCallback(payload, QStringLiteral("PURCHASE"));
            else if (launchType == QLatin1String("REFUND"))
                _transactionCallback(payload, QStringLiteral("REFUND"));
            else if (launchType == QLatin1String("AUTH") || launchType == QLatin1String("RETAIL_AUTH"))
                _authCallback(payload);
        } else if (commandId == QLatin1String("PING_RESPONSE") && message.contains(QLatin1String("result"))) {
            // An answer arriving after the ping timed out is ignored and cannot turn the reported
            // failure into a success.
            if (m_awaitingPing)
                _pingCallback(message);
        }
        // Printer and barcode answers have no reader here.
    } catch (const std::exception &e) {
        // Handlers run inside the callbacks above, so an exception from the app's own handler also
        // ends up here.
        log(PbLogType::info, QStringLiteral("terminal message dropped: ") + QString::fromUtf8(e.what()));
    }
}

// ---- events ------------------------------------------------------------------------------------

void ThumbzUpWebSocket::emitEvent(SpiMethodCallEvents name, const QVariant &argument) {
    if (!methodCallHandler) {
        log(PbLogType::info, QStringLiteral("no handler for ") + enumName(name));
        return;
    }
    // Called directly, not queued, so the handler sees the members as they stand at this moment.
    // Its return value is not used.
    methodCallHandler(enumName(name), argument);
}

void ThumbzUpWebSocket::reportStatus(PbStatus status) {
    // The app knows just two states here: both disconnected and error become UNPAIRED.
    emitEvent(SpiMethodCallEvents::statusChanged, status == PbStatus::connected
                                                      ? QStringLiteral("PAIRED_CONNECTED")
                                                      : QStringLiteral("UNPAIRED"));
}

void ThumbzUpWebSocket::reportPairing(const QString &message, bool finished, bool successful) {
    // Both awaiting flags are fixed to false because this pairing has no code to confirm.
    // Connecting sends finished false; a successful ping sends finished and successful true.
    emitEvent(SpiMethodCallEvents::pairingFlowStateChanged,
              QVariantMap{{QStringLiteral("message"), message},
                          {QStringLiteral("awaitingCheckFromEftpos"), false},
                          {QStringLiteral("awaitingCheckFromPos"), false},
                          {QStringLiteral("finished"), finished},
                          {QStringLiteral("successful"), successful}});
}

void ThumbzUpWebSocket::reportTxStarted() {
    // Has no success entry, since the outcome is still open.
    emitEvent(SpiMethodCallEvents::txFlowStateChanged,
              QVariantMap{{QStringLiteral("posRefId"), posRefId.value_or(QString())},
                          {QStringLiteral("type"), QStringLiteral("PURCHASE")},
                          {QStringLiteral("amountCents"), amountCents.value_or(0)},
                          {QStringLiteral("finished"), false},
                          {QStringLiteral("attemptingToCancel"), false},
                          {QStringLiteral("awaitingSignatureCheck"), false},
                          {QStringLiteral("awaitingPhoneForAuth"), false},
                          {QStringLiteral("awaitingGltResponse"), false}});
}

void ThumbzUpWebSocket::reportTxResult(const QVariant &ref, const QString &type, const QVariant &amount,
                                       const QString &success, const QString &key, const QVariant &value) {
    // The caller picks the last entry's name, "response" or "displayMessage". It is inserted after
    // the others, so a name already in the list would replace that entry.
    emitEvent(SpiMethodCallEvents::txFlowStateChanged,
              QVariantMap{{QStringLiteral("posRefId"), ref},
                          {QStringLiteral("type"), type},
                          {QStringLiteral("amountCents"), amount},
                          {QStringLiteral("finished"), true},
                          {QStringLiteral("success"), success},
                          {QStringLiteral("attemptingToCancel"), false},
                          {QStringLiteral("awaitingSignatureCheck"), false},
                          {QStringLiteral("awaitingPhoneForAuth"), false},
                          {QStringLiteral("awaitingGltResponse"), false},
                          {key, value}});
}

} // namespace payspi
