#pragma once

#include "LinklyCloudAddresses.h"

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QString>

#include <chrono>
#include <stdexcept>

// A Linkly Cloud call that got no HTTP answer. `sent` tells whether the request may have reached
// the service (a time-out or a broken connection) or surely did not (no address, no token).
class LinklyCloudError : public std::runtime_error {
public:
    LinklyCloudError(const std::string &what, bool sent)
        : std::runtime_error(what)
        , m_sent(sent) {}
    [[nodiscard]] bool sent() const { return m_sent; }

private:
    bool m_sent;
};

// One answer of a Linkly Cloud service, whatever its status.
struct LinklyCloudReply {
    int status = 0;
    QByteArray body;
    [[nodiscard]] bool ok() const { return status >= 200 && status < 300; }
};

// The wire of the two Linkly Cloud services: bodies in the services' key order, a transfer
// time-out on every call and a cap on every answer. Any HTTP status is an answer; only a missing
// answer throws LinklyCloudError. The bearer token goes to the transaction service only.
class LinklyCloudClient {
public:
    static constexpr qint64 kMaxReplyBytes = 1024 * 1024;

    LinklyCloudClient(QNetworkAccessManager &network, LinklyCloudAddresses addresses,
                      std::chrono::milliseconds timeout = std::chrono::seconds(30));

    [[nodiscard]] const LinklyCloudAddresses &addresses() const { return m_addresses; }
    void setBearer(const QString &token) { m_bearer = token; }
    [[nodiscard]] const QString &bearer() const { return m_bearer; }

    QCoro::Task<LinklyCloudReply> pair(QString username, QString password, QString pairCode);
    QCoro::Task<LinklyCloudReply> requestToken(QString secret, QString posId);
    QCoro::Task<LinklyCloudReply> purchase(QString sessionId, qint64 amount, QString txnRef,
                                           QString notificationUri);
    QCoro::Task<LinklyCloudReply> sendKey(QString sessionId, QString key, QString notificationUri);
    QCoro::Task<LinklyCloudReply> transactionStatus(QString sessionId, QString notificationUri);

    static QByteArray pairingBody(const QString &username, const QString &password, const QString &pairCode);
    static QByteArray tokenBody(const QString &secret, const QString &posId, const QString &posVendorId);
    static QByteArray purchaseBody(qint64 amount, const QString &txnRef, const QString &notificationUri);
    static QByteArray sendKeyBody(const QString &key, const QString &notificationUri);
    static QByteArray statusBody(const QString &notificationUri);

private:
    QCoro::Task<LinklyCloudReply> send(QByteArray verb, QString base, QString path, QByteArray body,
                                       bool withBearer);
    [[nodiscard]] static QString sessionPath(const QString &sessionId, const char *tail);

    QNetworkAccessManager &m_network;
    LinklyCloudAddresses m_addresses;
    std::chrono::milliseconds m_timeout;
    QString m_bearer;
};
