/*
 * Puts a real cart on top of fake peers, so that a test can take one order from its first line to
 * the completed page within one process. The helpers at the top make products, options, tables and
 * backend answers with known ids, and OrderingRig joins them with the peers the cart calls. Its
 * constructor starts the backend, fills the app state, then gives the cart pointers and lambdas
 * that lead back into the rig. Tests then adjust the app state or single answers, run the cart's
 * tasks, and read requests, database rows, dialogs and print log.
 */
#pragma once

#include "TaskRunner.h"

#include "FakeBackend.h"
#include "FakeOrderingAppState.h"
#include "FakeProviderStates.h"
#include "FakeStation.h"
#include "FakeWalletServices.h"
#include "RecordingOrderPrinter.h"
#include "RecordingUiServices.h"
#include "TestSupport.h"
#include "db/AppDatabase.h"
#include "service/Services.h"
#include "service/socket/SocketClientService.h"
#include "states/CartState.h"
#include "states/RouteArguments.h"
#include "utils/Constants.h"
#include "utils/Preferences.h"
#include "utils/SecretStore.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace ordering {

using namespace std::chrono_literals;

// These ids appear both in the paths the fake backend listens on and in the bodies it returns, so
// a change in one place would leave the cart asking for a path with no answer registered.
inline const QString kStore = QStringLiteral("5d1c3b2a-0e4f-4a6b-9c8d-7e6f5a4b3c2d");
inline const QString kBackendOrder = QStringLiteral("3f2b8c1e-7d4a-4e9b-8c6f-2a1b3c4d5e6f");
inline const QString kBackendTx = QStringLiteral("9e8d7c6b-5a4f-4e3d-8c2b-1a0f9e8d7c6b");

// "/store/<version>/<store id>/<rest>".
inline QString storePath(const char *version, const QString &rest) {
    return QStringLiteral("/store/") + QLatin1String(version) + u'/' + kStore + u'/' + rest;
}

// A stable product id (the database wants a UUID) for a short tag.
inline QString pid(const QString &tag) {
    // The namespace is the null UUID, so the result depends on the tag alone: pid("b") in a check
    // equals the id that product("b", 200) was given earlier.
    return QUuid::createUuidV5(QUuid(), tag).toString(QUuid::WithoutBraces);
}

// The keys of a JSON object text at its top level, in the order written.
inline QStringList topLevelKeys(const QByteArray &text) {
    // A hand-written scan, because QJsonObject sorts its keys and would lose the written order.
    // For {"a":{"b":1},"c":2} the depth is 2 when b ends, so b is passed over, and the result is
    // a, c.
    QStringList keys;
    int depth = 0;
    bool inString = false;
    bool expectKey = false;
    QByteArray current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (inString) {
            if (c == '\\') {
                // The escape and the character after it are copied together, so an escaped quote
                // does not end the string. The text is kept as written, not unescaped.
                current += c;
                if (++i < text.size())
                    current += text.at(i);
            } else if (c == '"') {
                inString = false;
                if (expectKey && depth == 1)
                    keys << QString::fromUtf8(current);
                expectKey = false;
            } else {
                current += c;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
            current.clear();
        } else if (c == '{' || c == '[') {
            ++depth;
            // A string that follows an opening brace is a key, while one that follows an opening
            // bracket is a value.
            expectKey = c == '{';
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == ',') {
            expectKey = true;
        } else if (c == ':') {
            expectKey = false;
        }
    }
    return keys;
}

// Takes a short tag, not a finished id: the stored id is pid(tag), and checks have to compare
// against that. The price is in cents.
inline Product product(const QString &id, qint64 price) {
    Product p;
    p.id = pid(id);
    p.name = QStringLiteral("Product ") + id;
    p.price = price;
    return p;
}

// One option group with one chosen value of `price` cents, `quantity` times.
inline OptionState chosen(const QString &code, qint64 price, int quantity = 1) {
    OptionValue value;
    value.name = code + QStringLiteral(" value");
    value.price = price;
    value.value = code + QStringLiteral("-v");
    Option option;
    option.name = code;
    option.code = code;
    option.optionValues = {value};
    OptionState state;
    state.option = option;
    // The quantity goes on both the chosen value and the group. With price 150 and quantity 2 the
    // option adds 300 to a line, and with quantity 0 the group is there but nothing in it is
    // chosen.
    state.optionValuesState = QList<OptionValueState>{{value, quantity}};
    state.quantity = quantity;
    return state;
}

