/*
 * Talks to the document store over REST and presents its collections as polled subscriptions.
 * Listing, deleting and writing build their address with documentUrl and go through call, which
 * bounds the transfer and reports failure as DocumentStoreError. Fields pass through encodeValue
 * on the way out and decodeValue on the way in, both recursing through nested maps and arrays. A
 * PollingSubscription keeps a reference to its store, so the store must outlive it, and a failed
 * listing ends the subscription for good.
 */
#include "FirestoreRestStore.h"

#include "service/BoundedReply.h"

#include "utils/Constants.h"
#include "utils/Redaction.h"
#include "utils/Task.h"

#include <QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

#include <cmath>
#include <memory>

Q_LOGGING_CATEGORY(lcDocumentStore, "vornex.documentstore")

namespace {
OrderedJson typed(const char *kind, OrderedJson value) {
    OrderedJson o = OrderedJson::object();
    o.insert(QString::fromLatin1(kind), std::move(value));
    return o;
}

// Objects recurse by way of encodeFields, arrays directly. The array [1] becomes
// {"arrayValue":{"values":[{"integerValue":"1"}]}}.
OrderedJson encodeValue(const OrderedJson &v) {
    switch (v.kind()) {
    case OrderedJson::Kind::Null:
        return typed("nullValue", nullptr);
    case OrderedJson::Kind::Bool:
        return typed("booleanValue", v.toBool());
    case OrderedJson::Kind::Integer:
        // 64-bit integers travel as decimal text.
        return typed("integerValue", QString::number(v.toInteger()));
    case OrderedJson::Kind::Double:
        return typed("doubleValue", v.toDouble());
    case OrderedJson::Kind::String:
        return typed("stringValue", v.toString());
    case OrderedJson::Kind::Array: {
        OrderedJson values = OrderedJson::array();
        for (qsizetype i = 0; i < v.size(); ++i)
            values.append(encodeValue(v.at(i)));
        return typed("arrayValue", typed("values", std::move(values)));
    }
    case OrderedJson::Kind::Object:
        return typed("mapValue", typed("fields", FirestoreRestStore::encodeFields(v)));
    }
    return typed("nullValue", nullptr);
}

// Takes the first kind key found, in the order tested here, and drops the wrapper. Timestamps,
// references and bytes become plain text, so their kind is lost and encoding that text again would
// give a stringValue. An unknown or absent kind becomes null.
QJsonValue decodeValue(const QJsonObject &typed) {
    if (typed.contains(QLatin1String("stringValue")))
        return typed.value(QLatin1String("stringValue")).toString();
    if (typed.contains(QLatin1String("integerValue"))) {
        const QJsonValue raw = typed.value(QLatin1String("integerValue"));
        bool ok = false;
        const qint64 n = raw.isString() ? raw.toString().toLongLong(&ok) : qint64(0);
        // Beyond 2^53 a JSON number would lose digits; such a value stays text.
        if (ok && std::llabs(n) < (qint64(1) << 53))
            return double(n);
        // Text that is no 64-bit number or lies at 2^53 or beyond passes through unchanged:
        // "9007199254740991" becomes a number, "9007199254740992" stays text. A value sent as a
        // JSON number is taken as a double.
        return raw.isString() ? raw : QJsonValue(raw.toDouble());
    }
    if (typed.contains(QLatin1String("doubleValue"))) {
        const QJsonValue raw = typed.value(QLatin1String("doubleValue"));
        // JSON numbers cannot express NaN or infinity, so these come as text and stay text.
        return raw.isString() ? QJsonValue(raw.toString()) : QJsonValue(raw.toDouble());
    }
    if (typed.contains(QLatin1String("booleanValue")))
        return typed.value(QLatin1String("booleanValue")).toBool();
    if (typed.contains(QLatin1String("timestampValue")))
        return typed.value(QLatin1String("timestampValue")).toString();
    if (typed.contains(QLatin1String("referenceValue")))
        return typed.value(QLatin1String("referenceValue")).toString();
    if (typed.contains(QLatin1String("bytesValue")))
        return typed.value(QLatin1String("bytesValue")).toString();
    if (typed.contains(QLatin1String("geoPointValue")))
        return typed.value(QLatin1String("geoPointValue")).toObject();
    if (typed.contains(QLatin1String("mapValue")))
        return FirestoreRestStore::decodeFields(
            typed.value(QLatin1String("mapValue")).toObject().value(QLatin1String("fields")).toObject());
    if (typed.contains(QLatin1String("arrayValue"))) {
        QJsonArray out;
        const QJsonArray values =
            typed.value(QLatin1String("arrayValue")).toObject().value(QLatin1String("values")).toArray();
        for (const QJsonValue &v : values)
            out.append(decodeValue(v.toObject()));
        return out;
    }
    return QJsonValue::Null;
}

// Polls one collection; a listing never overlaps the previous one.
class PollingSubscription : public DocumentSubscription {
public:
    PollingSubscription(FirestoreRestStore &store, QStringList collection)
        : m_store(store)
        , m_collection(std::move(collection)) {
        m_timer.setInterval(store.pollInterval());
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
        // A listener reports what is there at once, not one interval later.
        QTimer::singleShot(0, this, [this] { poll(); });
    }

private:
    void poll() {
        // A timer tick that falls during a running listing is dropped, not queued, so snapshots
        // come out in the order they were asked for.
        if (m_busy || m_failed)
            return;
        m_busy = true;
        detach(run(), "document listing");
    }

