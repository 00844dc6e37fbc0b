#pragma once

#include "FakeBackend.h"

#include <QAbstractHttpServer>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QString>

#include <functional>
#include <memory>

class QHttpServerResponder;

// How a purchase on the fake PIN pad ends.
enum class LinklyOutcome {
    Approved, // display, receipt, then an approving transaction answer
    Declined, // display, receipt, then a declining transaction answer
    Late,     // approved, but the transaction answer comes only after `lateMs`
    Never,    // the customer never finishes: no transaction answer, the status stays "in progress"
};

// The Linkly Cloud authentication and transaction services on 127.0.0.1 (ephemeral port), the
// authentication calls under authBaseUrl(), the transaction calls under restBaseUrl(). Pairing
// checks the three credentials, tokens check the secret, every transaction call checks the bearer
// token (else 401). Answers to the PIN pad's progress go to each request's notification address
// with "{{sessionid}}" and "{{type}}" filled in, as a POST of the "LinklyPayment" body, or to
// `deliver` when a test sets it. A second purchase in a session that already has one starts no
// second charge. Every request is recorded.
class FakeLinklyCloud : public QAbstractHttpServer {
    Q_OBJECT
public:
    explicit FakeLinklyCloud(QObject *parent = nullptr);
    ~FakeLinklyCloud() override;

    bool start(quint16 port = 0);
    [[nodiscard]] QString baseUrl() const;
    [[nodiscard]] QString authBaseUrl() const { return baseUrl() + QStringLiteral("/auth"); }
    [[nodiscard]] QString restBaseUrl() const { return baseUrl() + QStringLiteral("/rest"); }

    // The account the PIN pad is paired under.
    QString username = QStringLiteral("kiosk");
    QString password = QStringLiteral("demo1234");
    QString pairCode = QStringLiteral("123456");
    QString secret = QStringLiteral("demo-pairing-secret");
    qint64 expirySeconds = 3600;

    LinklyOutcome outcome = LinklyOutcome::Approved;
    int stepMs = 10;  // between the PIN pad's answers
    int lateMs = 300; // extra wait of a late transaction answer
    QString receiptLine = QStringLiteral("APPROVED 00");

    // One-shot answers that win over the script, in order, per kind of call.
    void failNextToken(const FakeReply &reply) { m_tokenAnswers << reply; }
    void failNextPurchase(const FakeReply &reply) { m_purchaseAnswers << reply; }
    void failNextStatus(const FakeReply &reply) { m_statusAnswers << reply; }
    void failNextKey(const FakeReply &reply) { m_keyAnswers << reply; }
    // The secret no longer pairs (a token request answers 401 from now on).
    void revokeSecret() { m_secretRevoked = true; }

    // Where answers go instead of their notification address.
    std::function<void(QByteArray body)> deliver;

    [[nodiscard]] const QList<RecordedRequest> &requests() const { return m_requests; }
    [[nodiscard]] QList<RecordedRequest> requestsTo(const QString &path) const;
    [[nodiscard]] QStringList requestLines() const;
    // When each request arrived, in milliseconds since the fake was made.
    [[nodiscard]] const QList<qint64> &requestTimes() const { return m_times; }
    void clearRequests() {
        m_requests.clear();
        m_times.clear();
    }
    // Purchases that reached the PIN pad (one per session).
    [[nodiscard]] int charges() const { return m_charges; }
    [[nodiscard]] int tokensIssued() const { return m_tokensIssued; }
    // The LinklyPayment bodies sent, in order.
    [[nodiscard]] const QList<QByteArray> &notifications() const { return m_notifications; }

    // Ends the running purchase of `sessionId` now, as if the customer had finished at the pad.
    void finish(const QString &sessionId, bool approved);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}

private:
    struct Session {
        qint64 amount = 0;
        QString txnRef;
        QString notifyUri;
        bool finished = false;
        bool approved = false;
    };
    FakeReply route(const RecordedRequest &r);
    FakeReply pairing(const RecordedRequest &r);
    FakeReply token(const RecordedRequest &r);
    FakeReply purchase(const QString &sessionId, const RecordedRequest &r);
    FakeReply key(const QString &sessionId, const RecordedRequest &r);
    FakeReply status(const QString &sessionId);
    [[nodiscard]] bool authorised(const RecordedRequest &r) const;
    void play(const QString &sessionId);
    void notify(const QString &sessionId, const QString &type, const QJsonObject &response, int afterMs);
    [[nodiscard]] QJsonObject transactionResponse(const QString &sessionId) const;

    quint16 m_port = 0;
    QList<RecordedRequest> m_requests;
    QElapsedTimer m_clock;
    QList<qint64> m_times;
    QList<std::shared_ptr<QHttpServerResponder>> m_unanswered;
    QList<FakeReply> m_tokenAnswers;
    QList<FakeReply> m_purchaseAnswers;
    QList<FakeReply> m_statusAnswers;
    QList<FakeReply> m_keyAnswers;
    QHash<QString, Session> m_sessions;
    QStringList m_tokens;
    bool m_secretRevoked = false;
    int m_charges = 0;
    int m_tokensIssued = 0;
    QList<QByteArray> m_notifications;
    QNetworkAccessManager m_network;
};
