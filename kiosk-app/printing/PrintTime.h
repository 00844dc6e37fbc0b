#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

// Times on paper.
namespace PrintTime {

// "HH:mm dd/MM" in the store's zone: 12:05 14/03.
[[nodiscard]] QString clockAndDay(const QDateTime &at, const QTimeZone &zone);

} // namespace PrintTime
