/*
 * Turns the maps of two terminal requests into records, each field optional. The values fill the
 * structs by position and share one type, so a swapped pair would still compile: keep the reads in
 * field order.
 */
#include "SignatureRequired.h"

#include "MapReader.h"

namespace payspi {

SignatureRequired SignatureRequired::fromMap(const QVariantMap &map) {
    const MapReader r(map, QStringLiteral("SignatureRequired"));
    return {r.optionalString(QStringLiteral("requestId")), r.optionalString(QStringLiteral("posRefId")),
            r.optionalString(QStringLiteral("receiptToSign"))};
}

PhoneForAuthRequired PhoneForAuthRequired::fromMap(const QVariantMap &map) {
    const MapReader r(map, QStringLiteral("PhoneForAuthRequired"));
    return {r.optionalString(QStringLiteral("requestId")), r.optionalString(QStringLiteral("posRefId")),
            r.optionalString(QStringLiteral("phoneNumber")), r.optionalString(QStringLiteral("merchantId"))};
}

} // namespace payspi
