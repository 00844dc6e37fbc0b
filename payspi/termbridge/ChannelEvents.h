#pragma once

#include "codec/EncodableValue.h"
#include "wrapper/MethodChannel.h"

#include <memory>
#include <string>

namespace payspi {

// The process-wide "payspi" channel and the events Termbridge sends on it. Events may be produced
// on any thread; each is handed to the main thread and sent there, in the order produced.
class ChannelEvents {
public:
    // Main thread. Replaces an earlier channel.
    static void attach(std::unique_ptr<embedder::MethodChannel> channel);
    // Main thread. Drops the channel when it still belongs to `messenger`.
    static void detach(embedder::BinaryMessenger *messenger);
    static void post(const std::string &method, embedder::EncodableValue argument);

    static embedder::EncodableMap BuildPairingFlowState(const std::string &message, bool finished);
    static embedder::EncodableMap BuildTransactionResponse(const std::string &displayMessage,
                                                           const std::string &receipt,
                                                           bool settlementOrRefund);
    static embedder::EncodableMap
    BuildTransactionFlowState(const std::string &posRefId, const std::string &type, bool finished,
                              const std::string &displayMessage, const std::string &success,
                              const std::string &receipt, bool attemptingToCancel,
                              bool awaitingSignatureCheck, const std::string &receiptToSign);

    static void NotifyPairingFlowState(bool finished, const std::string &message, const std::string &status);
    static void NotifyTransactionFlowState(bool finished, const std::string &displayMessage,
                                           const std::string &success, const std::string &receipt,
                                           bool attemptingToCancel, bool awaitingSignatureCheck,
                                           const std::string &receiptToSign);
    static void NotifyStatus(const std::string &status);
};

} // namespace payspi
