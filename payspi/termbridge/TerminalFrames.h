#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace payspi {

// The '#'-framed ASCII frames sent to the local card-terminal client.
class TerminalFrames {
public:
    static constexpr int32_t kMaxAmount = 999999999;
    static constexpr size_t kMaxPosRefId = 16;

    static std::string logon();
    // Absent when an amount does not fit its 9-digit field.
    static std::optional<std::string> purchase(int32_t cashoutAmount, int32_t purchaseAmount,
                                               const std::string &posRefId);
    static std::optional<std::string> refund(int32_t refundAmount, const std::string &posRefId);
    static std::string settlement();
    static std::string lastTransaction();
    static std::string okKey();
    static std::string acceptKey();
    static std::string declineKey();
    static std::string receiptAck();

    // Writes the frame's total length into bytes 1..4, right-aligned over the '0' fill.
    static void patchFrameLength(std::string &frame);
    static std::optional<std::string> amountField(int32_t cents);

private:
    static std::optional<std::string> transaction(char type, char flag, const std::string &cashout,
                                                  int32_t amount, const std::string &posRefId);
};

} // namespace payspi
