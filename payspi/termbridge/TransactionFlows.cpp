/*
 * Carries out card transactions over the logged-on socket. A Run method builds a frame and passes
 * it to run, which sends it and reads replies until a result or an error ends the flow, reporting
 * progress as it goes. SendSignatureDecision and CancelTransaction only send a key on the link's
 * socket and leave the terminal's answer to the loop in run, whose displays also decide whether
 * cancelling is possible. GetLastTransaction sends its request and waits for the reply itself.
 */
#include "TransactionFlows.h"

#include "ChannelEvents.h"
#include "Diagnostics.h"
#include "TerminalFrames.h"
#include "TerminalLink.h"

#include <optional>

namespace payspi {
namespace {

const std::string kEmpty;

void report(bool finished, const std::string &displayMessage, const std::string &success,
            const std::string &receipt = kEmpty, bool attemptingToCancel = false,
            bool awaitingSignatureCheck = false, const std::string &receiptToSign = kEmpty) {
    ChannelEvents::NotifyTransactionFlowState(finished, displayMessage, success, receipt, attemptingToCancel,
                                              awaitingSignatureCheck, receiptToSign);
}

// The link socket is gone after a failed send, so the app is told the terminal is unpaired rather
// than left believing it is still connected.
void sendFailed(const std::shared_ptr<LinkSocket> &socket) {
    TerminalLink::instance().lastIoResult = -1;
    diag::write("send failed: %d\n", -1);
    TerminalLink::instance().dropSocket(socket);
    ChannelEvents::NotifyStatus("UNPAIRED");
}

bool sendOn(const std::shared_ptr<LinkSocket> &socket, const std::string &frame) {
    // A null socket, as before any logon, counts as a failed send, so callers need a single
    // failure path.
    return socket && socket->send(frame);
}

} // namespace

void TransactionFlows::RunPurchase(const std::string &posRefId, int32_t purchaseAmount,
                                   int32_t cashoutAmount) {
    TerminalLink::instance().setCurrentPosRefId(posRefId);
    const auto frame = TerminalFrames::purchase(cashoutAmount, purchaseAmount, posRefId);
    if (!frame) {
        // An amount beyond the 9-digit field is never sent.
        report(true, "ERROR: amount out of range", "FAILED");
        return;
    }
    run(Kind::Purchase, *frame);
}

void TransactionFlows::RunRefund(const std::string &posRefId, int32_t refundAmount) {
    TerminalLink::instance().setCurrentPosRefId(posRefId);
    // Reported before the amount is checked, so a refund out of range produces two events: this
    // one and the final failure.
    report(false, "Refund initiated", kEmpty);
    const auto frame = TerminalFrames::refund(refundAmount, posRefId);
    if (!frame) {
        report(true, "ERROR: amount out of range", "FAILED");
        return;
    }
    run(Kind::Refund, *frame);
}

void TransactionFlows::RunSettlement(const std::string &) {
    report(false, "Settlement initiated", kEmpty);
    run(Kind::Settlement, TerminalFrames::settlement());
}

void TransactionFlows::run(Kind kind, const std::string &frame) {
    auto &link = TerminalLink::instance();
    const bool settlement = kind == Kind::Settlement;
    // Held for the whole flow: if a new logon replaces the link's socket, this flow keeps using
    // the one it began with.
    const std::shared_ptr<LinkSocket> socket = link.socket();
    // Declared outside the loop because the receipt arrives in a '3' reply and is used later, by
    // the signature request or the final result.
    std::string receipt;

    diag::payload(frame);
    if (!sendOn(socket, frame)) {
        report(true, "ERROR: send failed: -1", "FAILED");
        sendFailed(socket);
        return;
    }
    for (;;) {
        std::string bytes;
        int error = 0;
        const auto rc = socket->receive(bytes, error);
        if (rc == LinkSocket::Closed) {
            link.lastIoResult = 0;
            // The flow's result is reported first; CloseTerminalLink then sends the UNPAIRED
            // status.
            report(true, "ERROR: Connection closed", "FAILED");
            diag::write("Connection closed\n");
            link.CloseTerminalLink(socket);
            return;
        }
        if (rc != LinkSocket::Reply) {
            link.lastIoResult = -1;
            report(true, "ERROR: recv failed: " + std::to_string(error), "FAILED");
            diag::write("recv failed: %d\n", error);
            link.CloseTerminalLink(socket);
            return;
        }
        link.lastIoResult = static_cast<int>(bytes.size());
        diag::payload(bytes);
        const TerminalReply reply(bytes);
        if (!reply.hasStartFlag()) {
            diag::line("STRAT_FLAG does not match!");
            report(true, "ERROR: STRAT_FLAG does not match!", "FAILED");
            return;
        }
        switch (reply.kind()) {
        case 'S': {
            const std::string text = reply.displayText();
            // Follows the latest display: byte 51 equal to '1' lets CancelTransaction send its
            // key, and a later display without it withdraws that. A settlement leaves the flag
            // untouched.
            if (!settlement)
                link.cancelKeyOffered = reply.offersCancelKey();
            report(false, text, kEmpty);
            if (reply.asksConfirmation()) {
                if (!sendOn(socket, TerminalFrames::okKey())) {
                    if (!settlement)
                        report(true, "ERROR: Confirm response send failed", "FAILED");
                    // A settlement gets no flow event for this failure, just the UNPAIRED status
                    // sent here.
                    sendFailed(socket);
                    return;
                }
            } else if (kind == Kind::Purchase && text.rfind("SIGNATURE", 0) == 0) {
                // Reached for a purchase whose display text begins with SIGNATURE and does not ask
                // for confirmation; rfind with position 0 is a prefix test. The stored receipt
                // goes along as the one to sign, and the loop reads on while SendSignatureDecision
                // sends the answer.
                report(false, "Please confirm signature", "UNKNOWN", kEmpty, false, true, receipt);
            }
            break;
        }
        case '3':
            if (reply.carriesReceipt())
                receipt = reply.receiptText();
            if (!sendOn(socket, TerminalFrames::receiptAck())) {
                if (!settlement)
                    report(true, "ERROR: receipt response failed", "FAILED");
                sendFailed(socket);
                return;
            }
            break;
        case 'M':
        case 'P': {
            // Settlements end on 'P', purchases and refunds on 'M'. During a purchase a 'P' gives
            // true != false and is skipped; the break leaves the switch, so the loop keeps
            // reading.
            if ((reply.kind() == 'P') != settlement)
                break; // the other family's result is not ours
            const std::string text = reply.resultText();
            if (settlement)
                diag::line(reply.succeeded() ? "Settlement successful!" : "Settlement failed!");
            else if (reply.succeeded())
                diag::line("Transaction successful!");
            report(true, text, reply.succeeded() ? "SUCCESS" : "FAILED", receipt);
            return;
        }
        default:
            break;
        }
    }
}

int TransactionFlows::SendSignatureDecision(bool accepted) {
    const std::string frame = accepted ? TerminalFrames::acceptKey() : TerminalFrames::declineKey();
    diag::payload(frame);
    const auto socket = TerminalLink::instance().socket();
    if (!sendOn(socket, frame)) {
        report(true, "ERROR: send failed: -1", "FAILED");
        sendFailed(socket);
        return 1;
    }
    report(false, "Signature processed", "UNKNOWN");
    return 0;
}

int TransactionFlows::CancelTransaction() {
    auto &link = TerminalLink::instance();
    // Returns 0 here as well, so 0 means that nothing failed, not that a key was sent.
    if (!link.cancelKeyOffered)
        return 0;
    const auto socket = link.socket();
    if (!sendOn(socket, TerminalFrames::okKey())) {
        sendFailed(socket);
        return 1;
    }
    report(false, kEmpty, kEmpty, kEmpty, true);
    return 0;
}

std::string TransactionFlows::GetLastTransaction() {
    auto &link = TerminalLink::instance();
    const std::string frame = TerminalFrames::lastTransaction();
    diag::payload(frame);
    const auto socket = link.socket();
    std::string bytes;
    int error = 0;
    // This runs on the main thread: the wait is bounded, and a flow that is receiving keeps the link.
    const auto rc = socket ? socket->request(frame, bytes, error, link.lastTransactionTimeoutMs())
                           : LinkSocket::SendFailed;
    // Another receive has the socket, so the link is left as it is and no event is sent.
    if (rc == LinkSocket::Busy)
        return {};
    if (rc == LinkSocket::SendFailed) {
        report(true, "ERROR: send failed: -1", "FAILED");
        sendFailed(socket);
        return {};
    }
    if (rc == LinkSocket::Closed) {
        report(true, "ERROR: Connection closed", "FAILED");
        diag::write("Connection closed\n");
        link.CloseTerminalLink(socket);
        return {};
    }
    // Whatever outcome is left here counts as a receive failure and closes the link, so a later
    // call needs a new InitSocket and logon.
    if (rc != LinkSocket::Reply) {
        report(true, "ERROR: recv failed: " + std::to_string(error), "FAILED");
        diag::write("recv failed: %d\n", error);
        link.CloseTerminalLink(socket);
        return {};
    }
    const TerminalReply reply(bytes);
    // Gives back the raw reply, frame header included, or an empty string if byte 7 is not '1'.
    return reply.succeeded() ? reply.bytes() : std::string();
}

} // namespace payspi
