#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// windows.h defines DELETE; the member name is part of the wire format.
#ifdef DELETE
#undef DELETE
#endif

// Enumerations of orders, lines, payments and the sync queue. The database stores a member's
// index, so members are never reordered or inserted in the middle; JSON carries the member name.
namespace OrderEnums {
Q_NAMESPACE
QML_ELEMENT
Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")

enum class OrderType { DINEIN, TAKEAWAY, DELIVERY, ALLTYPE };
Q_ENUM_NS(OrderType)

enum class OrderStatus { PENDING, PROCESSING, DECLINED, CANCELLED, COMPLETED };
Q_ENUM_NS(OrderStatus)

enum class PaymentStatus { UNPAID, PARTIALLYPAID, OVERPAID, PAID, REFUNDED };
Q_ENUM_NS(PaymentStatus)

enum class TransactionStatus {
    INITIATED,
    SUCCEEDED,
    WAITINGAPPROVE,
    REFUNDED,
    FAILED,
    CANCELLED,
    REVOKED,
    UNKNOWN
};
Q_ENUM_NS(TransactionStatus)

enum class PaymentMethod {
    CASH,
    BANKTRANSFER,
    PAYONDELIVERY,
    SUPERPAY,
    SUPERPAYMINIPROGRAM,
    SUPERPAYSCANORDER,
    SUPERPAYH5,
    ASSEMBLYPAYMENT,
    STRIPE,
    WINDCAVE,
    ANZPOS,
    CARD,
    UNKNOWN,
    POSTPAY,
    WXPAY,
    PAYLINX,
    PAYLINXSCANORDER,
    PAYLINXMINIPROGRAM,
    OMIPAY,
    OMIPAYMINIPROGRAM,
    OMIPAYSCANORDER,
    NOAHPAY,
    CHINAPAY,
    QRCODE,
    EZYPAYH5,
    MPAY,
    PYNG,
    HUEPAY,
    CHINAPAYH5,
    CHINAPAYALIPAYH5,
    WINDCAVEH5,
    LINKLYCLOUD,
};
Q_ENUM_NS(PaymentMethod)

enum class Currency { CNY, AUD, NZD, USD };
Q_ENUM_NS(Currency)

enum class OrderItemStatus { DELETED, ADDED };
Q_ENUM_NS(OrderItemStatus)

enum class ModifiedAction { INSERT, UPDATE, DELETE, TRUNCATE };
Q_ENUM_NS(ModifiedAction)

enum class SyncJobType { ORDER, TRANSACTION, BOOKING, DUNMERE };
Q_ENUM_NS(SyncJobType)

enum class SyncJobAction { CREATE, UPDATE };
Q_ENUM_NS(SyncJobAction)

enum class SyncJobStatus { PENDING, SUCCEED, FAILED };
Q_ENUM_NS(SyncJobStatus)

enum class OrderSource { ORDER_SOURCE_GUEST_APP, ORDER_SOURCE_BUSINESS_API, ORDER_SOURCE_BUSINESS_BARCODE };
Q_ENUM_NS(OrderSource)

enum class FEStatus { COLLECTED, CANCELLED, ELSE };
Q_ENUM_NS(FEStatus)

enum class DunmereOrderStatus {
    ORDER_STATUS_UNPAID,
    ORDER_STATUS_PAYING,
    ORDER_STATUS_PAID,
    ORDER_STATUS_CLOSED,
    ORDER_STATUS_CANCELLED,
    ORDER_STATUS_EXPIRED,
    ORDER_STATUS_PICKUP_EXPIRED,
    ORDER_STATUS_REFUNDED,
};
Q_ENUM_NS(DunmereOrderStatus)

enum class DunmereOrderType { ORDER_TYPE_ONLINE_SHOPPING, ORDER_TYPE_PURE_PAYMENT, ORDER_TYPE_CHARGE };
Q_ENUM_NS(DunmereOrderType)

// The name printed on receipts ("Card", "Wechat Pay", else the member name).
QString receiptName(PaymentMethod method);
// The payment method the point-of-sale station books a paid order under: "CASH", "CARD" or "QR_CODE".
QString stationMethod(PaymentMethod method);
} // namespace OrderEnums

using OrderEnums::Currency;
using OrderEnums::DunmereOrderStatus;
using OrderEnums::DunmereOrderType;
using OrderEnums::FEStatus;
using OrderEnums::ModifiedAction;
using OrderEnums::OrderItemStatus;
using OrderEnums::OrderSource;
using OrderEnums::OrderStatus;
using OrderEnums::OrderType;
using OrderEnums::PaymentMethod;
using OrderEnums::PaymentStatus;
using OrderEnums::SyncJobAction;
using OrderEnums::SyncJobStatus;
using OrderEnums::SyncJobType;
using OrderEnums::TransactionStatus;
