#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QLocalSocket>
#include <QMap>
#include <QProcess>
#include <QRectF>
#include <QString>
#include <QStringList>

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
        // The kiosk dials network printers on port 9100 only: printer roads put the demo printers
        // on 9100 at two loopback addresses of their own (127.x.y.z) instead of 127.0.0.1:0.
        bool printersOn9100 = false;
        // A script for the simulated ANZ terminal: the kiosk then pays by ANZ (empty: it does not).
        QString anzSimulator;
    };

    explicit KioskDriver(QString testName);
    ~KioskDriver();
    KioskDriver(const KioskDriver &) = delete;
    KioskDriver &operator=(const KioskDriver &) = delete;

    // Starts the peers, seeds the kiosk's folder signed in to the demo store, starts the kiosk and
    // connects to it. On failure, why() says what went wrong.
    [[nodiscard]] bool start(const Options &options);
    [[nodiscard]] bool start() { return start(Options{}); }
    void stop();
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
    [[nodiscard]] QStringList printed(const QString &printer);
    [[nodiscard]] QList<QMap<QString, QString>> databaseRows(const QString &sql);
    // A file of the kiosk's own folder (preferences.json, ...), as text.
    [[nodiscard]] QString appFile(const QString &name) const;
    [[nodiscard]] QString kioskLog() const { return m_kioskLog; }
    [[nodiscard]] QString peersAddress(const QString &name) const { return m_peers.value(name); }

private:
    [[nodiscard]] QByteArray request(const QByteArray &line);
    bool press(const char *verb, QPointF at);
    void drain();

    QString m_test;
    QString m_home;
    QString m_why;
    QMap<QString, QString> m_peers;
    std::unique_ptr<QProcess> m_peersProcess;
    std::unique_ptr<QProcess> m_kiosk;
    QLocalSocket m_control;
    QString m_kioskLog;
    int m_shots = 0;
};

} // namespace e2e
