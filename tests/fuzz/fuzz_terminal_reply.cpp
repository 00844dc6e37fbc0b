/*
 * Feeds arbitrary bytes through both directions of the terminal link. The input is first treated
 * as a stream of replies, cut into reads and parsed one by one, then the same bytes serve as
 * amounts and a reference for outgoing frames. The two halves share nothing but the input, and a
 * broken rule shows as a failed check.
 */
#include "FuzzCheck.h"

#include "TerminalFrames.h"
#include "TerminalReply.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

using payspi::ReplyReader;
using payspi::TerminalFrames;
using payspi::TerminalReply;

namespace {

// The first byte picks the read size, so replies split anywhere across reads.
void readReplies(const uint8_t *data, size_t size) {
    if (size == 0)
        return;
    // Gives 1 to 64 bytes a read, never 0, which would keep the loop below from advancing: a first
    // byte of 64 gives 1, and 63 gives 64.
    const size_t step = size_t(data[0] % 64) + 1;
    const std::string input(reinterpret_cast<const char *>(data + 1), size - 1);
    ReplyReader reader;
    std::string taken;
    std::string reply;
    for (size_t pos = 0; pos < input.size(); pos += step) {
        const std::string chunk = input.substr(pos, step);
        reader.append(chunk.data(), chunk.size());
        // One read may complete several replies, so the reader is drained before the next append.
        while (reader.next(reply)) {
            FUZZ_CHECK(!reply.empty());
            taken += reply;
            const TerminalReply r(reply);
            (void)r.hasStartFlag();
            (void)r.kind();
            (void)r.displayText();
            (void)r.offersCancelKey();
            (void)r.asksConfirmation();
            (void)r.carriesReceipt();
            (void)r.receiptText();
            (void)r.succeeded();
            (void)r.resultText();
            (void)r.logonText();
            (void)r.field(size_t(data[0]), size_t(data[0]) * 3);
        }
        // Overflow is allowed only when the whole input is larger than the buffer limit.
        FUZZ_CHECK(!reader.overflowed() || input.size() > ReplyReader::kMaxBuffered);
    }
    // Replies come out in order, each byte once.
    FUZZ_CHECK(input.compare(0, taken.size(), taken) == 0);
}

// Reads four bytes in the machine's own byte order, or gives 0 when fewer remain. With 6 input
// bytes the cashout is read from offset 0, while the amount at offset 4 becomes 0. memcpy avoids
// an unaligned access.
int32_t int32At(const uint8_t *data, size_t size, size_t at) {
    uint32_t v = 0;
    if (at + 4 <= size)
        std::memcpy(&v, data + at, 4);
    return int32_t(v);
}

// The four digits after '#' count the whole frame, header included: a 12-byte frame starts with
// "#0012".
void checkFrame(const std::string &frame) {
    FUZZ_CHECK(frame.size() > 5 && frame[0] == '#');
    FUZZ_CHECK(std::stoul(frame.substr(1, 4)) == frame.size());
}

// Amounts and the reference from the input; a frame is refused or well formed.
void buildFrames(const uint8_t *data, size_t size) {
    const int32_t cashout = int32At(data, size, 0);
    const int32_t amount = int32At(data, size, 4);
    const std::string ref = size > 8 ? std::string(reinterpret_cast<const char *>(data + 8), size - 8) : "";
    const auto purchase = TerminalFrames::purchase(cashout, amount, ref);
    const bool fits = cashout >= 0 && cashout <= TerminalFrames::kMaxAmount && amount >= 0 &&
                      amount <= TerminalFrames::kMaxAmount;
    FUZZ_CHECK(purchase.has_value() == fits);
    const auto refund = TerminalFrames::refund(amount, ref);
    FUZZ_CHECK(refund.has_value() == (amount >= 0 && amount <= TerminalFrames::kMaxAmount));
    if (purchase) {
        checkFrame(*purchase);
        // A purchase implies an amount in range, so the check above has already shown that refund
        // holds a value.
        FUZZ_CHECK(purchase->size() == refund->size());
    }
    if (refund) {
        checkFrame(*refund);
        // A long reference may be cut to its first kMaxPosRefId bytes, but that part must appear
        // unchanged. An empty reference is found in any frame.
        const std::string kept = ref.substr(0, TerminalFrames::kMaxPosRefId);
        FUZZ_CHECK(refund->find(kept) != std::string::npos);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    readReplies(data, size);
    buildFrames(data, size);
    return 0;
}
