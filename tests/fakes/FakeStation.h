#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <optional>

// A point-of-sale station on 127.0.0.1 that speaks JSON lines. It records every message the
// kiosk sends (with the time it arrived) and answers as a test scripts it: automatic
// acknowledgements per message type in several id styles, a reply to "order_created" before or
// after the ack, raw chunks, closing the connection, or silence.
class FakeStation : public QObject {
    Q_OBJECT
public:
    // How an acknowledgement names the message it confirms.
    enum class AckStyle {
        ReplyTo,          // top-level "replyTo"
        PayloadMessageId, // payload {"messageId": id}
        TopLevelAckFor,   // top-level "ackFor"
        NoId,             // no id anywhere
        Rejected,         // "replyTo" plus payload {"status": " Rejected "}
    };
    enum class ReplyTiming { BeforeAck, AfterAck };

    struct Received {
        QJsonObject message;
        QByteArray line; // the raw line, without its line feed
        qint64 atMs = 0; // since the station started
    };

    static constexpr qsizetype kMaxBuffer = 1024 * 1024;

    explicit FakeStation(QObject *parent = nullptr);
    ~FakeStation() override;

    // Listens on 127.0.0.1; port 0 takes an ephemeral one.
    bool listen(quint16 port = 0);
    void stopListening();
    [[nodiscard]] quint16 port() const { return m_port; }

    // Messages of `type` get an acknowledgement as soon as they arrive (none by default).
    void setAutoAck(const QString &type, AckStyle style);
    void clearAutoAck(const QString &type);
    // Each "order_created" gets this reply payload, sent before or after its automatic ack.
    void setOrderReply(const QJsonObject &payload, ReplyTiming timing,
                       const QString &replyType = "order_response");
    void clearOrderReply() { m_orderReply.reset(); }

    void sendAck(const QString &messageId, AckStyle style, const QJsonObject &extraPayload = {});
    void sendMessage(const QJsonObject &message);
    void sendRaw(const QByteArray &bytes);
    void closeClient();

    [[nodiscard]] bool hasClient() const { return !m_client.isNull(); }
    [[nodiscard]] int connectionCount() const { return m_connections; }
    [[nodiscard]] const QList<Received> &received() const { return m_received; }
    [[nodiscard]] QList<Received> receivedOfType(const QString &type) const;
    [[nodiscard]] qint64 elapsedMs() const { return m_clock.elapsed(); }

signals:
    void clientConnected();
    void clientDisconnected();
    void messageReceived(const QJsonObject &message);

private:
    void onNewConnection();
    void onReadyRead();
    void handle(const Received &received);
    QJsonObject ackFor(const QString &messageId, AckStyle style, const QJsonObject &extraPayload) const;

    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QByteArray m_buffer;
    quint16 m_port = 0;
    int m_connections = 0;
    QElapsedTimer m_clock;
    QList<Received> m_received;
    QHash<QString, AckStyle> m_autoAck;
    struct OrderReply {
        QJsonObject payload;
        ReplyTiming timing;
        QString type;
    };
    std::optional<OrderReply> m_orderReply;
};
