#pragma once

#include <QString>
#include <QtGlobal>

// Amounts on paper, from integer cents.
namespace PrintAmounts {

// The shortest decimal with at least one digit after the point: 1250 → "12.5", 1200 → "12.0",
// 1234 → "12.34", 5 → "0.05".
[[nodiscard]] QString shortForm(qint64 cents);
// Always two decimals: 1250 → "12.50".
[[nodiscard]] QString twoDecimals(qint64 cents);

} // namespace PrintAmounts
