#pragma once

#include <cstdint>
#include <string>

namespace payspi {

// The transaction flows over the logged-on link. The three Run* flows run on their own workers;
// the other three run on the main thread while a flow is under way or on their own.
class TransactionFlows {
public:
    static void RunPurchase(const std::string &posRefId, int32_t purchaseAmount, int32_t cashoutAmount);
    static void RunRefund(const std::string &posRefId, int32_t refundAmount);
    static void RunSettlement(const std::string &id);
    static int SendSignatureDecision(bool accepted);
    static int CancelTransaction();
    static std::string GetLastTransaction();

private:
    enum class Kind { Purchase, Refund, Settlement };
    static void run(Kind kind, const std::string &frame);
};

} // namespace payspi
