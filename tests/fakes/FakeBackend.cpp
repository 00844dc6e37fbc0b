/*
 * Answers HTTP requests on the loopback address with prepared replies, so client code can be
 * tested without a real server. Replies are set up through on, enqueue and route; handleRequest
 * then records the request while recording is on, picks a reply by method and decoded path, and
 * sends, delays, withholds or drops it. The FakeReply factories describe those outcomes as plain
 * data. The static fixture functions build JSON records, and loadStoreFixtures registers a set of
 * them for one store. start has to succeed before baseUrl gives a usable address.
 */
#include "FakeBackend.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QTimer>

QJsonObject RecordedRequest::json() const {
    // A body that is not JSON, or whose top level is an array, gives an empty object rather than
    // an error.
    return QJsonDocument::fromJson(body).object();
}

FakeReply FakeReply::json(const QJsonObject &body, int status) {
    FakeReply r;
    r.status = status;
    r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return r;
}

FakeReply FakeReply::records(const QJsonArray &records) {
    return json(QJsonObject{{QStringLiteral("records"), records}});
}

FakeReply FakeReply::text(int status, const QByteArray &body) {
    FakeReply r;
    r.status = status;
    r.body = body;
    r.contentType = "text/plain";
    return r;
}

// Takes the reply by value and returns the changed copy, so it can wrap what another factory made.
// The delay has no effect on a dropped or silent reply, since handleRequest tests those first.
FakeReply FakeReply::late(FakeReply reply, int delayMs) {
    reply.delayMs = delayMs;
    return reply;
}

FakeReply FakeReply::droppedConnection() {
    FakeReply r;
    r.drop = true;
    return r;
}

FakeReply FakeReply::silence() {
    FakeReply r;
    r.never = true;
    return r;
}

FakeBackend::FakeBackend(QObject *parent)
    : QAbstractHttpServer(parent) {}

FakeBackend::~FakeBackend() = default;

bool FakeBackend::start(quint16 port) {
    m_port = listen(QHostAddress::LocalHost, port);
    return m_port != 0;
}

QString FakeBackend::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

// The lookup form shared by fixtures, queued replies and requestLines, such as "GET
// /store/s1/table". Callers must give the method in upper case, as handleRequest does, or the
// entry is not found.
QString FakeBackend::key(const QByteArray &method, const QString &path) {
    return QString::fromLatin1(method) + u' ' + path;
}

void FakeBackend::on(const QByteArray &method, const QString &path, const FakeReply &reply) {
    m_fixtures.insert(key(method, path), reply);
}

// Queued replies are used in order, one request each; with two queued, the third request falls
// back to the fixture for the same key, if there is one.
void FakeBackend::enqueue(const QByteArray &method, const QString &path, const FakeReply &reply) {
    m_queued[key(method, path)].append(reply);
}

void FakeBackend::route(const QByteArray &method, const QString &pattern, Handler handler) {
    m_routes.append(Route{method, pattern.split(u'/'), std::move(handler)});
}

QList<RecordedRequest> FakeBackend::requestsTo(const QString &path) const {
    QList<RecordedRequest> out;
    for (const RecordedRequest &r : m_requests)
        if (r.path == path)
            out << r;
    return out;
}

QStringList FakeBackend::requestLines() const {
    QStringList out;
    for (const RecordedRequest &r : m_requests)
        out << key(r.method, r.path);
    return out;
}

