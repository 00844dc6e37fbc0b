/*
 * Plays one end of a newline-delimited JSON conversation over a local TCP socket. Bytes from the
 * current client gather in m_buffer, complete lines are parsed, and handle() records each object
 * and sends what the scripts call for. m_client decides who is served: a new connection replaces
 * it, closeClient() clears it, and sends do nothing while it is null.
 */
#include "FakeStation.h"

#include <QDateTime>
#include <QHostAddress>
#include <QJsonDocument>

FakeStation::FakeStation(QObject *parent)
    : QObject(parent) {
    m_clock.start();
    connect(&m_server, &QTcpServer::newConnection, this, &FakeStation::onNewConnection);
}

FakeStation::~FakeStation() {
    // The server's sockets go with it; none of them may call back into a half-destroyed fake.
    if (m_client)
        m_client->disconnect(this);
    m_server.close();
}

bool FakeStation::listen(quint16 port) {
    if (!m_server.listen(QHostAddress::LocalHost, port))
        return false;
    m_port = m_server.serverPort();
    return true;
}

// Only new connections are turned away; the current client stays connected. port() keeps its
// value, so a test can pass it to listen() again.
void FakeStation::stopListening() {
    m_server.close();
}

void FakeStation::setAutoAck(const QString &type, AckStyle style) {
    m_autoAck.insert(type, style);
}

void FakeStation::clearAutoAck(const QString &type) {
    m_autoAck.remove(type);
}

void FakeStation::setOrderReply(const QJsonObject &payload, ReplyTiming timing, const QString &replyType) {
    m_orderReply = OrderReply{payload, timing, replyType};
}

QList<FakeStation::Received> FakeStation::receivedOfType(const QString &type) const {
    QList<Received> out;
    for (const Received &r : m_received) {
        if (r.message.value(QLatin1String("type")).toString() == type)
            out << r;
    }
    return out;
}

void FakeStation::onNewConnection() {
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // One kiosk at a time: a new connection replaces the old one.
        if (m_client) {
            // Must come before abort(), which emits disconnected at once: m_client still points at
            // the old socket here, so the handler below would announce clientDisconnected for a
            // mere replacement.
            m_client->disconnect(this);
            m_client->abort();
            m_client->deleteLater();
        }
        m_client = socket;
        // Half a line left by the old connection would otherwise be glued to the first line of the
        // new one.
        m_buffer.clear();
        ++m_connections;
        connect(socket, &QTcpSocket::readyRead, this, &FakeStation::onReadyRead);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (m_client == socket)
                emit clientDisconnected();
        });
        emit clientConnected();
    }
}

void FakeStation::onReadyRead() {
    QTcpSocket *socket = m_client.data();
    if (!socket)
        return;
    m_buffer.append(socket->readAll());
    qsizetype feed;
    // One read may hold several lines or part of one. Given {"a":1}, a line feed and {"b", the
    // loop handles the first object and keeps {"b" until more bytes arrive.
    while ((feed = m_buffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_buffer.left(feed);
        m_buffer.remove(0, feed + 1);
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        // A line that is not a JSON object is dropped without being recorded or answered.
        if (doc.isObject())
            handle({doc.object(), line, m_clock.elapsed()});
        // handle() emits a signal, and a slot may close or replace the client; the remaining lines
        // then belong to a connection no longer served.
        if (m_client != socket)
            return;
    }
    // Complete lines are already removed, so only an unterminated remainder counts towards the
    // limit.
    if (m_buffer.size() > kMaxBuffer) {
        m_buffer.clear();
        closeClient();
    }
}

void FakeStation::handle(const Received &received) {
    m_received << received;
    const QString type = received.message.value(QLatin1String("type")).toString();
    const QString id = received.message.value(QLatin1String("messageId")).toString();
    emit messageReceived(received.message);

    // Evaluated after messageReceived is emitted, so a directly connected slot can still change
    // the reply or the ack for this very message.
    const bool reply = type == QLatin1String("order_created") && m_orderReply;
    const auto sendReply = [&] {
        sendMessage({{QStringLiteral("type"), m_orderReply->type},
                     {QStringLiteral("messageId"), QStringLiteral("pos_") + id},
                     {QStringLiteral("replyTo"), id},
                     {QStringLiteral("timestamp"), QDateTime::currentMSecsSinceEpoch()},
                     {QStringLiteral("payload"), m_orderReply->payload}});
    };
    if (reply && m_orderReply->timing == ReplyTiming::BeforeAck)
        sendReply();
    const auto style = m_autoAck.constFind(type);
    if (style != m_autoAck.constEnd())
        sendAck(id, *style);
    if (reply && m_orderReply->timing == ReplyTiming::AfterAck)
        sendReply();
}

QJsonObject FakeStation::ackFor(const QString &messageId, AckStyle style,
                                const QJsonObject &extraPayload) const {
    // For message "m1" the ack's own messageId is "ack_m1" in every style; the style decides where
    // the bare "m1" goes, if anywhere.
    QJsonObject ack{{QStringLiteral("type"), QStringLiteral("ack")},
                    {QStringLiteral("messageId"), QStringLiteral("ack_") + messageId},
                    {QStringLiteral("timestamp"), QDateTime::currentMSecsSinceEpoch()}};
    QJsonObject payload = extraPayload;
    switch (style) {
    case AckStyle::ReplyTo:
        ack.insert(QStringLiteral("replyTo"), messageId);
        break;
    case AckStyle::PayloadMessageId:
        // Replaces a messageId that extraPayload may already carry, as the Rejected case does with
        // status.
        payload.insert(QStringLiteral("messageId"), messageId);
        break;
    case AckStyle::TopLevelAckFor:
        ack.insert(QStringLiteral("ackFor"), messageId);
        break;
    case AckStyle::NoId:
        break;
    case AckStyle::Rejected:
        ack.insert(QStringLiteral("replyTo"), messageId);
        payload.insert(QStringLiteral("status"), QStringLiteral(" Rejected "));
        break;
    }
    ack.insert(QStringLiteral("payload"), payload);
    return ack;
}

void FakeStation::sendAck(const QString &messageId, AckStyle style, const QJsonObject &extraPayload) {
    sendMessage(ackFor(messageId, style, extraPayload));
}

void FakeStation::sendMessage(const QJsonObject &message) {
    sendRaw(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
}

void FakeStation::sendRaw(const QByteArray &bytes) {
    if (m_client)
        m_client->write(bytes);
}

void FakeStation::closeClient() {
    QTcpSocket *socket = m_client.data();
    if (!socket)
        return;
    // Cleared and unhooked before closing, so a close from this side emits no clientDisconnected
    // and reads nothing more. The deleteLater connection is made before disconnectFromHost(),
    // which can emit disconnected immediately when nothing is left to write; otherwise pending
    // bytes are sent first.
    m_client.clear();
    socket->disconnect(this);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->disconnectFromHost();
}
