#pragma once

#include "RoadCheck.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocalSocket>
#include <QMap>
#include <QProcess>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

namespace e2e {

// What the kiosk shows of one item.
struct ShownItem {
    QRectF box; // window coordinates
    bool enabled = false;
    QString text;
};

// The real kiosk executable, offscreen, against the demo peers program on 127.0.0.1 ephemeral
// ports, both child processes. The test talks to the kiosk through its test control socket (see
// runner/TestControl.h): it finds items by objectName, presses them like a finger and waits on what
// shows, always with a time limit. Afterwards it reads what the peers saw: the backend's orders,
// the printed documents, and the kiosk's database file (read-only).
class KioskDriver {
public:
    struct Options {
        QString cardOutcome = QStringLiteral("approve");
        int cardDelayMs = 200;
        QString walletOutcome = QStringLiteral("paid");      // the demo wallets' answer
        QString windcaveOutcome = QStringLiteral("approve"); // the demo Windcave station's
        QString windcaveStation;           // the seeded kiosk is paired with this Windcave station
        QStringList extraKioskEnvironment; // "NAME=value"
        QStringList extraPeerArguments;    // more vornex-demo-peers options
        // The kiosk dials network printers on port 9100 only: printer roads put the demo printers
        // on 9100 at two loopback addresses of their own (127.x.y.z) instead of 127.0.0.1:0.
        bool printersOn9100 = false;
        // The length of the inactivity time-out's counted second, 0 for a real one.
        int secondMs = 0;
        // 0: any free port; the kiosk itself only ever dials the terminal on 2011.
        int terminalPort = 0;
        // Text preferences written over the seeded ones before the kiosk first starts.
        QMap<QString, QString> preferences;
        // The kiosk's station link pointed at the demo station (it is used in local mode).
        bool stationLink = false;
        // Runs on the seeded kiosk folder before the kiosk first starts.
        std::function<void(const QString &appSupport)> prepare;
        // A script for the simulated ANZ terminal: the kiosk then pays by ANZ (empty: it does not).
        QString anzSimulator;
    };

    // The objectName of a product tile of the demo menu and of a cart payment tile, in one place
    // so a change of their naming is one line each.
    [[nodiscard]] static QString menuProduct(const QString &productId);
    [[nodiscard]] static QString cartTile(const QString &method);

    explicit KioskDriver(QString testName);
    ~KioskDriver();
    KioskDriver(const KioskDriver &) = delete;
    KioskDriver &operator=(const KioskDriver &) = delete;

    // Starts the peers, seeds the kiosk's folder signed in to the demo store, starts the kiosk and
    // connects to it. On failure, why() says what went wrong.
    [[nodiscard]] bool start(const Options &options);
    [[nodiscard]] bool start() { return start(Options{}); }
    void stop();
    // The kiosk process killed outright (as by a power cut) and started again on the same folder.
    bool killKiosk();
    [[nodiscard]] bool restartKiosk();
    [[nodiscard]] bool kioskRunning() const;
    // The demo backend off the network and back on at the same address.
    bool backendDown();
    bool backendUp();
    // The demo station closes the link on the next paid order, before any acknowledgement.
    bool stationDropsNextOrder();
    // What the station received, "type messageId orderUuid", in order.
    [[nodiscard]] QStringList stationMessages() const;
    [[nodiscard]] QString why() const { return m_why; }

    [[nodiscard]] std::optional<ShownItem> find(const QString &objectName);
    bool waitFor(const QString &objectName, int timeoutMs = 8000);
    bool waitGone(const QString &objectName, int timeoutMs = 8000);
    bool waitRoute(const QString &route, int timeoutMs = 8000);
    [[nodiscard]] QString route();
    // The visible objectNames that start with the prefix, top of the window first.
    [[nodiscard]] QStringList names(const QString &prefix = {});
    [[nodiscard]] QString textOf(const QString &objectName);

    // A finger on the middle of the item: down and up; held until something shows; dragged by
    // (dx, dy) in steps a frame apart, so the view sees a flick's speed.
    bool tap(const QString &objectName, int timeoutMs = 8000);
    // A finger held on the item until `shown` holds (a press-and-hold's result), then lifted.
    bool holdUntil(const QString &objectName, const std::function<bool()> &shown, int timeoutMs = 10000);
    bool flick(const QString &objectName, double dx, double dy);
    // Taps "<prefix><char>" for every character; a space taps "<prefix>space".
    bool typeKeys(const QString &prefix, const QString &text);

    // Text typed by a hardware keyboard into the field that has the focus.
    bool typeHardware(const QString &text);

    // The window as a picture, $BUILD_DIR/e2e/<test>-<nn>-<step>.png.
    QString shot(const QString &step);

    // The backend's order book (GET order/pageList), the printed documents (decoded text, in the
    // order they were printed), and rows of the kiosk's database.
    [[nodiscard]] QJsonArray backendOrders();
    // Everything a road is checked against at its end.
    [[nodiscard]] RoadEvidence evidence();
    // Every request the backend's account routes took, "METHOD path body", in order.
    [[nodiscard]] QStringList backendRequests() const;
    // A customer's phone opening a wallet's pay address; true when the backend took the payment.
    bool payByPhone(const QString &url);
    [[nodiscard]] QStringList printed(const QString &printer);
    [[nodiscard]] QList<QMap<QString, QString>> databaseRows(const QString &sql);
    // A file of the kiosk's own folder (preferences.json, ...), as text.
    [[nodiscard]] QString appFile(const QString &name) const;
    [[nodiscard]] QString kioskLog() const { return m_kioskLog; }
    // The kiosk's home folder (its data, config and documents live below it).
    [[nodiscard]] QString home() const { return m_home; }
    // The demo store the kiosk is signed in to.
    [[nodiscard]] static QString storeId();
    // Files below the home folder the kiosk wrote, as absolute paths (the peers' files left out).
    [[nodiscard]] QStringList kioskFiles() const;
    [[nodiscard]] QString peersAddress(const QString &name) const { return m_peers.value(name); }

private:
    [[nodiscard]] QByteArray request(const QByteArray &line);
    bool press(const char *verb, QPointF at);
    void drain();
    bool startPeers(const Options &options);
    bool writePreferences(const QJsonObject &values);
    bool startKiosk();
    bool peersCommand(const QByteArray &command);

    QString m_test;
    QString m_home;
    QString m_why;
    QMap<QString, QString> m_peers;
    QStringList m_kioskEnvironment;
    QByteArray m_peersPending;
    std::unique_ptr<QProcess> m_peersProcess;
    std::unique_ptr<QProcess> m_kiosk;
    QLocalSocket m_control;
    QString m_kioskLog;
    int m_shots = 0;
};

} // namespace e2e

// Checks one step of a road: on failure the message names the step and where the screen is.
#define ROAD_STEP(driver, ok, step)                                                                          \
    do {                                                                                                     \
        const bool stepOk_ = (ok);                                                                           \
        const QString shotPath_ = (driver).shot(step);                                                       \
        if (!stepOk_)                                                                                        \
            QFAIL(qPrintable(                                                                                \
                u"step \"%1\" failed on route %2 (screenshot %3); shown: %4; kiosk log: %5"_s.arg(           \
                    QStringLiteral(step), (driver).route(), shotPath_, (driver).names().join(u", "_s),       \
                    (driver).kioskLog().right(1500))));                                                      \
    } while (false)

// The demo's shortest order: Take Away, Zha Jiang Noodles ($15.90, no options) into the cart,
// ending on "/cart". A caller checks QTest::currentTestFailed() afterwards.
void takeAwayNoodlesToCart(e2e::KioskDriver &kiosk);