inline StoreTable table(const QString &id, const QString &code, int sortOrder) {
    StoreTable t;
    t.id = id;
    t.code = code;
    t.sortOrder = sortOrder;
    t.active = true;
    t.validationCode = QStringLiteral("v-") + id;
    return t;
}

// A backend order as the order endpoints answer it.
inline QJsonObject apiOrder(const QString &uuid, const QString &paymentStatus = QStringLiteral("UNPAID"),
                            const QString &type = QStringLiteral("DINEIN")) {
    // Inserting an existing key replaces its value, so these three fields win over the ones
    // FakeBackend filled in, and the remaining fields stay as it made them.
    QJsonObject order = FakeBackend::apiOrder(uuid, kStore, QStringLiteral("PENDING"));
    order.insert(QStringLiteral("paymentStatus"), paymentStatus);
    order.insert(QStringLiteral("type"), type);
    order.insert(QStringLiteral("tableCode"), QStringLiteral("T9"));
    return order;
}

// The cart with every peer it talks to: the fake backend, a real database on a temporary file,
// the backend client, recording screen services, providers, wallets and printers.
struct OrderingRig {
    // Without a station the prefs, station and socket pointers stay null, and the cart gets a null
    // socket. The lambdas below capture this, so a rig must stay at one address for its whole
    // life.
    explicit OrderingRig(bool withStation = false) {
        // Throws instead of using QVERIFY, which would merely return from the constructor and let
        // the test go on with a half-built rig.
        if (!backend.start())
            throw std::runtime_error("fake backend did not start");
        Constants::setEnvironment(
            {{QStringLiteral("APIRUI"), backend.baseUrl()},
             {QStringLiteral("WHERE_AM_I"), QStringLiteral("dev")},
             {QStringLiteral("APIKEY"), QStringLiteral("Hx7pLm2QvB9tRc4NwZ8kYd3GsF6jTa1E")}});
        secrets.set(QStringLiteral("accessToken"), QStringLiteral("token-1"));
        StoreDetail detail;
        detail.id = kStore;
        detail.name = QStringLiteral("Harbour Noodles");
        app.store = detail;
        app.autoPrint = true;
        spi.setStatus(payspi::SpiStatus::PAIRED_CONNECTED);
        anz.setConnectionStatus(AnzState::ANZConnectionStatus::loggedIn);
        windcave.setStationId(QStringLiteral("st-1"));
        if (withStation) {
            prefs = std::make_unique<Preferences>();
            prefs->setString(QStringLiteral("storeId"), kStore);
            station = std::make_unique<FakeStation>();
            if (!station->listen())
                throw std::runtime_error("fake station did not start");
            SocketClientConfig config;
            // Acknowledgement and reply waits are cut to fractions of a second so that a silent
            // station costs little time, while heartbeat and reconnect are set to an hour so that
            // neither adds traffic during a test.
            config.connectTimeout = 2s;
            config.identificationAckTimeout = 200ms;
            config.replyGrace = 200ms;
            config.heartbeatInterval = 1h;
            config.reconnectDelay = 1h;
            config.retryPolicy.attemptTimeouts = {150ms, 150ms};
            socket = std::make_unique<SocketClientService>(*prefs, config);
        }
        CartPeers peers;
        peers.appState = &app;
        // Later changes to app, such as setOffline or socketMode, reach the cart through this
        // pointer without building it again.
        peers.database = [this] {
            return &db;
        };
        peers.services = &services;
        peers.socket = socket.get();
        peers.spi = [this] {
            return &spi;
        };
        peers.anz = [this] {
            return &anz;
        };
        peers.windcave = [this] {
            return &windcave;
        };
        peers.linklyCloud = [this] {
            return &linkly;
        };
        peers.pyng = &pyng;
        peers.huepay = &huepay;
        peers.printer = RecordingOrderPrinter::factory(printLog);
        CartTimings timings;
        timings.retryFirst = 10ms;
        timings.retryMax = 40ms;
        timings.retryAttempts = 4;
        cart = std::make_unique<CartState>(ui, std::move(peers), timings);
        // Pay handlers can outlast the createOrder task that started them, so their ends are
        // counted here and waitForPayHandlers watches the count.
        QObject::connect(cart.get(), &CartState::payHandlerEnded, [this] { ++payHandlersEnded; });
        serveDefaults();
    }

