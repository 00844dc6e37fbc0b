#pragma once

#include "FakeStation.h"

#include <QString>

class DemoRestaurant;

// The point-of-sale station on JSON lines: acknowledges every command, answers "request_menu"
// with the restaurant's snapshot and a paid order with the order as the station stores it.
class DemoStation : public QObject {
    Q_OBJECT
public:
    DemoStation(const DemoRestaurant &restaurant, QObject *parent = nullptr);
    bool listen(quint16 port) { return m_station.listen(port); }
    [[nodiscard]] quint16 port() const { return m_station.port(); }
    [[nodiscard]] FakeStation &station() { return m_station; }
    // Every message the kiosk sends, one "type messageId orderUuid" line each, appended to a file.
    void setMessageLog(QString path) { m_messageLog = std::move(path); }
    // The next paid order is met by a closed link, with neither acknowledgement nor reply.
    void dropNextOrder();

private:
    void onMessage(const QJsonObject &message);

    const DemoRestaurant &m_restaurant;
    FakeStation m_station;
    int m_nextNumber = 501;
    QString m_messageLog;
    bool m_dropNextOrder = false;
};
