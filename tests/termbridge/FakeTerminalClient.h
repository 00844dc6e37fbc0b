#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace termbridgetest {

// A stand-in for the local card-terminal client: listens on 127.0.0.1 (ephemeral port) on its own
// thread, reads Termbridge's frames by their length field, records each byte for byte, and plays a
// script per connection. After the script it keeps reading and recording until the peer closes.
// It builds on POSIX sockets and on Winsock alike.
class FakeTerminalClient {
public:
    struct Step {
        enum Kind { Read, Send, Close, Hold } kind;
        std::string bytes; // Send
    };
    static Step read() { return {Step::Read, {}}; }
    static Step send(std::string bytes) { return {Step::Send, std::move(bytes)}; }
    static Step close() { return {Step::Close, {}}; }
    // Keeps the connection open, reading nothing, even after the peer shuts its side, until the
    // fake is destroyed: a client that never lets go.
    static Step hold() { return {Step::Hold, {}}; }

    explicit FakeTerminalClient(std::vector<Step> script);
    // A terminal that answers as it goes rather than from one script: `respond` is called with
    // each frame Termbridge sends, and with an empty frame after every `tick` of silence, and
    // returns what to send (Send and Close steps). Listens on `port` (0: an ephemeral one);
    // port() is 0 when it could not be had.
    using Responder = std::function<std::vector<Step>(const std::string &frame)>;
    FakeTerminalClient(Responder respond, uint16_t port,
                       std::chrono::milliseconds tick = std::chrono::milliseconds(50));
    ~FakeTerminalClient();
    FakeTerminalClient(const FakeTerminalClient &) = delete;
    FakeTerminalClient &operator=(const FakeTerminalClient &) = delete;

    [[nodiscard]] uint16_t port() const { return m_port; }
    [[nodiscard]] std::vector<std::string> frames() const;
    bool waitForFrames(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    [[nodiscard]] int connections() const { return m_connections; }
    // Ends the current connection's wait for frames (for scripts that hang up later).
    void hangUp();

    // A local port with nobody listening on it.
    static uint16_t unusedPort();

private:
    // A POSIX descriptor or a Winsock SOCKET; -1 when there is none.
    using Socket = std::intptr_t;

    void serve();
    void play(Socket fd);
    // A bounded read gives up after a few seconds of silence.
    bool readFrame(Socket fd, std::string &frame, bool bounded, std::chrono::milliseconds limit = kReadLimit);
    void respondTo(Socket fd);

    static constexpr std::chrono::milliseconds kReadLimit{5000};
    Responder m_respond;
    std::chrono::milliseconds m_tick{50};
    std::atomic<bool> m_peerClosed{false};

    std::vector<Step> m_script;
    Socket m_listen = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::atomic<Socket> m_current{-1};
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cv;
    std::vector<std::string> m_frames;
    std::string m_pending;
    std::thread m_thread;
};

} // namespace termbridgetest
