#pragma once

#include "models/Order.h"

// The station's stored copy of a paid kiosk order.
struct SocketCreateOrderResult {
    Order order;
};
