#pragma once

#include "FakeBackend.h"

#include <QAbstractHttpServer>
#include <QHttpServerResponder>

#include <memory>

// What a fake wallet says when asked about one payment after its pending answers run out.
enum class WalletOutcome {
    Pending,  // never decides
    Paid,     // paid
    Declined, // declined by the customer's wallet
    Expired,  // the code timed out
    Late,     // paid, but the answer comes only after `lateMs`
    Never,    // the status call is never answered
};

// The common part of the wallet gateway fakes: 127.0.0.1 on an ephemeral port, every request
// recorded, answers now, later or never.
class FakeWalletPeer : public QAbstractHttpServer {
    Q_OBJECT
public:
    using QAbstractHttpServer::QAbstractHttpServer;

    // 127.0.0.1 on `port` (0: an ephemeral one).
    bool start(quint16 port = 0);
    [[nodiscard]] QString baseUrl() const;
    [[nodiscard]] const QList<RecordedRequest> &requests() const { return m_requests; }
    [[nodiscard]] QList<RecordedRequest> requestsTo(const QString &path) const;
    // "GET /authorize" per request, in order.
    [[nodiscard]] QStringList requestLines() const;
    void clearRequests() { m_requests.clear(); }

    // The scripted outcome and how many status answers say "pending" before it.
    void setOutcome(WalletOutcome outcome, int pendingAnswers = 0) {
        m_outcome = outcome;
        m_pending = pendingAnswers;
    }
    int lateMs = 200;
    // A long-running peer keeps no log of requests.
    void setRecording(bool on) { m_recording = on; }

signals:
    // A payment (or intent) was made; scripts may start over for it.
    void paymentCreated();

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) final;
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) final {}
    // Answers one recorded request.
    virtual FakeReply route(const RecordedRequest &request) = 0;
    // The outcome the next status answer reports (pending answers counted down first).
    WalletOutcome nextOutcome();

private:
    quint16 m_port = 0;
    bool m_recording = true;
    QList<RecordedRequest> m_requests;
    QList<std::shared_ptr<QHttpServerResponder>> m_unanswered;
    WalletOutcome m_outcome = WalletOutcome::Paid;
    int m_pending = 0;
};
