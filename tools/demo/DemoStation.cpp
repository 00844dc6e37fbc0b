/*
 * Plays the station's side of the link: FakeStation handles the connection and the plain
 * acknowledgements, and onMessage() adds the replies that carry data. Each message is logged
 * first, then either met by a dropped link, answered from the restaurant's data or the order
 * itself, or left with its acknowledgement. Replies and the dropped link are put off to the next
 * turn of the event loop, so they happen outside the handler of the incoming message.
 */
#include "DemoStation.h"

#include "DemoRestaurant.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QTimer>

DemoStation::DemoStation(const DemoRestaurant &restaurant, QObject *parent)
    : QObject(parent)
    , m_restaurant(restaurant) {
    // These types are acknowledged by FakeStation itself. For "device_info" and "update_order"
    // that is the whole answer, as onMessage() builds no reply for them.
    for (const char *type : {"device_info", "request_menu", "order_created", "update_order"})
        m_station.setAutoAck(QLatin1String(type), FakeStation::AckStyle::ReplyTo);
    connect(&m_station, &FakeStation::messageReceived, this, &DemoStation::onMessage);
}

void DemoStation::dropNextOrder() {
    m_dropNextOrder = true;
    // The flag alone would not do: it stops the reply in onMessage(), but the acknowledgement
    // comes from FakeStation and has to be switched off there.
    m_station.clearAutoAck(QStringLiteral("order_created"));
}

void DemoStation::onMessage(const QJsonObject &message) {
    const QString type = message.value(QLatin1String("type")).toString();
    const QString id = message.value(QLatin1String("messageId")).toString();
    if (!m_messageLog.isEmpty()) {
        // Opened and closed for each message, so a line is on disk before the next message is
        // handled. This comes before the drop below, so a dropped order is logged as well.
        QFile log(m_messageLog);
        if (log.open(QIODevice::WriteOnly | QIODevice::Append)) {
            const QString order = message.value(QLatin1String("payload"))
                                      .toObject()
                                      .value(QLatin1String("orderUuid"))
                                      .toString();
            log.write((type + u' ' + id + u' ' + order + u'\n').toUtf8());
        }
    }
    if (type == QLatin1String("order_created") && m_dropNextOrder) {
        // The drop works once: flag and acknowledgement are both restored here, so the next order
        // is served normally. Returning early also means that a dropped order takes no order
        // number.
        m_dropNextOrder = false;
        m_station.setAutoAck(QStringLiteral("order_created"), FakeStation::AckStyle::ReplyTo);
        QTimer::singleShot(0, this, [this] { m_station.closeClient(); });
        return;
    }
    // "replyTo" ties the answer to its request: message "m7" is answered by "pos_m7" with replyTo
    // "m7".
    QJsonObject reply{{QStringLiteral("messageId"), QStringLiteral("pos_") + id},
                      {QStringLiteral("replyTo"), id},
                      {QStringLiteral("timestamp"), QDateTime::currentMSecsSinceEpoch()}};
    if (type == QLatin1String("request_menu")) {
        // The restaurant keeps tables and print zones apart from the profile, while the snapshot
        // wants them inside the store, so they are added to a copy.
        QJsonObject store = m_restaurant.profile();
        store.insert(QStringLiteral("tables"), m_restaurant.tables());
        store.insert(QStringLiteral("printZones"), m_restaurant.printZones());
        reply.insert(QStringLiteral("type"), QStringLiteral("menu_response"));
        reply.insert(QStringLiteral("payload"),
                     QJsonObject{{QStringLiteral("storeDetail"), store},
                                 {QStringLiteral("menus"), m_restaurant.fullMenus()},
                                 {QStringLiteral("ads"), m_restaurant.ads()}});
    } else if (type == QLatin1String("order_created")) {
        // The reply is the kiosk's own payload with station fields on top, so its lines and totals
        // go back as sent. "orderUuid" stays and is repeated as "uuid"; numbers start at 501 and
        // rise by one per answered order.
        QJsonObject order = message.value(QLatin1String("payload")).toObject();
        order.insert(QStringLiteral("uuid"), order.value(QLatin1String("orderUuid")));
        order.insert(QStringLiteral("orderNumber"), m_nextNumber++);
        order.insert(QStringLiteral("status"), QStringLiteral("PROCESSING"));
        reply.insert(QStringLiteral("type"), QStringLiteral("order_response"));
        reply.insert(QStringLiteral("payload"), QJsonObject{{QStringLiteral("order"), order}});
    } else {
        return;
    }
    // After the automatic acknowledgement, as a station answers.
    QTimer::singleShot(0, this, [this, reply] { m_station.sendMessage(reply); });
}
