/*
 * Wraps a payload in an envelope whose id is the prefix joined to the clock reading.
 */
#include "service/socket/SocketMessageBuilder.h"

#include <chrono>

SocketMessageBuilder::SocketMessageBuilder(Clock nowMicros)
    : m_nowMicros(std::move(nowMicros)) {}

qint64 SocketMessageBuilder::systemMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

OrderedJson SocketMessageBuilder::build(const QString &prefix, OrderedJson payload,
                                        SocketMessageType type) const {
    const qint64 micros = m_nowMicros();
    OrderedJson envelope = OrderedJson::object();
    envelope.insert(QStringLiteral("type"), SocketMessageTypes::wireName(type));
    envelope.insert(QStringLiteral("messageId"), prefix + u'_' + QString::number(micros));
    // Integer division cuts microseconds to milliseconds: a reading of 5123456 gives an id ending
    // in "_5123456" and the timestamp 5123.
    envelope.insert(QStringLiteral("timestamp"), micros / 1000);
    // A payload that is no object is replaced by an empty one, so the receiver finds an object
    // here in every envelope.
    envelope.insert(QStringLiteral("payload"),
                    payload.isObject() ? std::move(payload) : OrderedJson::object());
    return envelope;
}

QString SocketMessageBuilder::generateMessageId(const QString &prefix) const {
    return prefix + u'_' + QString::number(m_nowMicros());
}
