/*
 * Receives the method calls of the "payspi" channel and maps them to the terminal link and the
 * transaction flows. Short calls are carried out and answered on the calling thread, while logon,
 * purchase, refund and settlement go to a worker and are answered as soon as it has started. The
 * handler is static and works on process-wide singletons; a plugin instance serves to tear these
 * down when it is destroyed.
 */
#include "Termbridge.h"

#include "ChannelEvents.h"
#include "TerminalLink.h"
#include "TransactionFlows.h"
#include "WorkerPool.h"

#include <exception>
#include <functional>
#include <map>
#include <string>

namespace payspi {
namespace {

using embedder::EncodableValue;
using embedder::MethodCall;
using embedder::MethodResult;

// Gives null both when the key is missing and when its value is not a string, so callers need one
// check. The pointer refers into the call's arguments and must not outlive them.
const std::string *stringArg(const EncodableValue &args, const char *key) {
    const auto *v = Termbridge::ValueOrNull(args, key);
    return v ? v->as<std::string>() : nullptr;
}

const int32_t *intArg(const EncodableValue &args, const char *key) {
    const auto *v = Termbridge::ValueOrNull(args, key);
    return v ? v->as<int32_t>() : nullptr;
}

// Completes the sentence with the method name, as in "initiateRefundTx needs posRefId (string) and
// refundAmount (integer)."
void badArguments(MethodResult &result, const std::string &method, const char *needs) {
    result.error("INVALID_ARGUMENTS", method + " needs " + needs + ".");
}

// Sets the current type, starts the routine on its own worker and replies; a failure on the way
// (above all a thread that cannot be created) becomes the error reply.
void startFlow(MethodResult &result, const char *type, std::function<void()> routine, const char *reply) {
    try {
        // Set before the worker starts, because the flow's events take their type from the link. A
        // null type, as used for pairing, leaves the current one unchanged.
        if (type)
            TerminalLink::instance().setCurrentType(type);
        WorkerPool::instance().start(std::move(routine));
        // Success means only that the worker was started; how the transaction ends is not part of
        // this reply.
        result.success(std::string(reply));
    } catch (const std::exception &e) {
        result.error(e.what());
    }
}

void succeedZero(MethodResult &result) {
    result.success(int32_t(0));
}

} // namespace

const EncodableValue *Termbridge::ValueOrNull(const EncodableValue &arguments, const char *key) {
    // Arguments that are not a map are treated like a map without the key, so a call with no
    // arguments does not fail here.
    const auto *map = arguments.as<embedder::EncodableMap>();
    return map ? map->find(std::string(key)) : nullptr;
}

void Termbridge::RegisterWithRegistrar(embedder::PluginRegistrar *registrar) {
    auto channel = std::make_unique<embedder::MethodChannel>(registrar->messenger(), "payspi");
    // The handler is set before the channel goes into the shared slot, so the channel is complete
    // once other threads can reach it.
    channel->setMethodCallHandler(&Termbridge::HandleMethodCall);
    ChannelEvents::attach(std::move(channel));
    registrar->addPlugin(std::make_unique<Termbridge>(registrar->messenger()));
}

Termbridge::~Termbridge() {
    auto &link = TerminalLink::instance();
    // The order of teardown matters. Shutting the sockets down wakes workers blocked in a receive,
    // without which joinAll could wait forever. Link resources are released only after the workers
    // that use them have ended, and the channel goes last, so events posted by ending workers
    // still find it.
    link.shutdownSockets();
    WorkerPool::instance().joinAll();
    link.releaseAll();
    ChannelEvents::detach(m_messenger);
}

// The method name is matched against one chain of exact comparisons, and a name that matches none
// gets the not-implemented reply. `result` is owned here and handed to helpers by reference, so
// they must answer before they return and must not keep it.
void Termbridge::HandleMethodCall(const MethodCall &call, std::unique_ptr<MethodResult> result) {
    const std::string &m = call.method();
    const EncodableValue &args = call.arguments();
    auto &link = TerminalLink::instance();

    if (m == "init") {
        if (link.InitSocket() == 0)
            result->success(std::string("Socket initialised."));
        else
            result->error("INIT_ERROR", "Socket initialisation failed.");
    } else if (m == "start") {
        link.StartSocket();
        result->success(std::string("Socket connected."));
    } else if (m == "setPosId" || m == "setSerialNumber" || m == "setEftposAddress" || m == "setPosInfo" ||
               m == "ackFlowEndedAndBackToIdle" || m == "pairingConfirmCode" || m == "pairingCancel" ||
               m == "setPromptForCustomerCopyOnEftpos" || m == "setSignatureFlowOnEftpos") {
        // These calls are acknowledged with 0 and have no other effect; their arguments are not
        // read.
        succeedZero(*result);
    } else if (m == "pair") {
        startFlow(
            *result, nullptr, [] { TerminalLink::instance().RunLogon(); }, "Successfully logged on.");
    } else if (m == "unpair") {
        link.CloseTerminalLink();
        result->success(std::string("Successfully cancelled."));
    } else if (m == "initiatePurchaseTx") {
        const auto *posRefId = stringArg(args, "posRefId");
        const auto *purchase = intArg(args, "purchaseAmount");
        const auto *cashout = intArg(args, "cashoutAmount");
        // Checked before startFlow, so a malformed call neither changes the current type nor
        // starts a worker. Zero is a valid amount, because the pointers are tested and not the
        // numbers.
        if (!posRefId || !purchase || !cashout)
            return badArguments(*result, m, "posRefId (string), purchaseAmount and cashoutAmount (integers)");
        // The lambda copies the values, because the worker may still run after the call and its
        // arguments are gone.
        startFlow(
            *result, "PURCHASE",
            [id = *posRefId, amount = *purchase, cash = *cashout] {
                TransactionFlows::RunPurchase(id, amount, cash);
            },
            "Purchase initiated.");
    } else if (m == "initiateRefundTx") {
        const auto *posRefId = stringArg(args, "posRefId");
        const auto *amount = intArg(args, "refundAmount");
        if (!posRefId || !amount)
            return badArguments(*result, m, "posRefId (string) and refundAmount (integer)");
        startFlow(
            *result, "REFUND", [id = *posRefId, a = *amount] { TransactionFlows::RunRefund(id, a); },
            "Refund initiated.");
    } else if (m == "acceptSignature") {
        const auto *v = ValueOrNull(args, "accepted");
        // Only an explicit true accepts: a missing key or a value of another type is sent on as a
        // refusal.
        const bool accepted = v && v->as<bool>() && *v->as<bool>();
        TransactionFlows::SendSignatureDecision(accepted);
        result->success(std::string("Signature processs done."));
    } else if (m == "cancelTransaction") {
        TransactionFlows::CancelTransaction();
        result->success(std::string("Cancellation attempted."));
    } else if (m == "initiateSettleTx") {
        const auto *id = stringArg(args, "id");
        if (!id)
            return badArguments(*result, m, "id (string)");
        // The settlement id is copied into the worker, and the exact text "SETTLE" also selects
        // the merchant receipt layout in ChannelEvents.
        startFlow(
            *result, "SETTLE", [i = *id] { TransactionFlows::RunSettlement(i); }, "Settlement initiated");
    } else if (m == "submitAuthCode") {
        result->success(int32_t(12345));
    } else if (m == "getDeviceSN") {
        result->success(std::string("aaaa-bbbb-cccc"));
    } else if (m == "initiateGetLastTx") {
        // Runs on the calling thread, so the reply waits for the result. An empty text means that
        // nothing was obtained and becomes an error.
        const std::string text = TransactionFlows::GetLastTransaction();
        if (text.empty())
            result->error("Get last transaction failed.", "");
        else
            result->success(text);
    } else {
        result->notImplemented();
    }
}

} // namespace payspi
