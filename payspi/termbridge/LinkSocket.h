#pragma once

#include "SocketShim.h"
#include "TerminalReply.h"

#include <atomic>
#include <mutex>
#include <string>

namespace payspi {

// One connection to the card-terminal client. Sends are serialised; one thread receives at a time.
// The handle is closed when the last holder lets go, so a flow never sees its number reused.
class LinkSocket {
public:
    enum Receive { Reply = 1, Closed = 0, Failed = -1, Busy = -2, SendFailed = -3 };
    static constexpr int kTimedOut = -2;

    // Adopts the handle and one start of the socket library (net::startup), which is given back
    // only after the handle is closed: no cleanup elsewhere can pull Winsock from under this socket.
    explicit LinkSocket(net::Handle handle)
        : m_handle(handle) {}
    ~LinkSocket();
    LinkSocket(const LinkSocket &) = delete;
    LinkSocket &operator=(const LinkSocket &) = delete;

    bool send(const std::string &frame);
    // Blocks until one whole reply, the peer's close or a failure (error code in `error`).
    // With timeoutMs >= 0 a silent peer fails with kTimedOut; with `tryOnly` a busy receiver gives Busy.
    Receive receive(std::string &reply, int &error, int timeoutMs = -1, bool tryOnly = false);
    // Sends `frame` and waits at most timeoutMs for its reply, unless another thread is receiving (Busy,
    // nothing sent).
    Receive request(const std::string &frame, std::string &reply, int &error, int timeoutMs);
    // Wakes a blocked receiver (it sees Closed); later sends and receives fail.
    void shutdown();

private:
    Receive receiveLocked(std::string &reply, int &error, int timeoutMs);

    net::Handle m_handle;
    std::atomic<bool> m_shutDown{false};
    std::mutex m_sendMutex;
    std::mutex m_receiveMutex;
    ReplyReader m_reader; // guarded by m_receiveMutex
};

} // namespace payspi
