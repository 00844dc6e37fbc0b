#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QUrl>

#include <chrono>
#include <stdexcept>

// A transport failure of a wallet call (no answer, time-out, answer too large).
class WalletHttpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One answer of a wallet gateway, whatever its status.
struct WalletHttpReply {
    int status = 0;
    QByteArray body;
};

// Sends one request to a wallet gateway with a transfer time-out and a cap on the answer's size.
// Any HTTP status is an answer; only a transport failure throws WalletHttpError.
class WalletHttp {
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    static constexpr qint64 kMaxReplyBytes = 1024 * 1024;

    WalletHttp(QNetworkAccessManager &network, std::chrono::milliseconds timeout)
        : m_network(network)
        , m_timeout(timeout) {}

    QCoro::Task<WalletHttpReply> get(QUrl url, Headers headers);
    QCoro::Task<WalletHttpReply> post(QUrl url, Headers headers, QByteArray body);

    // `base` + `path`, where `path` is already encoded; `base` may end with "/".
    static QUrl join(const QString &base, const QString &encodedPath);
    // One id as a single percent-encoded path segment.
    static QString segment(const QString &id);

private:
    QCoro::Task<WalletHttpReply> send(QByteArray verb, QUrl url, Headers headers, QByteArray body);

    QNetworkAccessManager &m_network;
    std::chrono::milliseconds m_timeout;
};
