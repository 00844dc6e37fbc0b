/*
 * Turns the key/value maps of state events into typed structs, reading field by field through
 * MapReader. Each fromMap fills a local struct and returns it only once every read has passed, so
 * an exception on the way leaves no half-filled state behind. Nested objects are handed to the
 * fromMap of their own type, whose failures pass through as well.
 */
#include "TransactionFlowState.h"

#include "MapReader.h"

namespace payspi {

TransactionFlowState TransactionFlowState::fromMap(const QVariantMap &map) {
    const MapReader r(map, QStringLiteral("TransactionFlowState"));
    TransactionFlowState s;
    s.posRefId = r.requiredString(QStringLiteral("posRefId"));
    const QString type = r.requiredString(QStringLiteral("type"));
    const auto parsed = enumFromName<SpiTransactionType>(type);
    // A name outside SpiTransactionType leaves `parsed` empty, and fail must throw here because
    // the next line dereferences it. A type of "FOO" is reported as: no transaction type "FOO".
    if (!parsed)
        r.fail(QStringLiteral("type"), QStringLiteral("no transaction type \"%1\"").arg(type));
    s.type = *parsed;
    s.displayMessage = r.optionalString(QStringLiteral("displayMessage"));
    s.amountCents = r.requiredInt(QStringLiteral("amountCents"));
    // Stays optional so that "not told" remains distinct from false, unlike the three flags read
    // with boolOrFalse below.
    s.isRequestSent = r.optionalBool(QStringLiteral("isRequestSent"));
    s.requestTime = r.optionalString(QStringLiteral("requestTime"));
    s.lastStateRequestTime = r.optionalString(QStringLiteral("lastStateRequestTime"));
    s.attemptingToCancel = r.boolOrFalse(QStringLiteral("attemptingToCancel"));
    s.awaitingSignatureCheck = r.boolOrFalse(QStringLiteral("awaitingSignatureCheck"));
    s.awaitingPhoneForAuth = r.boolOrFalse(QStringLiteral("awaitingPhoneForAuth"));
    s.finished = r.requiredBool(QStringLiteral("finished"));
    s.success = r.optionalString(QStringLiteral("success"));
    // The nested message stays unset when the map has none, so readers must test it before use.
    if (const auto m = r.optionalMap(QStringLiteral("response")))
        s.response = SpiMessage::fromMap(*m);
    if (const auto m = r.optionalMap(QStringLiteral("signatureRequiredMessage")))
        s.signatureRequiredMessage = SignatureRequired::fromMap(*m);
    if (const auto m = r.optionalMap(QStringLiteral("phoneForAuthRequiredMessage")))
        s.phoneForAuthRequiredMessage = PhoneForAuthRequired::fromMap(*m);
    s.cancelAttemptTime = r.optionalString(QStringLiteral("cancelAttemptTime"));
    if (const auto m = r.optionalMap(QStringLiteral("request")))
        s.request = SpiMessage::fromMap(*m);
    s.awaitingGltResponse = r.requiredBool(QStringLiteral("awaitingGltResponse"));
    return s;
}

// The four flags are required, while the message and the code may be missing.
// ChannelEvents::BuildPairingFlowState writes all six keys read here, so a key renamed on one side
// must be renamed on the other.
PairingFlowState PairingFlowState::fromMap(const QVariantMap &map) {
    const MapReader r(map, QStringLiteral("PairingFlowState"));
    PairingFlowState s;
    s.message = r.optionalString(QStringLiteral("message"));
    s.awaitingCheckFromEftpos = r.requiredBool(QStringLiteral("awaitingCheckFromEftpos"));
    s.awaitingCheckFromPos = r.requiredBool(QStringLiteral("awaitingCheckFromPos"));
    s.confirmationCode = r.optionalString(QStringLiteral("confirmationCode"));
    s.finished = r.requiredBool(QStringLiteral("finished"));
    s.successful = r.requiredBool(QStringLiteral("successful"));
    return s;
}

} // namespace payspi