bool FakeBackend::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) {
    RecordedRequest rec;
    rec.method = QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method()));
    // The enum key is spelt like "Get", while fixtures and routes are registered as "GET".
    rec.method = rec.method.toUpper();
    rec.path = request.url().path(QUrl::FullyDecoded);
    rec.encodedPath = request.url().path(QUrl::FullyEncoded);
    rec.query = request.query();
    // Lower-case names let hasHeader and header ignore case. When a name is sent twice, the later
    // value replaces the earlier one.
    for (const auto &[name, value] : request.headers())
        rec.headers.insert(name.toLower(), value);
    rec.body = request.body();
    // Recorded before a reply is chosen, so requests that end in a 404, a drop or silence are
    // logged too, and a handler already finds its own request in the log.
    if (m_recording)
        m_requests << rec;

    const QString k = key(rec.method, rec.path);
    FakeReply reply;
    if (auto it = m_queued.find(k); it != m_queued.end() && !it->isEmpty())
        reply = it->takeFirst();
    else if (auto f = m_fixtures.constFind(k); f != m_fixtures.constEnd())
        reply = *f;
    else if (const Route *r = routeFor(rec))
        reply = r->handler(rec);
    else
        reply = FakeReply::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("no route ") + k}}, 404);

    // Handled before a responder exists: abort closes the socket at once and nothing is written.
    // Returning true here and below tells the server the request was taken, so it does not go on
    // to missingHandler.
    if (reply.drop) {
        socket->abort();
        return true;
    }
    // A responder can be moved but not copied; the shared pointer lets the timer's lambda or
    // m_unanswered keep it alive after this function returns.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    if (reply.never) {
        // Held for as long as this backend lives, so the client is left waiting for an answer.
        m_unanswered << responder;
        return true;
    }
    if (reply.delayMs > 0) {
        // With this as its context the timer does not fire once the backend is destroyed, so
        // answer cannot run on a dead object.
        QTimer::singleShot(reply.delayMs, this, [this, responder, reply] { answer(responder, reply); });
        return true;
    }
    answer(responder, reply);
    return true;
}

// Returns the first fitting route in the order of adding, so a specific pattern has to be added
// before a wider one. The pointer refers into m_routes and is good only until the next call to
// route.
const FakeBackend::Route *FakeBackend::routeFor(const RecordedRequest &request) const {
    const QStringList segments = request.path.split(u'/');
    for (const Route &r : m_routes) {
        if (r.method != request.method || r.segments.size() != segments.size())
            continue;
        bool match = true;
        for (qsizetype i = 0; match && i < segments.size(); ++i)
            match =
                r.segments[i] == QLatin1String("*") ? !segments[i].isEmpty() : r.segments[i] == segments[i];
        if (match)
            return &r;
    }
    return nullptr;
}

// Left empty because handleRequest returns true on every path, its own 404 included.
void FakeBackend::missingHandler(const QHttpServerRequest &, QTcpSocket *) {}

void FakeBackend::answer(std::shared_ptr<QHttpServerResponder> responder, const FakeReply &reply) {
    responder->write(reply.body, reply.contentType, QHttpServerResponder::StatusCode(reply.status));
}

// ---- fixtures ----

QJsonObject FakeBackend::storeProfile(const QString &storeId) {
    QJsonObject config;
    for (const char *k : {"acceptOrdering", "acceptCardPayment", "acceptCashPayment", "acceptTakeaway",
                          "acceptAssemblyPayment"})
        config.insert(QLatin1String(k), QStringLiteral("AVAILABLE"));
    // The switches are texts, AVAILABLE or UNAVAILABLE, not booleans; this is the one that is off.
    config.insert(QStringLiteral("acceptPOD"), QStringLiteral("UNAVAILABLE"));
    return QJsonObject{
        {QStringLiteral("id"), storeId},
        {QStringLiteral("name"), QStringLiteral("Harbour Noodles")},
        {QStringLiteral("abn"), QStringLiteral("12 345 678 901")},
        {QStringLiteral("phone"), QStringLiteral("02 9000 0000")},
        {QStringLiteral("storeConfig"), config},
        {QStringLiteral("location"),
         QJsonObject{{QStringLiteral("address"),
                      QJsonObject{{QStringLiteral("address1"), QStringLiteral("1 Quay St")},
                                  {QStringLiteral("city"), QStringLiteral("Sydney")},
                                  {QStringLiteral("postCode"), QStringLiteral("2000")},
                                  {QStringLiteral("state"), QStringLiteral("NSW")}}}}},
    };
}

QJsonObject FakeBackend::product(const QString &id, int price) {
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), QStringLiteral("Product ") + id},
                       {QStringLiteral("price"), price},
                       {QStringLiteral("type"), QStringLiteral("BASIC")},
                       {QStringLiteral("config"), QJsonObject{}}};
}

