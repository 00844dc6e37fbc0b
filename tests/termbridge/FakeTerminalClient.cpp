/*
 * Plays the other end of a TCP connection on the loopback address, so that client code can be
 * tested against scripted or computed replies. A background thread accepts one connection at a
 * time and either walks through a fixed list of steps or asks a callback what to answer to each
 * frame. Received frames go into a list guarded by a mutex, which the test reads or waits on from
 * its own thread. The destructor raises the stop flag, wakes the thread and joins it before
 * closing the listening socket.
 */
#include "FakeTerminalClient.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace termbridgetest {
namespace {

// Socket waits are cut into slices of this length, so the serving thread notices the stop flag
// soon even when nothing arrives.
constexpr int kPollMs = 20;

#ifdef _WIN32
using Native = SOCKET;
using AddressLength = int;
constexpr int kNoSignal = 0;
constexpr int kShutBoth = SD_BOTH;
using PollEntry = WSAPOLLFD;
int pollOne(PollEntry *p, int timeoutMs) {
    return WSAPoll(p, 1, timeoutMs);
}
void closeSocket(Native s) {
    ::closesocket(s);
}

// Winsock is started for as long as a fake exists.
struct Library {
    Library() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~Library() { WSACleanup(); }
};
#else
using Native = int;
using AddressLength = socklen_t;
// Without this flag, sending to a peer that has already closed would raise SIGPIPE and end the
// test process.
constexpr int kNoSignal = MSG_NOSIGNAL;
constexpr int kShutBoth = SHUT_RDWR;
using PollEntry = pollfd;
int pollOne(PollEntry *p, int timeoutMs) {
    return ::poll(p, 1, timeoutMs);
}
void closeSocket(Native s) {
    ::close(s);
}
// Nothing needs starting on this side; the empty type lets library() be the same on both
// platforms.
struct Library {};
#endif

Native native(std::intptr_t s) {
    return static_cast<Native>(s);
}

std::intptr_t portable(Native s) {
    // Winsock's invalid socket is an unsigned value with all bits set, so it is mapped to -1 and
    // callers can test for a negative number everywhere.
    return s == static_cast<Native>(-1) ? -1 : static_cast<std::intptr_t>(s);
}

bool readable(std::intptr_t s, int timeoutMs) {
    PollEntry p{};
    p.fd = native(s);
    p.events = POLLIN;
    // A closed or broken connection also counts as readable; the recv() or accept() that follows
    // tells the difference.
    return pollOne(&p, timeoutMs) > 0;
}

// The port goes in and out: 0 lets the system choose a free one, and the real number is written
// back. When binding fails the port becomes 0 and the result is -1.
std::intptr_t listenLocal(uint16_t &port) {
    const Native fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Address reuse lets a fake bind a given port again while connections of an earlier one are
    // still winding down.
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char *>(&one), sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        closeSocket(fd);
        port = 0;
        return -1;
    }
    ::listen(fd, 4);
    AddressLength len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    port = ntohs(a.sin_port);
    return portable(fd);
}

Library &library() {
    // Built on first use and kept until the process exits, so each function that opens a socket
    // calls library() first.
    static Library l;
    return l;
}

} // namespace

FakeTerminalClient::FakeTerminalClient(std::vector<Step> script)
    : m_script(std::move(script)) {
    library();
    // Listening begins before the thread starts, so a client can connect as soon as the
    // constructor returns.
    m_listen = listenLocal(m_port);
    m_thread = std::thread([this] { serve(); });
}

FakeTerminalClient::FakeTerminalClient(Responder respond, uint16_t port, std::chrono::milliseconds tick)
    : m_respond(std::move(respond))
    , m_tick(tick) {
    library();
    m_port = port;
    m_listen = listenLocal(m_port);
    m_thread = std::thread([this] { serve(); });
}

