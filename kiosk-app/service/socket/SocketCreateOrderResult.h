#pragma once

#include "models/Order.h"

#include <QStringList>

// The station's stored copy of a paid kiosk order.
struct SocketCreateOrderResult {
    Order order;
    // Fields taken from the kiosk's order because the station's copy lacked them.
    QStringList filled = {};
};
