#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <memory>

class QHttpServerResponder;

// One request as the fake backend received it.
struct RecordedRequest {
    QByteArray method;
    QString path;        // decoded
    QString encodedPath; // as sent on the wire
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    [[nodiscard]] bool hasHeader(const QByteArray &name) const { return headers.contains(name.toLower()); }
    [[nodiscard]] QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    [[nodiscard]] QString queryValue(const QString &key) const {
        return query.queryItemValue(key, QUrl::FullyDecoded);
    }
    [[nodiscard]] QJsonObject json() const;
};

// What the fake answers: a status and a body, now, after a delay, never, or a closed connection.
struct FakeReply {
    int status = 200;
    QByteArray body = "{}";
    QByteArray contentType = "application/json";
    int delayMs = 0;
    bool never = false;
    bool drop = false; // the connection is closed without an answer

    static FakeReply json(const QJsonObject &body, int status = 200);
    static FakeReply records(const QJsonArray &records);
    static FakeReply text(int status, const QByteArray &body);
    static FakeReply late(FakeReply reply, int delayMs);
    static FakeReply silence();
    static FakeReply droppedConnection();
};

// The kiosk's backend on 127.0.0.1 (ephemeral port). Routes match the method and the decoded path;
// a one-shot reply queued for a route wins over its fixture; anything else gets 404. Every request
// is recorded.
class FakeBackend : public QAbstractHttpServer {
    Q_OBJECT
public:
    explicit FakeBackend(QObject *parent = nullptr);
    ~FakeBackend() override;

    // Listens on 127.0.0.1 (port 0: an ephemeral one); false when the port could not be had.
    bool start(quint16 port = 0);
    [[nodiscard]] quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>", for Constants "APIRUI".
    [[nodiscard]] QString baseUrl() const;

    void on(const QByteArray &method, const QString &path, const FakeReply &reply);
    void enqueue(const QByteArray &method, const QString &path, const FakeReply &reply);
    // A reply made from the request, for routes whose answer depends on what was sent. In
    // `pattern` (a decoded path) a "*" segment matches any one segment; fixtures and queued
    // replies win, then routes in the order they were added.
    using Handler = std::function<FakeReply(const RecordedRequest &)>;
    void route(const QByteArray &method, const QString &pattern, Handler handler);
    // A long-running peer keeps no log of requests.
    void setRecording(bool on) { m_recording = on; }

    [[nodiscard]] const QList<RecordedRequest> &requests() const { return m_requests; }
    [[nodiscard]] QList<RecordedRequest> requestsTo(const QString &path) const;
    // "GET /store/v1/profile/s1" for each request, in order.
    [[nodiscard]] QStringList requestLines() const;
    void clearRequests() { m_requests.clear(); }

    // Fixtures for every endpoint the store load, menus, token check, staff call, notification
    // model and offline sync use, for store `storeId` (see FakeBackendFixtures.cpp).
    void loadStoreFixtures(const QString &storeId);
    static QJsonObject storeProfile(const QString &storeId);
    static QJsonObject product(const QString &id, int price);
    static QJsonObject menuCategory(const QString &uuid, int sortOrder, const QJsonArray &products);
    static QJsonObject menu(const QString &uuid, const QString &storeId);
    static QJsonObject advertisement(const QString &id, const QString &status, const QString &type,
                                     const QString &source);
    static QJsonObject apiOrder(const QString &uuid, const QString &storeId, const QString &status);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    static QString key(const QByteArray &method, const QString &path);
    struct Route;
    [[nodiscard]] const Route *routeFor(const RecordedRequest &request) const;
    void answer(std::shared_ptr<QHttpServerResponder> responder, const FakeReply &reply);

    quint16 m_port = 0;
    QHash<QString, FakeReply> m_fixtures;
    QHash<QString, QList<FakeReply>> m_queued;
    struct Route {
        QByteArray method;
        QStringList segments;
        Handler handler;
    };
    QList<Route> m_routes;
    bool m_recording = true;
    QList<RecordedRequest> m_requests;
    QList<std::shared_ptr<QHttpServerResponder>> m_unanswered;
};
