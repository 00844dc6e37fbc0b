#pragma once

#include "FakeTerminalClient.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

// The local card-terminal client on the '#'-framed protocol: logs on, and runs each purchase with
// the terminal's displays and receipts. After `cardDelay` (the customer presenting a card) the
// purchase ends as `outcome` says; the cancel key is offered while the card is awaited. HangUp
// closes the link while the card is processed, so the sale's outcome is unknown.
class DemoTerminal {
public:
    enum class Outcome { Approve, Decline, Signature, Cancel, HangUp };

    struct Options {
        uint16_t port = 2011;
        Outcome outcome = Outcome::Approve;
        std::chrono::milliseconds cardDelay{2500};
        std::string merchantName = "DEMO MERCHANT";
    };

    explicit DemoTerminal(Options options);
    [[nodiscard]] uint16_t port() const { return m_client ? m_client->port() : 0; }

    // What the terminal sends in answer to one frame (empty: a quiet tick), at time `now`.
    std::vector<termbridgetest::FakeTerminalClient::Step> respond(const std::string &frame,
                                                                  std::chrono::steady_clock::time_point now);

    static bool outcomeFromName(const std::string &name, Outcome &out);

private:
    enum class State { Idle, AwaitCard, MerchantAck, CustomerAck, SignatureAck, SignatureKey };
    std::string customerReceipt() const;

    Options m_options;
    State m_state = State::Idle;
    int m_amountCents = 0;
    std::chrono::steady_clock::time_point m_cardAt;
    std::unique_ptr<termbridgetest::FakeTerminalClient> m_client;
};