    QCoro::Task<> run() {
        // The subscription can be destroyed while the listing is under way; after the wait,
        // members may be touched only if self still points to it.
        QPointer<DocumentSubscription> self(this);
        QList<StoreDocument> documents;
        QString failure;
        try {
            documents = co_await m_store.list(m_collection);
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        if (!self)
            co_return;
        m_busy = false;
        if (!failure.isEmpty()) {
            // The state is final before the signal goes out, so a receiver that reacts at once
            // finds polling already stopped.
            m_failed = true;
            m_timer.stop();
            emit failed(failure);
            co_return;
        }
        emit snapshot(documents);
    }

    FirestoreRestStore &m_store;
    QStringList m_collection;
    QTimer m_timer;
    bool m_busy = false;
    bool m_failed = false;
};
} // namespace

std::optional<FirestoreRestConfig> FirestoreRestConfig::fromConstants() {
    FirestoreRestConfig c;
    try {
        const auto base = Constants::value(kBaseKey);
        const auto project = Constants::value(kProjectKey);
        const auto key = Constants::value(kApiKeyKey);
        if (!base || !project || !key) {
            // The message names the configuration keys, not their values, so the API key stays out
            // of the log.
            qCWarning(lcDocumentStore) << "installation config has no document store"
                                       << "(" << kBaseKey << kProjectKey << kApiKeyKey << ")";
            return std::nullopt;
        }
        c.baseUrl = base->trimmed();
        while (c.baseUrl.endsWith(u'/'))
            c.baseUrl.chop(1);
        c.projectId = project->trimmed();
        c.apiKey = key->trimmed();
    } catch (const ConfigError &e) {
        qCWarning(lcDocumentStore) << "no installation config:" << e.what();
        return std::nullopt;
    }
    // StrictMode rejects malformed text instead of repairing it. An address without a scheme, such
    // as "host:8080", is refused too, because "host" is then read as the scheme and no host
    // remains.
    const QUrl url(c.baseUrl, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        qCWarning(lcDocumentStore) << "installation config key" << kBaseKey << "is not an http(s) address";
        return std::nullopt;
    }
    return c;
}

FirestoreRestStore::FirestoreRestStore(FirestoreRestConfig config, std::chrono::milliseconds pollInterval,
                                       std::chrono::milliseconds transferTimeout, qint64 maxReplyBytes)
    : m_config(std::move(config))
    , m_pollInterval(pollInterval)
    , m_transferTimeout(transferTimeout)
    , m_maxReplyBytes(maxReplyBytes) {}

FirestoreRestStore::~FirestoreRestStore() = default;

// Without a usable configuration the pointer stays empty, so each later call tries again; once
// made, the client is kept until the process ends.
FirestoreRestStore *FirestoreRestStore::processClient() {
    static std::unique_ptr<FirestoreRestStore> client;
    if (!client) {
        if (const auto config = FirestoreRestConfig::fromConstants())
            client = std::make_unique<FirestoreRestStore>(*config);
    }
    return client.get();
}

// Each segment is percent-encoded by itself, so a space or '?' in an id stays inside its own path
// part: "a b" becomes "a%20b". A refused segment gives an empty QUrl.
QUrl FirestoreRestStore::documentUrl(const QStringList &segments) const {
    QString path = QStringLiteral("/v1/projects/") +
                   QString::fromLatin1(QUrl::toPercentEncoding(m_config.projectId)) +
                   QStringLiteral("/databases/(default)/documents");
    for (const QString &s : segments) {
        // A document id can hold no '/', so such a segment could only reach another collection.
        if (s.isEmpty() || s.contains(u'/') || s == QLatin1String(".") || s == QLatin1String(".."))
            return {};
        path += u'/' + QString::fromLatin1(QUrl::toPercentEncoding(s));
    }
    return QUrl(m_config.baseUrl + path, QUrl::StrictMode);
}

// For project "p", the name "projects/p/databases/(default)/documents/orders/7" gives "orders" and
// "7". A name outside that root or with an empty segment gives none. A returned path has at least
// one segment, which is why list may call last() on it.
std::optional<QStringList> FirestoreRestStore::relativePath(const QString &name) const {
    const QString root =
        QStringLiteral("projects/") + m_config.projectId + QStringLiteral("/databases/(default)/documents/");
    if (!name.startsWith(root))
        return std::nullopt;
    const QStringList segments = name.mid(root.size()).split(u'/');
    for (const QString &s : segments)
        if (s.isEmpty())
            return std::nullopt;
    return segments;
}

// The parameters are taken by value because the coroutine still needs them after the caller's
// temporaries may be gone.
QCoro::Task<QByteArray> FirestoreRestStore::call(QByteArray verb, QUrl url, QByteArray body) {
    if (!url.isValid())
        throw DocumentStoreError(QStringLiteral("invalid document address"));
    QNetworkRequest request(url);
    request.setRawHeader("X-Goog-Api-Key", m_config.apiKey.toUtf8());
    // Redirects are followed only to the same scheme, host and port, so the key header is not
    // carried to another server.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));

    ReplyPtr reply(m_network.sendCustomRequest(request, verb, body));
    QNetworkReply *raw = reply.get();
    const ReplyEnd end = co_await awaitBounded(raw, m_transferTimeout, m_maxReplyBytes);
    // The two aborted ends are tested before the status, because a reply cut off in mid-transfer
    // may already carry a 200 from its headers.
    if (end == ReplyEnd::TimedOut)
        throw DocumentStoreError(QStringLiteral("document store did not answer in time"));
    if (end == ReplyEnd::TooLarge)
        throw DocumentStoreError(QStringLiteral("document store reply too large"));
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status attribute means no HTTP answer arrived, as with a refused connection; the error
    // then keeps status 0.
    if (!status.isValid())
        throw DocumentStoreError(QStringLiteral("document store unreachable: ") +
                                 Redaction::text(raw->errorString()));
    const int code = status.toInt();
    if (code < 200 || code > 299)
        throw DocumentStoreError(QStringLiteral("document store answered %1").arg(code), code);
    co_return raw->readAll();
}

QCoro::Task<QList<StoreDocument>> FirestoreRestStore::list(QStringList collection) {
    QList<StoreDocument> out;
    QString pageToken;
    // With 100 documents a page and 20 pages, one listing asks for at most 2000 documents; at that
    // limit the ones collected so far are returned.
    for (int page = 0; page < kMaxPages; ++page) {
        QUrl url = documentUrl(collection);
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("pageSize"), QString::number(kPageSize));
        // Ordering by name gives the ascending ids that DocumentStore::listen promises.
        query.addQueryItem(QStringLiteral("orderBy"), QStringLiteral("__name__"));
        // The token is encoded here because QUrlQuery leaves a '+' as it is, and a server may read
        // that as a space.
        if (!pageToken.isEmpty())
            query.addQueryItem(QStringLiteral("pageToken"),
                               QString::fromLatin1(QUrl::toPercentEncoding(pageToken)));
        url.setQuery(query);
        // A failure on a later page discards the earlier ones, since the exception ends the
        // coroutine before out is returned.
        const QByteArray body = co_await call("GET", url, {});
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            throw DocumentStoreError(QStringLiteral("document listing is not a JSON object"));
        const QJsonObject o = doc.object();
        const QJsonValue documents = o.value(QLatin1String("documents"));
        // An empty collection may answer without "documents", which gives an empty list; a value
        // that is present but no array is an error.
        if (!documents.isUndefined() && !documents.isArray())
            throw DocumentStoreError(QStringLiteral("document listing has no document list"));
        for (const QJsonValue &d : documents.toArray()) {
            const QJsonObject document = d.toObject();
            const QString name = document.value(QLatin1String("name")).toString();
            const std::optional<QStringList> path = relativePath(name);
            if (!path) {
                qCWarning(lcDocumentStore) << "document outside the database skipped";
                continue;
            }
            out.append(StoreDocument{path->last(), *path,
                                     decodeFields(document.value(QLatin1String("fields")).toObject())});
        }
        pageToken = o.value(QLatin1String("nextPageToken")).toString();
        if (pageToken.isEmpty())
            co_return out;
    }
    qCWarning(lcDocumentStore) << "collection listing stopped after" << kMaxPages << "pages";
    co_return out;
}

