/*
 * Maps payment methods to the text on receipts and to the coarser groups the station books under.
 * The two mappings are independent, so SUPERPAYMINIPROGRAM is "Wechat Pay" on a receipt but
 * "QR_CODE" at the station.
 */
#include "models/OrderEnums.h"

#include "utils/json/EnumText.h"

namespace OrderEnums {

QString receiptName(PaymentMethod method) {
    switch (method) {
    case PaymentMethod::SUPERPAYMINIPROGRAM:
    case PaymentMethod::PAYLINXMINIPROGRAM:
    case PaymentMethod::OMIPAYMINIPROGRAM:
        return QStringLiteral("Wechat Pay");
    case PaymentMethod::ASSEMBLYPAYMENT:
    case PaymentMethod::STRIPE:
    case PaymentMethod::WINDCAVE:
    case PaymentMethod::CARD:
    case PaymentMethod::WINDCAVEH5:
    case PaymentMethod::LINKLYCLOUD:
        return QStringLiteral("Card");
    // Methods not listed above, including newly added ones, print their member name, so CASH gives
    // "CASH".
    default:
        return enumName(method);
    }
}

QString stationMethod(PaymentMethod method) {
    switch (method) {
    case PaymentMethod::CASH:
    case PaymentMethod::BANKTRANSFER:
    case PaymentMethod::PAYONDELIVERY:
        return QStringLiteral("CASH");
    case PaymentMethod::ASSEMBLYPAYMENT:
    case PaymentMethod::STRIPE:
    case PaymentMethod::WINDCAVE:
    case PaymentMethod::ANZPOS:
    case PaymentMethod::CARD:
    case PaymentMethod::WINDCAVEH5:
    case PaymentMethod::LINKLYCLOUD:
        return QStringLiteral("CARD");
    // A new method lands in this group until it is listed above; UNKNOWN and POSTPAY end up here
    // too.
    default:
        return QStringLiteral("QR_CODE");
    }
}

} // namespace OrderEnums