FakeTerminalClient::~FakeTerminalClient() {
    {
        // The flag is set under the mutex so that a Hold step cannot check it, miss the
        // notification and then sleep for good.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_cv.notify_all();
    // The thread polls the listening socket, so it must have ended before that socket is closed.
    m_thread.join();
    closeSocket(native(m_listen));
}

uint16_t FakeTerminalClient::unusedPort() {
    library();
    uint16_t port = 0;
    // Binding port 0 finds a free port, and closing it at once leaves a number on which nothing
    // listens.
    const auto fd = listenLocal(port);
    closeSocket(native(fd));
    return port;
}

std::vector<std::string> FakeTerminalClient::frames() const {
    std::lock_guard lock(m_mutex);
    return m_frames;
}

bool FakeTerminalClient::waitForFrames(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    // The count covers frames from all connections so far, because serve() does not empty the list
    // between them.
    return m_cv.wait_for(lock, timeout, [&] { return m_frames.size() >= count; });
}

void FakeTerminalClient::hangUp() {
    const auto fd = m_current.load();
    // Shutting down rather than closing leaves the descriptor to the serving thread: its read ends
    // with 0 bytes and serve() then closes it.
    if (fd >= 0)
        ::shutdown(native(fd), kShutBoth);
}

void FakeTerminalClient::serve() {
    while (!m_stop) {
        if (!readable(m_listen, kPollMs))
            continue;
        const auto fd = portable(::accept(native(m_listen), nullptr, nullptr));
        if (fd < 0)
            continue;
        ++m_connections;
        m_current = fd;
        // Bytes left from the last connection would otherwise be read as the start of this one's
        // first frame.
        m_pending.clear();
        play(fd);
        // Reset before the close, so a hangUp() that comes later finds -1 instead of a closed
        // descriptor.
        m_current = -1;
        closeSocket(native(fd));
    }
}

void FakeTerminalClient::respondTo(Socket fd) {
    std::string frame;
    m_peerClosed = false;
    while (!m_stop) {
        const bool got = readFrame(fd, frame, true, m_tick);
        // A read can also end because the tick ran out. Then the callback is called with an empty
        // string, which lets it send something unasked; only a closed peer ends the conversation
        // here.
        if (!got && m_peerClosed)
            return;
        for (const auto &step : m_respond(got ? frame : std::string())) {
            if (step.kind == Step::Close)
                return;
            if (step.kind == Step::Send)
                ::send(native(fd), step.bytes.data(), static_cast<int>(step.bytes.size()), kNoSignal);
        }
    }
}

void FakeTerminalClient::play(Socket fd) {
    if (m_respond) {
        respondTo(fd);
        return;
    }
    std::string frame;
    // The script starts from its first step for each connection, and a Read that gets no frame
    // drops the rest of it.
    for (const auto &step : m_script) {
        switch (step.kind) {
        case Step::Read:
            if (!readFrame(fd, frame, true))
                return;
            break;
        case Step::Send:
            ::send(native(fd), step.bytes.data(), static_cast<int>(step.bytes.size()), kNoSignal);
            break;
        case Step::Close:
            return;
        case Step::Hold: {
            std::unique_lock lock(m_mutex);
            // The connection stays open and silent, with nothing read from it, until the fake is
            // destroyed.
            m_cv.wait(lock, [this] { return m_stop.load(); });
            return;
        }
        }
    }
    // After the script the connection is kept open and further frames are still recorded, until
    // the peer closes or the fake stops.
    while (!m_stop && readFrame(fd, frame, false)) {
    }
}

bool FakeTerminalClient::readFrame(Socket fd, std::string &frame, bool bounded,
                                   std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // A frame is '#', four digits and a body, and the digits count the whole frame. From
        // "#0008abc#00" the length is 8, so "#0008abc" is taken and "#00" waits for more bytes.
        // Lengths below 6 would leave no body and are not accepted as frames.
        if (m_pending.size() >= 5 && m_pending[0] == '#') {
            const size_t length = std::stoul(m_pending.substr(1, 4));
            if (length >= 6 && m_pending.size() >= length) {
                frame = m_pending.substr(0, length);
                m_pending.erase(0, length);
                {
                    std::lock_guard lock(m_mutex);
                    m_frames.push_back(frame);
                }
                m_cv.notify_all();
                return true;
            }
        } else if (!m_pending.empty() && m_pending[0] != '#') {
            // Not a frame: record what came as it is.
            std::lock_guard lock(m_mutex);
            m_frames.push_back(m_pending);
            m_pending.clear();
        }
        // Checked only when no complete frame is buffered, so one that has already arrived is
        // returned even past the deadline. Unbounded reads ignore the limit.
        if (m_stop || (bounded && std::chrono::steady_clock::now() > deadline))
            return false;
        if (!readable(fd, kPollMs))
            continue;
        char buf[1024];
        const long n = ::recv(native(fd), buf, sizeof buf, 0);
        // Zero is an orderly close and a negative value an error; both count as the peer being
        // gone.
        if (n <= 0) {
            m_peerClosed = true;
            return false;
        }
        m_pending.append(buf, static_cast<size_t>(n));
    }
}

} // namespace termbridgetest
