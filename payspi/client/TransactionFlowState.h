#pragma once

#include "SignatureRequired.h"
#include "SpiEnums.h"
#include "SpiMessage.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace payspi {

// The state of the current terminal transaction, replaced whole on every event.
struct TransactionFlowState {
    QString posRefId;
    SpiTransactionType type = SpiTransactionType::PURCHASE;
    std::optional<QString> displayMessage;
    qint64 amountCents = 0;
    std::optional<bool> isRequestSent;
    std::optional<QString> requestTime;
    std::optional<QString> lastStateRequestTime;
    bool attemptingToCancel = false;
    bool awaitingSignatureCheck = false;
    bool awaitingPhoneForAuth = false;
    bool finished = false;
    std::optional<QString> success;
    std::optional<SpiMessage> response;
    std::optional<SignatureRequired> signatureRequiredMessage;
    std::optional<PhoneForAuthRequired> phoneForAuthRequiredMessage;
    std::optional<QString> cancelAttemptTime;
    std::optional<SpiMessage> request;
    bool awaitingGltResponse = false;

    // Throws PayspiParseError.
    static TransactionFlowState fromMap(const QVariantMap &map);
};

// The state of the pairing with a terminal, replaced whole on every event.
struct PairingFlowState {
    std::optional<QString> message;
    bool awaitingCheckFromEftpos = false;
    bool awaitingCheckFromPos = false;
    std::optional<QString> confirmationCode;
    bool finished = false;
    bool successful = false;

    static PairingFlowState fromMap(const QVariantMap &map);
};

} // namespace payspi
