#pragma once

#include "service/socket/SocketAckRegistry.h"
#include "service/socket/SocketCommandRetryPolicy.h"
#include "service/socket/SocketCreateOrderResult.h"
#include "service/socket/SocketFrameCodec.h"
#include "service/socket/SocketIdentificationPayloadBuilder.h"
#include "service/socket/SocketMessageBuilder.h"
#include "utils/json/OrderedJson.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

struct Order;
class Preferences;

Q_DECLARE_LOGGING_CATEGORY(lcStation)

// Everything a test must control about the station link; the defaults are the production values.
struct SocketClientConfig {
    std::chrono::milliseconds heartbeatInterval{std::chrono::seconds(30)};
    std::chrono::milliseconds reconnectDelay{std::chrono::seconds(8)};
    std::chrono::milliseconds connectTimeout{std::chrono::seconds(5)};
    std::chrono::milliseconds identificationAckTimeout{std::chrono::seconds(2)};
    // The reply to a paid order may come this long after the last acknowledgement limit.
    std::chrono::milliseconds replyGrace{std::chrono::seconds(2)};
    SocketCommandRetryPolicy retryPolicy{};
    int defaultPort = 7000;
    qsizetype maxLineBytes = SocketFrameCodec::kDefaultMaxLine;
    SocketMessageBuilder::Clock nowMicros = SocketMessageBuilder::systemMicros;
    SocketIdentificationPayloadBuilder::Platform platform =
        SocketIdentificationPayloadBuilder::currentPlatform();
};

// A paid kiosk order as `sendCreateOrderAsPaid` hands it to the station.
struct SocketCreateOrderRequest {
    OrderedJson items = OrderedJson::array(); // the cart's station form of each line
    QString note;
    QString orderUuid;
    QString payType; // "CASH", "QR_CODE" or "CARD"
    QString storeTableId;
    QString tableCode;
    QString transactionId;
    QString type;
    // The kiosk's own order and the sale's method: what the station's copy lacks comes from them.
    std::optional<Order> sentOrder = {};
    std::optional<PaymentMethod> method = {};
};

// The kiosk's one TCP link to the point-of-sale station: connects and reconnects, identifies the
// kiosk, asks once per connection for the menu, keeps a heartbeat, publishes every message the
// station sends and matches acknowledgements to the commands waiting for them.
// Inside this class always write QObject::connect: the link's own connect() hides it.
class SocketClientService : public QObject {
    Q_OBJECT
public:
    explicit SocketClientService(Preferences &preferences, SocketClientConfig config = {},
                                 QObject *parent = nullptr);
    ~SocketClientService() override;

    // Loads the stored address and connects when there is one; never throws.
    QCoro::Task<> init();
    // Stores a new address (default port) and connects to it; true when connected.
    QCoro::Task<bool> setAndConnect(QString ip);
    // One attempt; false when it failed or another attempt is running.
    QCoro::Task<bool> connect(QString host, int port);
    // Tears the link down and stops a pending attempt; the stored address stays.
    void disconnect();
    // Sends "request_menu" once per connection.
    void requestMenuSnapshot();

    // Throws SocketError (see SocketError.h) or the order reader's JsonReadError.
    QCoro::Task<SocketCreateOrderResult> sendCreateOrderAsPaid(SocketCreateOrderRequest request);
    QCoro::Task<> sendUpdateOrder(OrderedJson itemsModificationEvent, OrderedJson items, QString note,
                                  const Order &order, QString storeTableId = {});

    [[nodiscard]] bool isConnected() const { return m_socket && m_isConnected; }
    [[nodiscard]] bool isConnecting() const { return m_isConnecting; }
    [[nodiscard]] bool hasConfiguredEndpoint() const { return !m_host.isEmpty(); }
    [[nodiscard]] const QString &host() const { return m_host; }
    [[nodiscard]] int port() const { return m_port; }
    [[nodiscard]] const QString &deviceId() const { return m_deviceId; }
    [[nodiscard]] QString deviceName() const { return _resolveDeviceName(); }

signals:
    // Every message received, in order of arrival.
    void messageReceived(const QJsonObject &message);
    // The connected flag at each change (not de-duplicated).
    void connectionChanged(bool connected);
    // The payload of each "menu_response", for the application state to apply.
    void menuSnapshotReceived(const QJsonObject &payload);

private:
    void _ensureDeviceId();
    [[nodiscard]] QString _resolveDeviceName() const;
    [[nodiscard]] QString _storeId() const;
    [[nodiscard]] bool _readPersistedIsLocalMode() const;

    void _abortPendingAttempt();
    void _cleanup();
    void _onDisconnected();
    void _scheduleReconnect();
    void _startHeartbeat();
    void _notifyConnectionChanged();
    void _attachSocket(QTcpSocket *socket);
    void _onReadyRead();
    void _onSocketError();
    void _appendAndHandleIncoming(const QByteArray &bytes);
    void _logIncomingPayload(const QJsonObject &message) const;

    QCoro::Task<> _bootstrapAfterConnect();
    QCoro::Task<> _sendIdentification();
    [[nodiscard]] OrderedJson _buildIdentificationPayload() const;

    [[nodiscard]] OrderedJson _buildMessage(const QString &prefix, OrderedJson payload,
                                            SocketMessageType type) const;
    void _send(const OrderedJson &message);
    QCoro::Task<QJsonObject> _sendAndWaitAck(OrderedJson message, std::chrono::milliseconds limit);
    static void _throwIfAckFailed(const QJsonObject &ack, const QString &label);
    QCoro::Task<QJsonObject> _sendCommandAndWaitAckWithRetry(OrderedJson message, QString label);
    QCoro::Task<SocketCreateOrderResult> _sendOrderCreatedAndWait(OrderedJson message,
                                                                  std::optional<Order> sent = {},
                                                                  std::optional<PaymentMethod> method = {});
    [[nodiscard]] std::shared_ptr<SocketCompleter> _waitForMessage(const QString &messageId,
                                                                   std::chrono::milliseconds limit);

    [[nodiscard]] qint64 _nowMillis() const { return m_config.nowMicros() / 1000; }

    Preferences &m_preferences;
    SocketClientConfig m_config;
    SocketFrameCodec m_codec;
    SocketMessageBuilder m_builder;
    SocketAckRegistry m_registry;
    SocketIdentificationPayloadBuilder m_identification;

    QPointer<QTcpSocket> m_socket;
    QString m_host;
    int m_port;
    bool m_isConnecting = false;
    bool m_isConnected = false;
    bool m_shuttingDown = false;
    QString m_deviceId;
    QString m_deviceName;
    std::optional<qint64> m_connectedAt;
    bool m_menuRequested = false;
    QTimer m_reconnectTimer;
    QTimer m_heartbeatTimer;

    // The running connect attempt, so disconnect and setAndConnect can stop it.
    quint64 m_attemptId = 0;
    std::shared_ptr<SocketCompleter> m_pendingConnect;
    // Bumped at every teardown, so a chunk's later messages never reach a newer link.
    quint64 m_linkGeneration = 0;
};
