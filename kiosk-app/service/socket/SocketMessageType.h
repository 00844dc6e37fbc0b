#pragma once

#include <QString>

#include <array>
#include <optional>

// The closed list of message types on the station link, in their fixed declaration order.
enum class SocketMessageType {
    ack,
    deviceInfo,
    requestMenu,
    menuResponse,
    requestOrders,
    requestOrderByTable,
    requestOrderByUuid,
    ordersResponse,
    orderResponse,
    orderCreated,
    createTransaction,
    updateOrder,
    orderCancel,
    orderUpdated,
    orderCancelled,
    transactionUpdated,
    heartbeat,
    heartbeatAck,
};

namespace SocketMessageTypes {

inline constexpr std::size_t count = 18;

// Every value in declaration order.
const std::array<SocketMessageType, count> &values();

// The name the type travels under ("order_created").
QString wireName(SocketMessageType type);

// Trims and lower-cases before the lookup, so "ORDER_CREATED " still matches; blank or unknown
// names give none.
std::optional<SocketMessageType> fromWireName(const QString &name);

} // namespace SocketMessageTypes
