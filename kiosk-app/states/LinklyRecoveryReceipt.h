#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The slip a Linkly Cloud purchase shows when its outcome came from the recovery poll, or when
// there is none.
namespace LinklyRecoveryReceipt {
// `result` is the service's "response" object (empty: no result); `txnRef` the purchase's own.
QString build(const QJsonObject &result, const QString &txnRef, const QString &status, const QDateTime &at);
// A JSON value as text: strings as they are, numbers without a needless fraction, others compact.
QString textOf(const QJsonValue &value);
} // namespace LinklyRecoveryReceipt
