/*
 * Serves a pretend restaurant back end over HTTP, with menus, tables, orders, payments and images,
 * from one data file and one image folder. Starting it opens the server, loads the restaurant,
 * builds the order book on top of it and then registers the routes. Read-only shop data comes from
 * the restaurant, while calls that create or change orders and transactions go to the order book,
 * whose results become JSON replies or errors with a reason. Most routes pass through a shared
 * wrapper that logs the request and checks the token. The listeners can be closed and reopened
 * without losing the loaded data, the orders or the routes.
 */
#include "DemoBackend.h"

#include "DemoImages.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// The leading slash makes index 0 an empty string, so in /demo/images/a.png index 3 is a.png. An
// index past the end gives an empty string instead of failing. The indexes used by the routes
// count on the store id holding no slash.
QString segment(const RecordedRequest &r, int index) {
    return r.path.split(u'/').value(index);
}

// Refusals built here share one shape, a JSON object with a "reason" text, and differ only in
// status and wording.
FakeReply failure(int status, const QString &reason) {
    return FakeReply::json(QJsonObject{{QStringLiteral("reason"), reason}}, status);
}

FakeReply svg(const QByteArray &body) {
    FakeReply r;
    r.body = body;
    r.contentType = "image/svg+xml";
    return r;
}

// The order book hands back either the finished object or a text saying why it refused. The text
// becomes the reason of a 400 reply, so a refusal here is always blamed on the request.
FakeReply orReply(const std::variant<QJsonObject, QString> &made) {
    if (const auto *o = std::get_if<QJsonObject>(&made))
        return FakeReply::json(*o);
    return failure(400, std::get<QString>(made));
}

// Thirty days is 2,592,000,000 ms, which is more than a 32-bit int can hold. The LL suffix makes
// the whole product 64-bit.
constexpr qint64 kTokenLifeMs = 30LL * 24 * 3600 * 1000;

} // namespace

// Only keeps the two paths. The data file is not read until start(), so the restaurant and the
// order book do not exist before then.
DemoBackend::DemoBackend(QString dataFile, QString imagesDir)
    : m_dataFile(std::move(dataFile))
    , m_imagesDir(std::move(imagesDir)) {
    m_server.setRecording(false);
}

DemoBackend::~DemoBackend() = default;

// The order of steps matters. The server comes first because the restaurant is loaded with image
// links built on its base URL, the order book needs the restaurant, and the routes hold references
// to both. When the port cannot be opened, it returns false with nothing loaded and no route
// added.
bool DemoBackend::start(quint16 port) {
    if (!m_server.start(port))
        return false;
    m_restaurant = std::make_unique<DemoRestaurant>(
        DemoRestaurant::load(m_dataFile, m_server.baseUrl() + QStringLiteral("/demo/images")));
    m_orders = std::make_unique<DemoOrderBook>(*m_restaurant);
    addRoutes();
    return true;
}

// Makes the back end look unreachable while keeping its state. Closing a listener only stops new
// connections, so the open sockets, found as its children, are aborted as well. Closing first
// keeps new clients from slipping in between.
void DemoBackend::takeDown() {
    for (QTcpServer *listener : m_server.servers()) {
        listener->close();
        for (QTcpSocket *socket : listener->findChildren<QTcpSocket *>())
            socket->abort();
    }
}

// Undoes takeDown() on the same port, so links already handed out still fit. Listeners that are
// still open are skipped and count as success.
bool DemoBackend::bringUp() {
    bool listening = true;
    for (QTcpServer *listener : m_server.servers()) {
        // listen() stands before the && so that it runs even after an earlier listener has failed.
        // One failure makes the result false but does not stop the others from being tried.
        if (!listener->isListening())
            listening = listener->listen(QHostAddress::LocalHost, m_server.port()) && listening;
    }
    return listening;
}

// An empty log path turns logging off, and a file that cannot be opened is passed over, so logging
// never changes the reply. The file is opened for each request and appended to.
void DemoBackend::logRequest(const RecordedRequest &r) const {
    if (m_requestLog.isEmpty())
        return;
    QFile log(m_requestLog);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    QByteArray body = r.body;
    // Line breaks in the body become spaces to keep one request on one log line.
    body.replace('\n', ' ');
    log.write(r.method + ' ' + r.path.toUtf8() + ' ' + body + '\n');
}

// The header must equal the bare token, with no scheme word before it. An account without a token
// refuses every call; without that test, an empty header would match an empty token.
bool DemoBackend::authorised(const RecordedRequest &r) const {
    const QString token = m_restaurant->account().value(QLatin1String("accessToken")).toString();
    return !token.isEmpty() && r.header("Authorization") == token.toUtf8();
}

