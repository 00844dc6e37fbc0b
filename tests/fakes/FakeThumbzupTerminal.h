#pragma once

#include "FakeThumbzupCertificate.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWebSocketServer>

#include <chrono>

class QWebSocket;

// A Thumbzup terminal's payment application on 127.0.0.1 over TLS: answers the ping, checks the
// keys of an authentication and hands out a key, and ends each sale with the keys it issued as
// `outcome` says, after `saleDelay` (the customer presenting a card).
class FakeThumbzupTerminal : public QObject {
public:
    enum class Outcome {
        Approve,      // "isApproved": "true"
        Decline,      // "isApproved": "false"
        Error,        // an errorBundle
        CloseMidSale, // the connection closes while the card is awaited
        Silent,       // no answer
        ApproveTwice  // the approval, sent twice
    };

    struct Keys {
        QString applicationKey;
        QString merchantID;
        QString secretKey;
        QString accessKey;
    };

    FakeThumbzupTerminal(FakeThumbzupCertificate certificate, Keys keys, QObject *parent = nullptr);
    ~FakeThumbzupTerminal() override;

    // On 127.0.0.1; port 0 takes any. False when the port cannot be had.
    bool listen(quint16 port = 0);
    [[nodiscard]] quint16 port() const { return m_server.serverPort(); }

    Outcome outcome = Outcome::Approve;
    std::chrono::milliseconds saleDelay{0};
    QString pingResult = QStringLiteral("SUCCESS");

    // Every text frame received, in order, as sent.
    [[nodiscard]] const QStringList &received() const { return m_received; }
    [[nodiscard]] int connections() const { return m_connections; }
    [[nodiscard]] int sales() const { return m_sales; }
    // The key handed out by the last authentication.
    [[nodiscard]] QString authenticationKey() const { return m_authenticationKey; }
    // The transaction id of the last answered sale.
    [[nodiscard]] QString lastTransactionUuid() const { return m_lastUuid; }
    // Closes every open connection at once.
    void closeAll();

    static constexpr qint64 kCap = 1024 * 1024;

private:
    void onConnection();
    void onMessage(QWebSocket *socket, const QString &text);
    void answerSale(QPointer<QWebSocket> socket, int amount);
    static void send(QWebSocket *socket, const QJsonObject &message);

    QWebSocketServer m_server;
    Keys m_keys;
    QList<QPointer<QWebSocket>> m_sockets;
    QStringList m_received;
    QString m_authenticationKey;
    QString m_lastUuid;
    int m_connections = 0;
    int m_sales = 0;
};
