/*
 * Builds the byte strings sent to the terminal client. A frame starts as '#', four zero digits and
 * a command byte; its fields are then appended, and patchFrameLength comes last because it writes
 * the finished size over the zeros. Nothing here keeps state or sends: a builder returns a string,
 * or nullopt when an amount does not fit.
 */
#include "TerminalFrames.h"

namespace payspi {
namespace {

std::string start(char command) {
    std::string f = "#0000";
    f += command;
    return f;
}

std::string keyFrame(char digit) {
    // Ends up eight bytes long: for digit '1' the frame is #0008Y01.
    std::string f = start('Y');
    f += '0';
    f += digit;
    TerminalFrames::patchFrameLength(f);
    return f;
}

} // namespace

void TerminalFrames::patchFrameLength(std::string &frame) {
    if (frame.size() < 5)
        return;
    std::string digits = std::to_string(frame.size());
    if (digits.size() > 4)
        return; // cannot be written; no frame of ours gets near it
    // Fills from the right, so leading zeros from start() remain: a size of 16 goes to bytes 3 and
    // 4 and gives #0016.
    for (size_t i = 0; i < digits.size(); ++i)
        frame[5 - digits.size() + i] = digits[i];
}

// Pads with zeros on the left to nine characters, so 1250 becomes 000001250. The range check must
// come first: it keeps out a minus sign and guarantees that 9 - s.size() cannot wrap around.
std::optional<std::string> TerminalFrames::amountField(int32_t cents) {
    if (cents < 0 || cents > kMaxAmount)
        return std::nullopt;
    std::string s = std::to_string(cents);
    return std::string(9 - s.size(), '0') + s;
}

std::string TerminalFrames::logon() {
    std::string f = start('G');
    f += " 00"
         "0"
         "1"
         "00"
         "000";
    patchFrameLength(f);
    return f;
}

std::optional<std::string> TerminalFrames::transaction(char type, char flag, const std::string &cashout,
                                                       int32_t amount, const std::string &posRefId) {
    const auto amountText = amountField(amount);
    if (!amountText)
        return std::nullopt;
    std::string f = start('M');
    f += '0';
    f += "00";
    f += type;
    f += '0';
    f += flag;
    f += cashout;
    f += *amountText;
    f += std::string(6, ' ');
    // A longer posRefId is cut to 16 bytes; with a full one the finished frame is 161 bytes.
    f += posRefId.substr(0, kMaxPosRefId);
    f += "01";
    f += ' ';
    f += std::string(20, ' ');
    f += std::string(4, ' ');
    f += std::string(40, ' ');
    f += ' ';
    f += "00";
    f += std::string(12, ' ');
    f += std::string(3, ' ');
    f += ' ';
    f += std::string(6, ' ');
    f += std::string(6, ' ');
    f += std::string(8, ' ');
    f += "000";
    patchFrameLength(f);
    return f;
}

std::optional<std::string> TerminalFrames::purchase(int32_t cashoutAmount, int32_t purchaseAmount,
                                                    const std::string &posRefId) {
    const auto cashout = amountField(cashoutAmount);
    if (!cashout)
        return std::nullopt;
    return transaction('P', '1', *cashout, purchaseAmount, posRefId);
}

std::optional<std::string> TerminalFrames::refund(int32_t refundAmount, const std::string &posRefId) {
    // A refund has no cashout, so that field is nine zeros, the same text amountField(0) gives.
    return transaction('R', '0', std::string(9, '0'), refundAmount, posRefId);
}

std::string TerminalFrames::settlement() {
    std::string f = start('P');
    f += "S"
         "00"
         "0"
         "1"
         "0"
         "00"
         "000";
    patchFrameLength(f);
    return f;
}

std::string TerminalFrames::lastTransaction() {
    std::string f = start('N');
    f += "0"
         "00"
         "00";
    patchFrameLength(f);
    return f;
}

std::string TerminalFrames::okKey() {
    return keyFrame('0');
}

std::string TerminalFrames::acceptKey() {
    return keyFrame('1');
}

std::string TerminalFrames::declineKey() {
    return keyFrame('2');
}

std::string TerminalFrames::receiptAck() {
    std::string f = start('3');
    f += ' ';
    patchFrameLength(f);
    return f;
}

} // namespace payspi
