#pragma once

#include <QString>
#include <QtGlobal>

// The three ways the ordering screens write cents.
namespace MoneyText {
// "$12" for 1200, "$12.5" for 1250, "$12.99" for 1299 (product tiles).
QString shortPrice(qint64 cents);
// "12.0", "12.5", "12.99": at least one decimal (options button, value prices).
QString oneDecimal(qint64 cents);
// "12.50": always two decimals (cart lines and totals).
QString twoDecimals(qint64 cents);
} // namespace MoneyText
