#pragma once

#include "models/Order.h"
#include "models/OrderEnums.h"

#include <QJsonObject>
#include <QStringList>

#include <optional>

// The station stores a paid order and answers with its own copy, which may lack what the kiosk's
// order reader requires (the totals, the order number) or name a payment method the kiosk does not
// know ("QR_CODE"). Those fields are taken from the order the kiosk sent; every other field of the
// station's copy stays as the station gave it.
class SocketOrderFill {
public:
    // Fills `stationOrder` (already normalised) in place and names each field it filled, in order.
    // `method` is the payment method of the sale, used for a transaction the sent order lacks.
    static QStringList fill(QJsonObject &stationOrder, const Order &sent,
                            std::optional<PaymentMethod> method);
};
