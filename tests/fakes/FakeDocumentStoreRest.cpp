/*
 * Answers document REST calls from an in-memory map, over HTTP on the loopback address.
 * handleRequest records a request, checks its key, spends a forced failure if one is queued,
 * checks the path prefix, and then acts by method. The map is keyed by full resource name: put,
 * has and fieldsOf prepend root() to a relative path, while the HTTP branches cut the same name
 * out of the URL. start must succeed before baseUrl gives a usable address.
 */
#include "FakeDocumentStoreRest.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaEnum>

FakeDocumentStoreRest::FakeDocumentStoreRest(QString projectId, QString apiKey, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_projectId(std::move(projectId))
    , m_apiKey(std::move(apiKey)) {}

bool FakeDocumentStoreRest::start(quint16 port) {
    // listen returns the bound port, or 0 on failure. Passing 0 lets the system pick a free port.
    m_port = listen(QHostAddress::LocalHost, port);
    return m_port != 0;
}

QString FakeDocumentStoreRest::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QString FakeDocumentStoreRest::root() const {
    return QStringLiteral("projects/") + m_projectId + QStringLiteral("/databases/(default)/documents");
}

void FakeDocumentStoreRest::put(const QString &relativePath, const QJsonObject &typedFields) {
    m_documents.insert(root() + u'/' + relativePath, typedFields);
}

bool FakeDocumentStoreRest::has(const QString &relativePath) const {
    return m_documents.contains(root() + u'/' + relativePath);
}

QJsonObject FakeDocumentStoreRest::fieldsOf(const QString &relativePath) const {
    return m_documents.value(root() + u'/' + relativePath);
}

void FakeDocumentStoreRest::failNext(int status, int count) {
    // Calls add up in order: failNext(503, 2) and then failNext(404) give 503, 503, 404. A count
    // of zero or less adds nothing.
    for (int i = 0; i < count; ++i)
        m_failures << status;
}

bool FakeDocumentStoreRest::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) {
    RecordedRequest rec;
    rec.method =
        QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method())))
            .toUpper();
    rec.path = request.url().path(QUrl::FullyDecoded);
    rec.encodedPath = request.url().path(QUrl::FullyEncoded);
    rec.query = request.query();
    for (const auto &[name, value] : request.headers())
        rec.headers.insert(name.toLower(), value);
    rec.body = request.body();
    // Recorded before any check, so refused and forcibly failed requests also show up in
    // requests().
    m_requests << rec;

    QHttpServerResponder responder = makeResponder(request, socket);
    auto reply = [&responder](const QJsonObject &body, int status = 200) {
        responder.write(QJsonDocument(body), QHttpServerResponder::StatusCode(status));
    };
    auto error = [&reply](int status, const QString &message) {
        reply(QJsonObject{{QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), status},
                                                                {QStringLiteral("message"), message}}}},
              status);
    };

    if (rec.header("x-goog-api-key") != m_apiKey.toUtf8()) {
        error(403, QStringLiteral("API key not valid"));
        return true;
    }
    // A request refused for its key has already returned, so it does not use up a forced failure.
    if (!m_failures.isEmpty()) {
        error(m_failures.takeFirst(), QStringLiteral("forced failure"));
        return true;
    }
    const QString prefix = QStringLiteral("/v1/") + root();
    if (!rec.path.startsWith(prefix)) {
        error(404, QStringLiteral("no such database"));
        return true;
    }
    // What remains starts with root(), so it has the same form as the keys written by put().
    const QString name = rec.path.mid(1 + 3); // drop "/v1/"

    if (rec.method == "GET") {
        // A collection: every document directly below it, ascending by name.
        const QString parent = name + u'/';
        // QMap iterates in key order, so the names need no sorting. Under parent "x/a/", "x/a/1"
        // is listed but "x/a/1/b/2" is not.
        QList<QString> names;
        for (auto it = m_documents.constBegin(); it != m_documents.constEnd(); ++it)
            if (it.key().startsWith(parent) && !it.key().mid(parent.size()).contains(u'/'))
                names << it.key();
        // A missing or unreadable pageSize converts to 0 and is raised to 1, so a page always
        // moves forward.
        const int size =
            pageSize > 0 ? pageSize : qMax(1, rec.queryValue(QStringLiteral("pageSize")).toInt());
        // The token is the index of the page's first document, and a missing one means 0. Five
        // names with size 2 give pages starting at 0, 2 and 4, with tokens "2", "4" and none on
        // the last.
        const int from = rec.queryValue(QStringLiteral("pageToken")).toInt();
        QJsonArray documents;
        for (int i = from; i < names.size() && i < from + size; ++i)
            documents.append(
                QJsonObject{{QStringLiteral("name"), names.at(i)},
                            {QStringLiteral("fields"), m_documents.value(names.at(i))},
                            {QStringLiteral("createTime"), QStringLiteral("2026-01-01T00:00:00Z")},
                            {QStringLiteral("updateTime"), QStringLiteral("2026-01-01T00:00:00Z")}});
        QJsonObject body;
        if (!documents.isEmpty())
            body.insert(QStringLiteral("documents"), documents);
        if (from + size < names.size())
            body.insert(QStringLiteral("nextPageToken"), QString::number(from + size));
        reply(body);
    } else if (rec.method == "DELETE") {
        if (m_documents.remove(name) == 0) {
            error(404, QStringLiteral("no such document"));
            return true;
        }
        reply({});
    } else if (rec.method == "PATCH") {
        // The stored fields are replaced as a whole, not merged, and an unknown name is created. A
        // body without a "fields" object stores an empty document.
        const QJsonObject fields = rec.json().value(QLatin1String("fields")).toObject();
        m_documents.insert(name, fields);
        reply(QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("fields"), fields}});
    } else {
        error(405, QStringLiteral("method not allowed"));
    }
    return true;
}
