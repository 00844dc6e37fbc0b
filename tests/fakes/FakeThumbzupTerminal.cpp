/*
 * Speaks a card terminal's JSON commands over secure WebSockets. onMessage() answers pings, issues
 * a key for a correct authentication, and accepts a sale only with that key; answerSale() then
 * replies from a timer. The key belongs to the terminal and not to a connection, so it survives a
 * reconnect and each new authentication replaces it. saleDelay is read when the sale arrives but
 * `outcome` when the timer fires, so a test can change the outcome in between.
 */
#include "FakeThumbzupTerminal.h"

#include <QJsonDocument>
#include <QSslConfiguration>
#include <QTimer>
#include <QUuid>
#include <QWebSocket>

namespace {
QJsonObject response(const QJsonObject &payload) {
    return {{QStringLiteral("commandId"), QStringLiteral("PAY_APP_RESPONSE")},
            {QStringLiteral("commandPayload"), payload}};
}

QJsonObject errorPayload(const QString &launchType, const QString &description, const QString &message) {
    return {{QStringLiteral("launchType"), launchType},
            {QStringLiteral("errorBundle"), QJsonObject{{QStringLiteral("description"), description},
                                                        {QStringLiteral("message"), message}}}};
}
} // namespace

FakeThumbzupTerminal::FakeThumbzupTerminal(FakeThumbzupCertificate certificate, Keys keys, QObject *parent)
    : QObject(parent)
    , m_server(QStringLiteral("fake thumbzup terminal"), QWebSocketServer::SecureMode)
    , m_keys(std::move(keys)) {
    // Set before listen() can be called, since a connection's handshake uses the configuration the
    // server holds at that moment.
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setLocalCertificate(certificate.certificate);
    ssl.setPrivateKey(certificate.key);
    ssl.setPeerVerifyMode(QSslSocket::VerifyNone); // the kiosk shows no client certificate
    m_server.setSslConfiguration(ssl);
    connect(&m_server, &QWebSocketServer::newConnection, this, &FakeThumbzupTerminal::onConnection);
}

FakeThumbzupTerminal::~FakeThumbzupTerminal() {
    closeAll();
    m_server.close();
}

bool FakeThumbzupTerminal::listen(quint16 port) {
    return m_server.listen(QHostAddress::LocalHost, port);
}

void FakeThumbzupTerminal::closeAll() {
    // Entries are not removed when a socket goes; its QPointer turns null after deleteLater, hence
    // the check.
    for (const QPointer<QWebSocket> &s : std::as_const(m_sockets)) {
        if (s)
            s->close(QWebSocketProtocol::CloseCodeGoingAway);
    }
}

void FakeThumbzupTerminal::onConnection() {
    while (QWebSocket *socket = m_server.nextPendingConnection()) {
        ++m_connections;
        // Takes the socket over from the server, its initial parent; it then lives until it
        // disconnects or the terminal is destroyed.
        socket->setParent(this);
        // A message can span several frames, so the limit is set for the whole message and for a
        // single frame.
        socket->setMaxAllowedIncomingMessageSize(kCap);
        socket->setMaxAllowedIncomingFrameSize(kCap);
        m_sockets << socket;
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, socket](const QString &text) { onMessage(socket, text); });
        connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void FakeThumbzupTerminal::send(QWebSocket *socket, const QJsonObject &message) {
    socket->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void FakeThumbzupTerminal::onMessage(QWebSocket *socket, const QString &text) {
    // Stored before parsing, so malformed text is recorded too. It then parses to an empty object,
    // matches no command and gets no answer.
    m_received << text;
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString command = message.value(QLatin1String("commandId")).toString();
    if (command == QLatin1String("PING")) {
        send(socket, {{QStringLiteral("commandId"), QStringLiteral("PING_RESPONSE")},
                      {QStringLiteral("result"), pingResult}});
        return;
    }
    if (command != QLatin1String("PAY_APP_RQST"))
        return;
    const QJsonObject payload = message.value(QLatin1String("commandPayload")).toObject();
    const QString launchType = payload.value(QLatin1String("launchType")).toString();
    // A missing or non-string field reads as an empty string, so it fails the comparisons below
    // unless the expected value is empty as well.
    const auto text_ = [&payload](const char *key) {
        return payload.value(QLatin1String(key)).toString();
    };
    if (launchType == QLatin1String("RETAIL_AUTH")) {
        // One mismatch among the four refuses the request, but a key issued earlier stays valid.
        if (text_("applicationKey") != m_keys.applicationKey || text_("merchantID") != m_keys.merchantID ||
            text_("secretKey") != m_keys.secretKey || text_("accessKey") != m_keys.accessKey) {
            send(socket, response(errorPayload(launchType, QStringLiteral("Authentication failed"),
                                               QStringLiteral("Invalid merchant keys"))));
            return;
        }
        m_authenticationKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
        send(socket, response({{QStringLiteral("launchType"), launchType},
                               {QStringLiteral("authenticationKey"), m_authenticationKey}}));
        return;
    }
    if (launchType == QLatin1String("SALE")) {
        const QJsonValue amount = payload.value(QLatin1String("transactionAmount"));
        // The isEmpty() test matters before any authentication: a sale without a key would
        // otherwise compare empty with empty and pass. The amount must be a JSON number, so 500 is
        // accepted and "500" is refused.
        if (m_authenticationKey.isEmpty() || text_("authenticationKey") != m_authenticationKey ||
            text_("merchantID") != m_keys.merchantID || !amount.isDouble() ||
            !message.value(QLatin1String("transactionReferenceNo")).isString()) {
            send(socket, response(errorPayload(launchType, QStringLiteral("Sale refused"),
                                               QStringLiteral("Not authenticated"))));
            return;
        }
        // Counts accepted sales, including those that end in an error, a closed connection or
        // silence.
        ++m_sales;
        // The client may disconnect during the delay and its socket be deleted; the guard then
        // reads null and answerSale() returns. Passing `this` as context drops the timer if the
        // terminal goes first.
        QPointer<QWebSocket> guard(socket);
        QTimer::singleShot(saleDelay, this, [this, guard, amount] { answerSale(guard, amount.toInt()); });
    }
}

void FakeThumbzupTerminal::answerSale(QPointer<QWebSocket> socket, int amount) {
    if (!socket)
        return;
    // Renewed for each sale that still has a socket, even when the outcome sends no id.
    m_lastUuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Values go out as text: an amount of 1250 becomes "1250" and approval is the string "true",
    // not a JSON boolean.
    const auto decided = [&](const char *approved) {
        return response({{QStringLiteral("launchType"), QStringLiteral("SALE")},
                         {QStringLiteral("isApproved"), QLatin1String(approved)},
                         {QStringLiteral("transactionUuid"), m_lastUuid},
                         {QStringLiteral("transactionAmount"), QString::number(amount)}});
    };
    switch (outcome) {
    case Outcome::Approve:
        send(socket, decided("true"));
        break;
    case Outcome::ApproveTwice:
        // Both messages carry the same transactionUuid, so a client can recognise the second as a
        // repeat.
        send(socket, decided("true"));
        send(socket, decided("true"));
        break;
    case Outcome::Decline:
        send(socket, decided("false"));
        break;
    case Outcome::Error:
        send(socket, response(errorPayload(QStringLiteral("SALE"), QStringLiteral("Card error"),
                                           QStringLiteral("Card read failed"))));
        break;
    case Outcome::CloseMidSale:
        socket->close(QWebSocketProtocol::CloseCodeGoingAway);
        break;
    case Outcome::Silent:
        break;
    }
}
