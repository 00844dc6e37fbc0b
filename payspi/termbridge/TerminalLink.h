#pragma once

#include "LinkSocket.h"
#include "SocketShim.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace payspi {

// The process-wide link to the local card-terminal client at 127.0.0.1:2011: the resolved address,
// the link socket, the socket library's start count and the current transaction's type and posRefId.
// Everything shared sits behind one mutex that is never held across a network wait.
class TerminalLink {
public:
    static constexpr uint16_t kPort = 2011;
    static constexpr int kLastTransactionTimeoutMs = 30000;

    static TerminalLink &instance();

    // Test hooks only: production always talks to port 2011.
    void setPortForTesting(uint16_t port);
    void setLastTransactionTimeoutForTesting(int ms);
    [[nodiscard]] int lastTransactionTimeoutMs() const { return m_lastTxTimeoutMs; }

    int InitSocket();
    int StartSocket() { return 0; }
    // Reports "UNPAIRED", then releases the address, the link socket and one socket-library start.
    // With `own`, a link socket that has meanwhile been replaced by another is left alone.
    void CloseTerminalLink(const std::shared_ptr<LinkSocket> &own = nullptr);
    void RunLogon();

    [[nodiscard]] std::shared_ptr<LinkSocket> socket();
    // A flow's send failed: close its socket (and the link's, when still the same) and undo one start.
    void dropSocket(const std::shared_ptr<LinkSocket> &own);

    [[nodiscard]] std::string currentType();
    void setCurrentType(const std::string &type);
    [[nodiscard]] std::string currentPosRefId();
    void setCurrentPosRefId(const std::string &posRefId);

    std::atomic<bool> cancelKeyOffered{false};
    std::atomic<int> lastIoResult{0};

    // The plugin is going: wake every blocked receive so its worker can be joined.
    void shutdownSockets();
    // Releases everything without reporting.
    void releaseAll();

private:
    TerminalLink() = default;
    std::shared_ptr<net::Address> address();
    void releaseAddressLocked();
    // Takes up to `count` of the link's own library starts; cleanup gives them back, after the
    // caller has shut the sockets it let go.
    int takeStartsLocked(int count);
    static void cleanup(int starts);
    std::shared_ptr<LinkSocket> track(net::Handle handle);

    std::mutex m_mutex;
    std::shared_ptr<net::Address> m_address;
    std::shared_ptr<LinkSocket> m_socket;
    std::vector<std::weak_ptr<LinkSocket>> m_live;
    int m_startups = 0;
    std::string m_type;
    std::string m_posRefId;
    uint16_t m_port = kPort;
    std::atomic<int> m_lastTxTimeoutMs{kLastTransactionTimeoutMs};
};

} // namespace payspi
