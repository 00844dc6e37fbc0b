#pragma once

#if __has_include("models/Order.h")
#include "models/Order.h"
#define VORNEX_HAS_ORDER 1

// The station's stored copy of a paid kiosk order.
struct SocketCreateOrderResult {
    Order order;
};
#else
struct SocketCreateOrderResult {};
#endif
