#pragma once

#include "StationTestHarness.h"

#include <QJsonObject>
#include <QTest>

#include <functional>
#include <memory>

namespace stationtest {

// A link under test, wired to a fake station on 127.0.0.1 and recording what it announces and
// publishes. The store id "42" is stored unless a test removes it.
struct StationRig {
    Preferences prefs;
    FakeStation station;
    std::unique_ptr<SocketClientService> link;
    QList<bool> announced;
    QList<QJsonObject> published;
    QList<QJsonObject> menus;

    explicit StationRig(const std::function<void(SocketClientConfig &)> &tweak = {}) {
        prefs.setString(QStringLiteral("storeId"), QStringLiteral("42"));
        if (!station.listen())
            qFatal("fake station cannot listen");
        SocketClientConfig config = scaledConfig(station.port());
        if (tweak)
            tweak(config);
        link = std::make_unique<SocketClientService>(prefs, std::move(config));
        QObject::connect(link.get(), &SocketClientService::connectionChanged,
                         [this](bool connected) { announced << connected; });
        QObject::connect(link.get(), &SocketClientService::messageReceived,
                         [this](const QJsonObject &m) { published << m; });
        QObject::connect(link.get(), &SocketClientService::menuSnapshotReceived,
                         [this](const QJsonObject &p) { menus << p; });
    }

    // Connects through setAndConnect and waits for the station to see the menu request, so
    // the bootstrap is over before the test goes on.
    bool connectAndSettle(bool ackIdentification = true) {
        if (ackIdentification)
            station.setAutoAck(QStringLiteral("device_info"), FakeStation::AckStyle::ReplyTo);
        auto out = start(link->setAndConnect(QStringLiteral("127.0.0.1")));
        if (!QTest::qWaitFor([&] { return out->done; }, 3000) || !out->value || !*out->value)
            return false;
        return QTest::qWaitFor(
            [&] { return !station.receivedOfType(QStringLiteral("request_menu")).isEmpty(); }, 3000);
    }

    [[nodiscard]] QString lastIdOf(const QString &type) const {
        const auto all = station.receivedOfType(type);
        return all.isEmpty() ? QString() : all.last().message.value(QLatin1String("messageId")).toString();
    }
};

inline bool waitUntil(const std::function<bool()> &condition, int ms = 3000) {
    return QTest::qWaitFor(condition, ms);
}

} // namespace stationtest
