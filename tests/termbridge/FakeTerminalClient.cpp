#include "FakeTerminalClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace termbridgetest {
namespace {

constexpr int kPollMs = 20;

int listenLocal(uint16_t &port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        ::close(fd);
        port = 0;
        return -1;
    }
    ::listen(fd, 4);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

} // namespace

FakeTerminalClient::FakeTerminalClient(std::vector<Step> script)
    : m_script(std::move(script)) {
    m_listen = listenLocal(m_port);
    m_thread = std::thread([this] { serve(); });
}

FakeTerminalClient::FakeTerminalClient(Responder respond, uint16_t port, std::chrono::milliseconds tick)
    : m_respond(std::move(respond))
    , m_tick(tick) {
    m_port = port;
    m_listen = listenLocal(m_port);
    m_thread = std::thread([this] { serve(); });
}

FakeTerminalClient::~FakeTerminalClient() {
    m_stop = true;
    m_thread.join();
    ::close(m_listen);
}

uint16_t FakeTerminalClient::unusedPort() {
    uint16_t port = 0;
    const int fd = listenLocal(port);
    ::close(fd);
    return port;
}

std::vector<std::string> FakeTerminalClient::frames() const {
    std::lock_guard lock(m_mutex);
    return m_frames;
}

bool FakeTerminalClient::waitForFrames(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_cv.wait_for(lock, timeout, [&] { return m_frames.size() >= count; });
}

void FakeTerminalClient::hangUp() {
    const int fd = m_current.load();
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
}

void FakeTerminalClient::serve() {
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) <= 0)
            continue;
        const int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0)
            continue;
        ++m_connections;
        m_current = fd;
        m_pending.clear();
        play(fd);
        m_current = -1;
        ::close(fd);
    }
}

void FakeTerminalClient::respondTo(int fd) {
    std::string frame;
    m_peerClosed = false;
    while (!m_stop) {
        const bool got = readFrame(fd, frame, true, m_tick);
        if (!got && m_peerClosed)
            return;
        for (const auto &step : m_respond(got ? frame : std::string())) {
            if (step.kind == Step::Close)
                return;
            if (step.kind == Step::Send)
                ::send(fd, step.bytes.data(), step.bytes.size(), MSG_NOSIGNAL);
        }
    }
}

void FakeTerminalClient::play(int fd) {
    if (m_respond) {
        respondTo(fd);
        return;
    }
    std::string frame;
    for (const auto &step : m_script) {
        switch (step.kind) {
        case Step::Read:
            if (!readFrame(fd, frame, true))
                return;
            break;
        case Step::Send:
            ::send(fd, step.bytes.data(), step.bytes.size(), MSG_NOSIGNAL);
            break;
        case Step::Close:
            return;
        }
    }
    while (!m_stop && readFrame(fd, frame, false)) {
    }
}

bool FakeTerminalClient::readFrame(int fd, std::string &frame, bool bounded,
                                   std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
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
        if (m_stop || (bounded && std::chrono::steady_clock::now() > deadline))
            return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) <= 0)
            continue;
        char buf[1024];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            m_peerClosed = true;
            return false;
        }
        m_pending.append(buf, static_cast<size_t>(n));
    }
}

} // namespace termbridgetest