// Polling starts from the event loop, not inside this call, so the caller can connect to the
// signals before the first snapshot.
std::unique_ptr<DocumentSubscription> FirestoreRestStore::listen(const QStringList &collection) {
    return std::make_unique<PollingSubscription>(*this, collection);
}

QCoro::Task<> FirestoreRestStore::deleteDocument(QStringList document) {
    try {
        co_await call("DELETE", documentUrl(document), {});
    } catch (const DocumentStoreError &e) {
        // Swallowing 404 lets a repeated delete succeed; other failures still reach the caller.
        if (e.status() != 404)
            throw;
    }
}

QCoro::Task<> FirestoreRestStore::setDocument(QStringList document, OrderedJson fields) {
    // A write without a field mask replaces the whole document, creating it when absent.
    OrderedJson body = OrderedJson::object();
    body.insert(QStringLiteral("fields"), encodeFields(fields));
    co_await call("PATCH", documentUrl(document), body.toJson());
}

OrderedJson FirestoreRestStore::encodeFields(const OrderedJson &fields) {
    OrderedJson out = OrderedJson::object();
    for (const QString &key : fields.keys())
        out.insert(key, encodeValue(fields[key]));
    return out;
}

// A field whose value is not an object is read as an empty one, so it decodes to null and does not
// fail the listing.
QJsonObject FirestoreRestStore::decodeFields(const QJsonObject &fields) {
    QJsonObject out;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        out.insert(it.key(), decodeValue(it.value().toObject()));
    return out;
}