FakeReply DemoBackend::image(const QString &name) const {
    // The name must start with a letter or digit and can hold no slash, so ../a.png is refused
    // before a path is built and a lookup stays inside the image folder. A refused name and a
    // missing file get the same 404.
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*$"));
    if (!safe.match(name).hasMatch())
        return failure(404, QStringLiteral("no such image"));
    QFile file(m_imagesDir + u'/' + name);
    if (!file.open(QIODevice::ReadOnly))
        return failure(404, QStringLiteral("no such image"));
    // Files are treated as SVG unless the name ends in .png, so another image format needs its own
    // case here.
    FakeReply r = svg(file.readAll());
    if (name.endsWith(QLatin1String(".png")))
        r.contentType = "image/png";
    return r;
}

// Registers the full set of routes. Those added through `add` are logged and need the token; those
// put straight on `http` skip both steps, namely sign-in, images, the pay page and the receipt.
void DemoBackend::addRoutes() {
    // The store id is read once and becomes part of the patterns, so a request naming another
    // store does not match those routes.
    const QString s = m_restaurant->storeId();
    const QJsonObject account = m_restaurant->account();
    // The handlers outlive this function, yet may capture these references: they refer to the
    // objects owned by the backend, not to locals. Those objects must therefore stay alive as long
    // as the routes can be called.
    const DemoRestaurant &shop = *m_restaurant;
    DemoOrderBook &book = *m_orders;
    FakeBackend &http = m_server;

    // Every call but sign-in and images carries the token.
    const auto add = [this](const char *method, const QString &pattern, FakeBackend::Handler handler) {
        m_server.route(method, pattern, [this, handler = std::move(handler)](const RecordedRequest &r) {
            // Logging comes before the token check so that refused calls show up in the log too.
            logRequest(r);
            // A bad token gives 403, while a wrong password at sign-in gives 401, so a client can
            // tell the two apart.
            if (!authorised(r))
                return failure(403, QStringLiteral("Please sign in again"));
            return handler(r);
        });
    };

    http.route("POST", QStringLiteral("/account/login/username"), [account](const RecordedRequest &r) {
        const QJsonObject body = r.json();
        const QString mobile = account.value(QLatin1String("mobile")).toString();
        const QString username = body.value(QLatin1String("username")).toString();
        // The account stores the mobile without a country code, and a username may keep or drop
        // the leading zero. For a stored 4123, both +614123 and +6104123 are accepted.
        const bool userOk =
            username == QStringLiteral("+61") + mobile || username == QStringLiteral("+610") + mobile;
        if (!userOk || body.value(QLatin1String("password")).toString() !=
                           account.value(QLatin1String("password")).toString())
            return failure(401, QStringLiteral("Incorrect mobile number or password"));
        return FakeReply::json(
            QJsonObject{{QStringLiteral("accessToken"), account.value(QLatin1String("accessToken"))}});
    });
    http.route("GET", QStringLiteral("/demo/images/*"),
               [this](const RecordedRequest &r) { return image(segment(r, 3)); });
    http.route("GET", QStringLiteral("/demo/images/product/*"), [&shop](const RecordedRequest &r) {
        QString id = segment(r, 4);
        // The extension is optional: 12.svg loses its last four characters and becomes 12, while a
        // plain 12 loses none.
        id.chop(id.endsWith(QLatin1String(".svg")) ? 4 : 0);
        const QJsonObject product = shop.product(id);
        return product.isEmpty() ? failure(404, QStringLiteral("no such image"))
                                 : svg(DemoImages::productSvg(product));
    });
    // A wallet's pay page: opening it pays, as a customer's phone would.
    http.route("GET", QStringLiteral("/demo/pay/*"), [&book](const RecordedRequest &r) {
        // A plain GET changes state here, so loading the link is enough to pay. It uses the same
        // approve() as the callback and override routes, but passes no receipt.
        const bool paid = book.approve(segment(r, 3));
        FakeReply reply =
            FakeReply::text(paid ? 200 : 404, paid ? "<h1>Paid</h1>" : "<h1>Unknown payment</h1>");
        reply.contentType = "text/html";
        return reply;
    });

    add("GET", QStringLiteral("/account/"), [account](const RecordedRequest &) {
        return FakeReply::json(
            QJsonObject{{QStringLiteral("mobile"),
                         QStringLiteral("+61") + account.value(QLatin1String("mobile")).toString()}});
    });
    add("GET", QStringLiteral("/store/profile/admin"), [&shop](const RecordedRequest &) {
        const QJsonObject &p = shop.profile();
        return FakeReply::records(
            {QJsonObject{{QStringLiteral("id"), p.value(QLatin1String("id"))},
                         {QStringLiteral("logoImgUrl"), p.value(QLatin1String("logoImgUrl"))},
                         {QStringLiteral("name"), p.value(QLatin1String("name"))},
                         {QStringLiteral("phone"), p.value(QLatin1String("phone"))}}});
    });
    add("GET", QStringLiteral("/account/token/expiration"), [](const RecordedRequest &) {
        // Counted from the moment of the request, so the reported expiry keeps moving ahead. The
        // token check does not look at it.
        const qint64 until = QDateTime::currentMSecsSinceEpoch() + kTokenLifeMs;
        return FakeReply::json(QJsonObject{{QStringLiteral("expiration"), QString::number(until)}});
    });
    add("GET", QStringLiteral("/store/v1/profile/") + s,
        [&shop](const RecordedRequest &) { return FakeReply::json(shop.profile()); });
    add("GET", QStringLiteral("/store/") + s + QStringLiteral("/table"),
        [&shop](const RecordedRequest &) { return FakeReply::records(shop.tables()); });
    add("GET", QStringLiteral("/store/v1/") + s + QStringLiteral("/printZone/list"),
        [&shop](const RecordedRequest &) { return FakeReply::records(shop.printZones()); });
    add("GET", QStringLiteral("/store/v3/") + s + QStringLiteral("/product/tag"),
        [&shop](const RecordedRequest &) { return FakeReply::records(shop.tags()); });
    add("GET", QStringLiteral("/store/v1/profile/") + s + QStringLiteral("/menu"),
        [&shop](const RecordedRequest &) {
            return FakeReply::json(QJsonObject{{QStringLiteral("categories"), shop.categories()}});
        });
    add("GET", QStringLiteral("/cms/store/") + s,
        [&shop](const RecordedRequest &) { return FakeReply::records(shop.ads()); });
    add("GET", QStringLiteral("/store/") + s + QStringLiteral("/menu"),
        [&shop](const RecordedRequest &) { return FakeReply::records(shop.menuList()); });
    add("GET", QStringLiteral("/store/") + s + QStringLiteral("/menu/*"), [&shop](const RecordedRequest &r) {
        const QString uuid = segment(r, 4);
        // Checked first so that an unknown menu gives a 404 and is not mistaken for a menu without
        // categories.
        if (!shop.hasMenu(uuid))
            return failure(404, QStringLiteral("No such menu"));
        return FakeReply::json(QJsonObject{{QStringLiteral("menuCategories"), shop.menuCategories(uuid)}});
    });
    add("POST", QStringLiteral("/store/") + s + QStringLiteral("/table/*/notification"),
        [&shop](const RecordedRequest &r) {
            const QString id = segment(r, 4);
            // Both the table id and its validation code must match. A known table with a wrong
            // code gets the same 400 as an unknown table, and a match is acknowledged without
            // storing anything.
            for (const QJsonValue &t : shop.tables()) {
                if (t.toObject().value(QLatin1String("id")).toString() == id &&
                    t.toObject().value(QLatin1String("validationCode")).toString() ==
                        r.queryValue(QStringLiteral("validationCode")))
                    return FakeReply::json({});
            }
            return failure(400, QStringLiteral("Unknown table"));
        });

    // Orders.
    add("POST", QStringLiteral("/store/v2/") + s + QStringLiteral("/order"),
        [&book](const RecordedRequest &r) { return orReply(book.createOrder(r.json())); });
    add("PUT", QStringLiteral("/store/v2/") + s + QStringLiteral("/order/*/status"),
        [&book](const RecordedRequest &r) {
            return book.setStatus(segment(r, 5), r.json().value(QLatin1String("action")).toString())
                       ? FakeReply::json({})
                       : failure(404, QStringLiteral("No such order"));
        });
    add("PUT", QStringLiteral("/store/v1/") + s + QStringLiteral("/order/*"),
        [&book](const RecordedRequest &r) {
            // An empty result covers every reason the book has for refusing, so the client gets
            // one general message.
            const auto updated = book.addItems(segment(r, 5), r.json());
            return updated ? FakeReply::json(*updated)
                           : failure(400, QStringLiteral("Cannot change this order"));
        });
    add("GET", QStringLiteral("/store/v1/") + s + QStringLiteral("/order/*"),
        [&book](const RecordedRequest &r) {
            const auto order = book.order(segment(r, 5));
            return order ? FakeReply::json(*order) : failure(404, QStringLiteral("No such order"));
        });
    add("GET", QStringLiteral("/store/") + s + QStringLiteral("/order/pageList"),
        [&book](const RecordedRequest &r) {
            // No page number or size is read. The reply holds all matching orders at once, and the
            // total is simply their count.
            const QJsonArray records = book.orders(r.queryValue(QStringLiteral("status")),
                                                   r.queryValue(QStringLiteral("paymentStatus")),
                                                   r.queryValue(QStringLiteral("type")));
            return FakeReply::json(
                QJsonObject{{QStringLiteral("records"), records}, {QStringLiteral("total"), records.size()}});
        });
    // The e-receipt page behind the order-complete QR code; opened by a phone, so no token.
    http.route("GET", QStringLiteral("/store/v2/") + s + QStringLiteral("/order/*/receipt"),
               [&book, &shop](const RecordedRequest &r) {
                   const auto order = book.order(segment(r, 5));
                   if (!order)
                       return failure(404, QStringLiteral("No such order"));
                   // Store and product names are escaped because they are free text and could hold
                   // characters such as & or <.
                   QString html = QStringLiteral("<html><body><h1>%1</h1><p>Order %2</p><ul>")
                                      .arg(shop.storeName().toHtmlEscaped())
                                      .arg(order->value(QLatin1String("orderNumber")).toInt());
                   for (const QJsonValue &v : order->value(QLatin1String("items")).toArray()) {
                       const QJsonObject line = v.toObject();
                       html += QStringLiteral("<li>%1 x %2</li>")
                                   .arg(line.value(QLatin1String("quantity")).toInt())
                                   .arg(line.value(QLatin1String("product"))
                                            .toObject()
                                            .value(QLatin1String("name"))
                                            .toString()
                                            .toHtmlEscaped());
                   }
                   // Amounts are kept in cents, so 1250 is shown as $12.50.
                   html += QStringLiteral("</ul><p>Total $%1</p></body></html>")
                               .arg(order->value(QLatin1String("amount")).toDouble() / 100, 0, 'f', 2);
                   FakeReply reply = FakeReply::text(200, html.toUtf8());
                   reply.contentType = "text/html; charset=utf-8";
                   return reply;
               });

    // Transactions.
    add("POST", QStringLiteral("/store/v2/") + s + QStringLiteral("/transaction"),
        [this, &book](const RecordedRequest &r) {
            return orReply(book.createTransaction(r.json(), m_server.baseUrl()));
        });
    add("PUT", QStringLiteral("/store/v1/transaction/*/*/callback"), [&book](const RecordedRequest &r) {
        // Any other action is turned away before the book is touched, leaving the transaction as
        // it was.
        if (r.queryValue(QStringLiteral("action")) != QLatin1String("APPROVE"))
            return failure(400, QStringLiteral("Unknown action"));
        const QString receipt = r.json().value(QLatin1String("customerReceipt")).toString();
        // Of the two wildcards only the first, at index 4, picks the transaction. The second is
        // matched but not used.
        return book.approve(segment(r, 4), receipt) ? FakeReply::json({})
                                                    : failure(404, QStringLiteral("No such transaction"));
    });
    add("PUT", QStringLiteral("/store/v1/") + s + QStringLiteral("/transaction/*/overrideAsPaid"),
        [&book](const RecordedRequest &r) {
            return book.approve(segment(r, 5)) ? FakeReply::json({})
                                               : failure(404, QStringLiteral("No such transaction"));
        });
    add("GET", QStringLiteral("/store/v1/") + s + QStringLiteral("/transaction/*"),
        [&book](const RecordedRequest &r) {
            const auto t = book.pollTransaction(segment(r, 5));
            return t ? FakeReply::json(*t) : failure(404, QStringLiteral("No such transaction"));
        });
    add("POST", QStringLiteral("/store/v2/") + s + QStringLiteral("/transaction/*/windcave/button"),
        [&book](const RecordedRequest &r) {
            return book.pressButton(segment(r, 5), r.json().value(QLatin1String("buttonValue")).toString())
                       ? FakeReply::json({})
                       : failure(404, QStringLiteral("No such transaction"));
        });

    // Offline sync: every queued document is taken.
    for (const char *kind : {"offline/order", "offline/transaction", "booking"}) {
        // Each kind gets a POST route on the base path and a PUT route for a single document below
        // it. Both answer with an empty object and leave the order book alone, so synced orders do
        // not appear in the order list.
        const QString base = QStringLiteral("/store/") + s + u'/' + QLatin1String(kind);
        add("POST", base, [](const RecordedRequest &) { return FakeReply::json({}); });
        add("PUT", base + QStringLiteral("/*"), [](const RecordedRequest &) { return FakeReply::json({}); });
    }
}
