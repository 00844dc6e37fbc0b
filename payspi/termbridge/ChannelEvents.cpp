/*
 * Carries events from the terminal flows to the client over one channel held in a mutex-guarded
 * slot. A Notify call builds its map on the calling thread and passes it to post, which queues a
 * task through the channel's messenger; the task then looks the channel up again and sends. An
 * event is therefore dropped silently if no channel is attached when it is posted or when its task
 * runs.
 */
#include "ChannelEvents.h"

#include "TerminalLink.h"

#include <mutex>

namespace payspi {
namespace {

using embedder::EncodableMap;
using embedder::EncodableValue;

struct ChannelSlot {
    std::mutex mutex;
    std::unique_ptr<embedder::MethodChannel> channel;
};

// A function-local static is created on first use, and the language makes that creation
// thread-safe, so any thread may come first.
ChannelSlot &slot() {
    static ChannelSlot s;
    return s;
}

void sendNow(const std::string &method, const EncodableValue &argument) {
    // The slot is read again here because the channel may have been detached or replaced since the
    // event was queued. Holding the lock keeps the channel alive during the call.
    std::lock_guard lock(slot().mutex);
    // Events want no answer.
    if (slot().channel)
        slot().channel->invokeMethod(method, argument);
}

} // namespace

void ChannelEvents::attach(std::unique_ptr<embedder::MethodChannel> channel) {
    // Declared before the lock so that it is destroyed after it: the old channel's destructor then
    // runs with the mutex free.
    std::unique_ptr<embedder::MethodChannel> old;
    std::lock_guard lock(slot().mutex);
    old = std::move(slot().channel);
    slot().channel = std::move(channel);
}

void ChannelEvents::detach(embedder::BinaryMessenger *messenger) {
    std::unique_ptr<embedder::MethodChannel> old;
    std::lock_guard lock(slot().mutex);
    // The comparison protects a newer channel. If A's channel was replaced by B's, a late detach
    // for A finds B's messenger and leaves the slot alone.
    if (slot().channel && slot().channel->messenger() == messenger)
        old = std::move(slot().channel);
}

void ChannelEvents::post(const std::string &method, EncodableValue argument) {
    std::lock_guard lock(slot().mutex);
    if (!slot().channel)
        return;
    // Queued while the lock is held, so detach cannot drop the channel between the check above and
    // this call, and events from several threads are queued in the order they took the lock. The
    // task owns its copies of the method and argument, since the caller's are gone by the time it
    // runs.
    slot().channel->messenger()->postTask(
        [method, argument = std::move(argument)] { sendNow(method, argument); });
}

EncodableMap ChannelEvents::BuildPairingFlowState(const std::string &message, bool finished) {
    EncodableMap m;
    m.set("message", message);
    m.set("awaitingCheckFromEftpos", false);
    m.set("awaitingCheckFromPos", false);
    m.set("confirmationCode", std::string());
    m.set("finished", finished);
    m.set("successful", false);
    return m;
}

EncodableMap ChannelEvents::BuildTransactionResponse(const std::string &displayMessage,
                                                     const std::string &receipt, bool settlementOrRefund) {
    EncodableMap data;
    // An empty receipt is sent as a null value, not as empty text.
    const EncodableValue receiptValue = receipt.empty() ? EncodableValue() : EncodableValue(receipt);
    // The kind of transaction decides which keys exist. A settlement or refund with receipt "R"
    // yields merchant_receipt "R" and no display text; a purchase yields customer_receipt "R" and
    // host_response_text with the display message.
    if (settlementOrRefund) {
        data.set("merchant_receipt", receiptValue);
        data.set("host_response_code", "001");
    } else {
        data.set("customer_receipt", receiptValue);
        data.set("host_response_text", displayMessage);
    }
    EncodableMap m;
    m.set("id", EncodableValue());
    m.set("event", EncodableValue());
    m.set("data", std::move(data));
    return m;
}

EncodableMap ChannelEvents::BuildTransactionFlowState(const std::string &posRefId, const std::string &type,
                                                      bool finished, const std::string &displayMessage,
                                                      const std::string &success, const std::string &receipt,
                                                      bool attemptingToCancel, bool awaitingSignatureCheck,
                                                      const std::string &receiptToSign) {
    EncodableMap m;
    m.set("posRefId", posRefId);
    m.set("type", type);
    m.set("displayMessage", displayMessage);
    m.set("amountCents", int32_t(100));
    m.set("requestSent", false);
    m.set("requestTime", EncodableValue());
    m.set("lastStateRequestTime", EncodableValue());
    m.set("attemptingToCancel", attemptingToCancel);
    m.set("awaitingSignatureCheck", awaitingSignatureCheck);
    m.set("awaitingPhoneForAuth", false);
    m.set("finished", finished);
    m.set("success", success);
    // The type is compared by its exact text, so these literals must match the ones startFlow is
    // given in Termbridge.cpp.
    m.set("response",
          BuildTransactionResponse(displayMessage, receipt, type == "SETTLE" || type == "REFUND"));
    m.set("signatureRequiredMessage", EncodableMap{{"receiptToSign", receiptToSign}});
    m.set("phoneForAuthRequiredMessage", EncodableValue());
    m.set("cancelAttemptTime", EncodableValue());
    m.set("request", EncodableValue());
    m.set("awaitingGltResponse", false);
    return m;
}

void ChannelEvents::NotifyPairingFlowState(bool finished, const std::string &message,
                                           const std::string &status) {
    // These are two separate posts, state first and status second; an event from another thread
    // can fall between them.
    post("pairingFlowStateChanged", BuildPairingFlowState(message, finished));
    post("statusChanged", status);
}

void ChannelEvents::NotifyTransactionFlowState(bool finished, const std::string &displayMessage,
                                               const std::string &success, const std::string &receipt,
                                               bool attemptingToCancel, bool awaitingSignatureCheck,
                                               const std::string &receiptToSign) {
    auto &link = TerminalLink::instance();
    // Reference and type are read when the event is produced, not when it is sent, so a queued
    // event keeps its own transaction's values even if another flow starts first.
    post("txFlowStateChanged", BuildTransactionFlowState(link.currentPosRefId(), link.currentType(), finished,
                                                         displayMessage, success, receipt, attemptingToCancel,
                                                         awaitingSignatureCheck, receiptToSign));
}

void ChannelEvents::NotifyStatus(const std::string &status) {
    post("statusChanged", status);
}

} // namespace payspi
