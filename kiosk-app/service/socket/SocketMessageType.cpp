/*
 * Translates message types to their wire names and back. The name table is indexed by the enum's
 * numeric value, and the reverse lookup is a hash filled from that table on first use, so a name
 * is written down in one place.
 */
#include "service/socket/SocketMessageType.h"

#include <QHash>

namespace SocketMessageTypes {
namespace {
// Entry i belongs to enum value i, so a new type goes in at the same place in both lists and
// raises count. Too few names would still compile and leave null pointers at the end.
constexpr std::array<const char *, count> kWireNames = {
    "ack",
    "device_info",
    "request_menu",
    "menu_response",
    "request_orders",
    "request_order_by_table",
    "request_order_by_uuid",
    "orders_response",
    "order_response",
    "order_created",
    "create_transaction",
    "update_order",
    "order_cancel",
    "order_updated",
    "order_cancelled",
    "transaction_updated",
    "heartbeat",
    "heartbeat_ack",
};

const QHash<QString, SocketMessageType> &byWireName() {
    static const QHash<QString, SocketMessageType> table = [] {
        QHash<QString, SocketMessageType> t;
        for (SocketMessageType type : values())
            t.insert(wireName(type), type);
        return t;
    }();
    return table;
}
} // namespace

const std::array<SocketMessageType, count> &values() {
    static const std::array<SocketMessageType, count> all = [] {
        std::array<SocketMessageType, count> a{};
        // The cast relies on the enum starting at 0 and having no gaps.
        for (std::size_t i = 0; i < count; ++i)
            a[i] = static_cast<SocketMessageType>(i);
        return a;
    }();
    return all;
}

QString wireName(SocketMessageType type) {
    const auto index = static_cast<std::size_t>(type);
    return index < count ? QString::fromLatin1(kWireNames[index]) : QString();
}

std::optional<SocketMessageType> fromWireName(const QString &name) {
    const QString key = name.trimmed().toLower();
    if (key.isEmpty())
        return std::nullopt;
    const auto it = byWireName().constFind(key);
    if (it == byWireName().constEnd())
        return std::nullopt;
    return *it;
}

} // namespace SocketMessageTypes
