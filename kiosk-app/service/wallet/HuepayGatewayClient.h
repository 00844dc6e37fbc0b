#pragma once

#include "HuepayDirectService.h"
#include "WalletHttp.h"
#include "utils/json/OrderedJson.h"

#include <QDateTime>
#include <QJsonObject>
#include <QNetworkAccessManager>

#include <chrono>
#include <functional>

// Where the HuePay gateway is and where it reports payments; installation settings.
struct HuepayAddresses {
    QString gateway;
    QString notificationUrl;

    static inline const QString kGatewayKey = QStringLiteral("HUEPAY_GATEWAY_URL");
    static inline const QString kNotificationKey = QStringLiteral("HUEPAY_NOTIFICATION_URL");
    // Empty members when the installation config has none (or is not loaded).
    static HuepayAddresses fromConstants();
};

// The HuePay gateway over HTTP. A token is fetched for every call and never kept; the body is
// signed over exactly the text that is sent.
class HuepayGatewayClient : public HuepayDirectService {
public:
    using Clock = std::function<QDateTime()>;

    HuepayGatewayClient(
        QNetworkAccessManager &network, HuepayAddresses addresses,
        std::chrono::milliseconds timeout = std::chrono::seconds(30),
        Clock now = [] { return QDateTime::currentDateTime(); });

    QCoro::Task<HuepayDirectResponse> createPayment(qint64 amount, HuepayStoreConfig config,
                                                    QString requestId, QString productName,
                                                    QString transactionOrderId) override;
    QCoro::Task<HuepayPaymentStatusResponse>
    queryPaymentStatus(HuepayStoreConfig config, QString huepayTransactionId, QString fallbackId) override;

    static OrderedJson buildPaymentRequest(qint64 amount, const QString &requestId,
                                           const QString &productName, const QString &transactionOrderId,
                                           const QString &notificationUrl, const QDateTime &now);
    // 23 hours after `now` in its own offset: "2025-03-04T05:06:07+1030".
    static QString expireTime(const QDateTime &now);
    // Lower-case hex MD5 of the body text followed by the secret key.
    static QString generateSignature(const QByteArray &body, const QString &secretKey);
    static QString extractPaymentStatusText(const QJsonObject &answer);
    static bool isSuccessStatus(const QString &status);

private:
    QCoro::Task<QString> authorize(const HuepayStoreConfig &config);

    WalletHttp m_http;
    HuepayAddresses m_addresses;
    Clock m_now;
};
