/*
 * Acts out a card terminal as a state machine driven by incoming frames. FakeTerminalClient calls
 * respond() with each frame, or an empty one as a quiet tick, and sends the steps it returns. A
 * purchase frame stores the amount and the time the card is due; later ticks notice that the time
 * has come and branch on the configured outcome. Approval and signature then wait for the other
 * side to answer each receipt before going on. There is no timer here, so without ticks or frames
 * a purchase stands still.
 */
#include "DemoTerminal.h"

#include "TerminalReplies.h"

#include <cstdio>

using termbridgetest::display;
using termbridgetest::receipt;
using termbridgetest::result;
using Step = termbridgetest::FakeTerminalClient::Step;
using Fake = termbridgetest::FakeTerminalClient;

namespace {

// Purchase 'M': the amount in cents at [21, 30).
int amountOf(const std::string &frame) {
    // Nine digits give at most 999999999, which fits a 32-bit int. "000001250" is 1250 cents; a
    // short frame or a character that is not a digit gives 0, and the purchase goes on with that
    // amount.
    if (frame.size() < 30)
        return 0;
    int cents = 0;
    for (size_t i = 21; i < 30; ++i) {
        if (frame[i] < '0' || frame[i] > '9')
            return 0;
        cents = cents * 10 + (frame[i] - '0');
    }
    return cents;
}

std::string money(int cents) {
    char buf[32];
    // Two padded digits keep the cents right: 1205 prints as 12.05, not 12.5.
    std::snprintf(buf, sizeof buf, "%d.%02d", cents / 100, cents % 100);
    return buf;
}

} // namespace

DemoTerminal::DemoTerminal(Options options)
    : m_options(std::move(options)) {
    // The callback uses this object's state. m_client is the last member declared, so it is
    // destroyed first, while the state is still there.
    m_client = std::make_unique<Fake>(
        [this](const std::string &frame) { return respond(frame, std::chrono::steady_clock::now()); },
        m_options.port);
}

// For an unknown name `out` is left as it was, so a default set by the caller survives.
bool DemoTerminal::outcomeFromName(const std::string &name, Outcome &out) {
    if (name == "approve")
        out = Outcome::Approve;
    else if (name == "decline")
        out = Outcome::Decline;
    else if (name == "signature")
        out = Outcome::Signature;
    else if (name == "cancel")
        out = Outcome::Cancel;
    else if (name == "hang-up")
        out = Outcome::HangUp;
    else
        return false;
    return true;
}

std::string DemoTerminal::customerReceipt() const {
    return m_options.merchantName + "\nCUSTOMER COPY\nPURCHASE\nCARD ****4242\nTOTAL AUD " +
           money(m_amountCents) + "\nAPPROVED\n";
}

std::vector<Step> DemoTerminal::respond(const std::string &frame, std::chrono::steady_clock::time_point now) {
    // The command is the character at index 5, and a 'Y' frame has its two-digit key right behind
    // it: "Y01" there gives key "01". An empty frame gives '\0', matches no case and falls through
    // to the state switch as a tick.
    const char command = frame.size() > 5 ? frame[5] : '\0';
    const std::string key = command == 'Y' && frame.size() > 7 ? frame.substr(6, 2) : std::string();
    switch (command) {
    case 'G':
        // A logon drops any purchase under way. The 'P' and 'N' answers below leave the state
        // alone, and 'M' starts a new purchase from whatever state it finds.
        m_state = State::Idle;
        return {Fake::send(result('G', true, "LOGON OK"))};
    case 'P':
        return {Fake::send(result('P', true, "SETTLEMENT OK"))};
    case 'N':
        return {Fake::send(result('N', true, "LAST TXN OK"))};
    case 'M':
        m_amountCents = amountOf(frame);
        m_state = State::AwaitCard;
        m_cardAt = now + m_options.cardDelay;
        return {Fake::send(display("PRESENT CARD  AUD " + money(m_amountCents), true))};
    default:
        break;
    }
    switch (m_state) {
    case State::Idle:
        return {};
    case State::AwaitCard:
        // Checked before the time, so a cancel key still wins when it comes in after the card is
        // due but before a tick has noticed.
        if (key == "00") {
            m_state = State::Idle;
            return {Fake::send(result('M', false, "CANCELLED"))};
        }
        if (now < m_cardAt)
            return {};
        switch (m_options.outcome) {
        case Outcome::Approve:
            // The sale is not yet approved: the result comes only after the merchant receipt and
            // then the customer receipt have each been answered by a '3' frame.
            m_state = State::MerchantAck;
            return {Fake::send(display("PROCESSING")),
                    Fake::send(receipt(
                        m_options.merchantName + "\nMERCHANT COPY\nTOTAL AUD " + money(m_amountCents), 'M'))};
        case Outcome::Decline:
            m_state = State::Idle;
            return {Fake::send(display("DECLINED")), Fake::send(result('M', false, "DECLINED  51"))};
        case Outcome::Signature:
            // The path is signature slip, '3', question, key "01", customer receipt, '3',
            // approved. It joins the plain approval at CustomerAck.
            m_state = State::SignatureAck;
            return {Fake::send(receipt(m_options.merchantName + "\nSIGN BELOW\nTOTAL AUD " +
                                       money(m_amountCents) + "\n\n____________________"))};
        case Outcome::Cancel:
            m_state = State::Idle;
            return {Fake::send(result('M', false, "CANCELLED"))};
        case Outcome::HangUp:
            m_state = State::Idle;
            // The link closes without an 'M' result, which is what leaves the other side not
            // knowing how the sale ended.
            return {Fake::send(display("PROCESSING")), Fake::close()};
        }
        return {};
    case State::MerchantAck:
        // Ticks and other frames are ignored while waiting, so nothing moves on until the '3'
        // arrives.
        if (command != '3')
            return {};
        m_state = State::CustomerAck;
        return {Fake::send(receipt(customerReceipt()))};
    case State::CustomerAck:
        if (command != '3')
            return {};
        m_state = State::Idle;
        return {Fake::send(result('M', true, "APPROVED"))};
    case State::SignatureAck:
        if (command != '3')
            return {};
        m_state = State::SignatureKey;
        return {Fake::send(display("SIGNATURE OK?"))};
    case State::SignatureKey:
        // Key "01" accepts the signature and "02" refuses it. Anything else keeps the question
        // open, with no time limit.
        if (key == "01") {
            m_state = State::CustomerAck;
            return {Fake::send(receipt(customerReceipt()))};
        }
        if (key == "02") {
            m_state = State::Idle;
            return {Fake::send(result('M', false, "SIGNATURE DECLINED"))};
        }
        return {};
    }
    return {};
}