    // Every endpoint of the road of one order answers well.
    void serveDefaults() {
        // Creating the order answers UNPAID, while the GET further down answers PAID, so a
        // read-back after payment looks settled. Tests register the same method and path again to
        // change a single answer.
        backend.on("POST", storePath("v2", QStringLiteral("order")),
                   FakeReply::json(apiOrder(kBackendOrder)));
        backend.on("PUT",
                   storePath("v2", QStringLiteral("order/") + kBackendOrder + QStringLiteral("/status")),
                   FakeReply::json({}));
        backend.on("PUT", storePath("v1", QStringLiteral("order/") + kBackendOrder),
                   FakeReply::json(apiOrder(kBackendOrder)));
        backend.on("GET", storePath("v1", QStringLiteral("order/") + kBackendOrder),
                   FakeReply::json(apiOrder(kBackendOrder, QStringLiteral("PAID"))));
        // One answer carries the fields of several payment kinds at once, so the same registration
        // serves each method a test picks.
        backend.on("POST", storePath("v2", QStringLiteral("transaction")),
                   FakeReply::json({{QStringLiteral("transactionId"), kBackendTx},
                                    {QStringLiteral("qrCode"), QStringLiteral("qr-superpay")},
                                    {QStringLiteral("payUrl"), QStringLiteral("https://pay.example.test/u")},
                                    {QStringLiteral("payload"), QStringLiteral("mpay-payload")}}));
        // These callback paths hold no store id, which is why they are not built with storePath.
        for (const char *callback : {"assemblyPayment", "linkly", "anzpos"})
            backend.on("PUT",
                       QStringLiteral("/store/v1/transaction/") + kBackendTx + u'/' +
                           QString::fromLatin1(callback) + QStringLiteral("/callback"),
                       FakeReply::json({}));
        backend.on(
            "PUT",
            storePath("v1", QStringLiteral("transaction/") + kBackendTx + QStringLiteral("/overrideAsPaid")),
            FakeReply::json({}));
    }

    void setOffline(bool offline) { app.settings.offlineMode = offline; }

    // Connects the station link and waits until its start-up exchange is over.
    bool connectStation() {
        // The automatic reply to device_info must be set before connecting, since that message is
        // part of the start-up exchange. Needs a rig made with a station, as both pointers are
        // used unchecked.
        station->setAutoAck(QStringLiteral("device_info"), FakeStation::AckStyle::ReplyTo);
        if (!runTask(socket->connect(QStringLiteral("127.0.0.1"), station->port())))
            return false;
        // The station having received request_menu marks the end of the exchange. qWaitFor keeps
        // the event loop running meanwhile and gives false after 3000 ms.
        return QTest::qWaitFor(
            [&] { return !station->receivedOfType(QStringLiteral("request_menu")).isEmpty(); }, 3000);
    }

    // Waits until `count` pay handlers have ended since the rig was made.
    bool waitForPayHandlers(int count = 1, int limitMs = 5000) {
        return QTest::qWaitFor([&] { return payHandlersEnded >= count; }, limitMs);
    }
    bool waitForDialog(const QString &name, int limitMs = 5000) {
        return QTest::qWaitFor([&] { return ui.dialogs().isOpen(name); }, limitMs);
    }

    // Matches method and path exactly and keeps the order of arrival, so the size of the result
    // tells how often a request was repeated.
    [[nodiscard]] QList<RecordedRequest> requests(const QByteArray &method, const QString &path) const {
        QList<RecordedRequest> out;
        for (const RecordedRequest &r : backend.requests()) {
            if (r.method == method && r.path == path)
                out << r;
        }
        return out;
    }

    [[nodiscard]] QList<Transaction> transactions(const QString &orderId) {
        return db.getTransactionsByOrderId(orderId);
    }

    // Members are initialised in the order they are declared: dir comes before db, whose file lies
    // in it, and secrets, dialogs and ui come before services, which is built from them.
    QString dir = testsupport::makeTempDir();
    FakeBackend backend;
    MemorySecretStore secrets;
    QStringList dialogs =
        QStringList(CartState::paymentDialogs().cbegin(), CartState::paymentDialogs().cend());
    RecordingUiServices ui{dialogs};
    Services services{secrets, &ui, 1s};
    AppDatabase db{dir + QStringLiteral("/ruzuvuri.sqlite")};
    FakeOrderingAppState app;
    FakeSpiState spi;
    FakeAnzState anz;
    FakeWindcaveState windcave;
    FakeLinklyCloudState linkly;
    FakePyngDirectService pyng;
    FakeHuepayDirectService huepay;
    std::shared_ptr<RecordingOrderPrinter::Log> printLog = std::make_shared<RecordingOrderPrinter::Log>();
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<FakeStation> station;
    std::unique_ptr<SocketClientService> socket;
    // Declared after the peers it points to, so it is destroyed before them.
    std::unique_ptr<CartState> cart;
    int payHandlersEnded = 0;
};

} // namespace ordering