QJsonObject FakeBackend::menuCategory(const QString &uuid, int sortOrder, const QJsonArray &products) {
    return QJsonObject{{QStringLiteral("uuid"), uuid},
                       {QStringLiteral("name"), QStringLiteral("Category ") + uuid},
                       {QStringLiteral("sortOrder"), sortOrder},
                       {QStringLiteral("products"), products}};
}

QJsonObject FakeBackend::menu(const QString &uuid, const QString &storeId) {
    return QJsonObject{{QStringLiteral("uuid"), uuid},
                       {QStringLiteral("name"), QStringLiteral("Menu ") + uuid},
                       {QStringLiteral("description"), QString()},
                       {QStringLiteral("store"), storeId}};
}

QJsonObject FakeBackend::advertisement(const QString &id, const QString &status, const QString &type,
                                       const QString &source) {
    return QJsonObject{{QStringLiteral("status"), status},
                       {QStringLiteral("frequency"), 1},
                       {QStringLiteral("weight"), 1},
                       {QStringLiteral("advertisement"),
                        QJsonObject{{QStringLiteral("id"), id},
                                    {QStringLiteral("name"), QStringLiteral("Ad ") + id},
                                    {QStringLiteral("type"), type},
                                    {QStringLiteral("source"), source},
                                    {QStringLiteral("agency"),
                                     QJsonObject{{QStringLiteral("id"), QStringLiteral("agency-1")}}}}}};
}

// The amounts agree and have to change together: one line of 1 x 1650 makes the subtotal and the
// amount, and gstAmount 150 is one eleventh of 1650, the tax inside a price that includes 10%.
// paymentStatus is PAID whatever status is passed.
QJsonObject FakeBackend::apiOrder(const QString &uuid, const QString &storeId, const QString &status) {
    const QJsonObject lineProduct{
        {QStringLiteral("uuid"), QStringLiteral("8a3e6f2c-4b1d-4e7a-9c5f-1d2e3f4a5b60")},
        {QStringLiteral("name"), QStringLiteral("Laksa")},
        {QStringLiteral("price"), 1650},
        {QStringLiteral("type"), QStringLiteral("BASIC")}};
    const QJsonObject line{{QStringLiteral("itemId"), QStringLiteral("6f1c2b7e-1d7a-4c55-9a53-6b0d1c1f0a01")},
                           {QStringLiteral("quantity"), 1},
                           {QStringLiteral("unitPrice"), 1650},
                           {QStringLiteral("product"), lineProduct}};
    return QJsonObject{{QStringLiteral("uuid"), uuid},
                       {QStringLiteral("store"), QJsonObject{{QStringLiteral("id"), storeId}}},
                       {QStringLiteral("type"), QStringLiteral("DINEIN")},
                       {QStringLiteral("createdAt"), 1714531510000.0},
                       {QStringLiteral("amount"), 1650},
                       {QStringLiteral("subtotal"), 1650},
                       {QStringLiteral("orderNumber"), 17},
                       {QStringLiteral("gstAmount"), 150},
                       {QStringLiteral("paymentStatus"), QStringLiteral("PAID")},
                       {QStringLiteral("status"), status},
                       {QStringLiteral("items"), QJsonArray{line}},
                       {QStringLiteral("itemsModificationEvents"), QJsonArray{}}};
}

// Registers exact paths, nearly all holding the store id, so fixtures for two stores can live side
// by side; only the token route is shared. A test can still replace one with on, or override it
// for a single request with enqueue.
void FakeBackend::loadStoreFixtures(const QString &storeId) {
    on("GET", QStringLiteral("/store/v1/profile/") + storeId, FakeReply::json(storeProfile(storeId)));
    // The validation code holds '+' and '&', which have a meaning of their own in a query string,
    // so it arrives there intact only when percent-encoded.
    const QJsonObject table{{QStringLiteral("id"), QStringLiteral("t-5")},
                            {QStringLiteral("code"), QStringLiteral("T5")},
                            {QStringLiteral("capacity"), 4},
                            {QStringLiteral("active"), true},
                            {QStringLiteral("sortOrder"), 1},
                            {QStringLiteral("deleted"), false},
                            {QStringLiteral("validationCode"), QStringLiteral("v+5&x")}};
    on("GET", QStringLiteral("/store/") + storeId + QStringLiteral("/table"), FakeReply::records({table}));
    on("GET", QStringLiteral("/store/v1/") + storeId + QStringLiteral("/printZone/list"),
       FakeReply::records({QJsonObject{{QStringLiteral("uuid"), QStringLiteral("z-1")},
                                       {QStringLiteral("name"), QStringLiteral("Kitchen")}}}));
    on("GET", QStringLiteral("/store/v3/") + storeId + QStringLiteral("/product/tag"),
       FakeReply::records({QJsonObject{{QStringLiteral("id"), QStringLiteral("tag-1")},
                                       {QStringLiteral("name"), QStringLiteral("Popular")},
                                       {QStringLiteral("sortOrder"), 1}}}));
    on("GET", QStringLiteral("/store/v1/profile/") + storeId + QStringLiteral("/menu"),
       FakeReply::json(
           QJsonObject{{QStringLiteral("categories"),
                        QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("cat-1")},
                                               {QStringLiteral("name"), QStringLiteral("Noodles")},
                                               {QStringLiteral("sortOrder"), 2}}}}}));
    // Only ad-1 is released, an image and has a source. The others each miss one of these: ad-2 is
    // a draft, ad-3 is a text and ad-4 has no source.
    on("GET", QStringLiteral("/cms/store/") + storeId,
       FakeReply::records({advertisement(QStringLiteral("ad-1"), QStringLiteral("RELEASED"),
                                         QStringLiteral("IMAGE"), QStringLiteral("http://127.0.0.1/ad1.png")),
                           advertisement(QStringLiteral("ad-2"), QStringLiteral("DRAFT"),
                                         QStringLiteral("IMAGE"), QStringLiteral("http://127.0.0.1/ad2.png")),
                           advertisement(QStringLiteral("ad-3"), QStringLiteral("RELEASED"),
                                         QStringLiteral("TEXT"), QStringLiteral("http://127.0.0.1/ad3.png")),
                           advertisement(QStringLiteral("ad-4"), QStringLiteral("RELEASED"),
                                         QStringLiteral("IMAGE"), QString())}));
    on("GET", QStringLiteral("/store/") + storeId + QStringLiteral("/menu"),
       FakeReply::records(
           {menu(QStringLiteral("menu-1"), storeId), menu(QStringLiteral("menu-2"), storeId)}));
    // The categories come with sort orders 1, 9, 5, so the order as sent differs from a sorted one
    // in either direction, and mc-empty has no products. menu-2 is listed above but gets no
    // fixture here, so asking for it gives a 404 until a test adds a reply.
    on("GET", QStringLiteral("/store/") + storeId + QStringLiteral("/menu/menu-1"),
       FakeReply::json(QJsonObject{
           {QStringLiteral("menuCategories"),
            QJsonArray{menuCategory(QStringLiteral("mc-low"), 1, {product(QStringLiteral("p-1"), 1650)}),
                       menuCategory(QStringLiteral("mc-empty"), 9, {}),
                       menuCategory(QStringLiteral("mc-high"), 5, {product(QStringLiteral("p-2"), 900)})}}}));
    on("GET", QStringLiteral("/account/token/expiration"),
       FakeReply::json(QJsonObject{{QStringLiteral("expiration"), QStringLiteral("4102444800000")}}));
    // The path repeats the id of the table listed above, so the two have to change together.
    on("POST", QStringLiteral("/store/") + storeId + QStringLiteral("/table/t-5/notification"),
       FakeReply::json({}));
    for (const char *kind : {"order", "transaction"}) {
        on("POST", QStringLiteral("/store/%1/offline/%2").arg(storeId, QLatin1String(kind)),
           FakeReply::json({}));
    }
    on("POST", QStringLiteral("/store/%1/booking").arg(storeId), FakeReply::json({}));
}
