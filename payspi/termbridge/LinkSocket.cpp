/*
 * Exchanges frames with the terminal client over one socket, with separate locks for sending and
 * receiving so that a blocked receiver does not hold up a sender. Received bytes collect in
 * m_reader until it yields a whole reply; whatever follows that reply stays there for the next
 * call.
 */
#include "LinkSocket.h"

namespace payspi {

LinkSocket::~LinkSocket() {
    // The order matters: cleanup gives back this socket's library start and must follow the close.
    net::close(m_handle);
    net::cleanup();
}

bool LinkSocket::send(const std::string &frame) {
    if (m_shutDown)
        return false;
    std::lock_guard lock(m_sendMutex);
    return net::sendAll(m_handle, frame.data(), frame.size());
}

LinkSocket::Receive LinkSocket::receive(std::string &reply, int &error, int timeoutMs, bool tryOnly) {
    std::unique_lock lock(m_receiveMutex, std::defer_lock);
    if (tryOnly) {
        if (!lock.try_lock())
            return Busy;
    } else {
        lock.lock();
    }
    return receiveLocked(reply, error, timeoutMs);
}

LinkSocket::Receive LinkSocket::receiveLocked(std::string &reply, int &error, int timeoutMs) {
    char buffer[1024];
    for (;;) {
        // Buffered bytes are tried before the socket, because one read may have brought two
        // replies and waiting for more could then block needlessly.
        if (m_reader.next(reply))
            return Reply;
        if (m_shutDown)
            return Closed;
        // The limit applies afresh to each wait for bytes; a negative value skips the wait and
        // lets the read block.
        if (timeoutMs >= 0) {
            const int ready = net::waitReadable(m_handle, timeoutMs);
            if (ready == 0) {
                error = kTimedOut;
                return Failed;
            }
            if (ready < 0) {
                error = net::lastError();
                return m_shutDown ? Closed : Failed;
            }
        }
        const long n = net::receive(m_handle, buffer, sizeof buffer);
        if (n == 0)
            return Closed;
        if (n < 0) {
            // Our own shutdown wakes a Winsock receive with an error; it is a close all the same.
            error = net::lastError();
            return m_shutDown ? Closed : Failed;
        }
        m_reader.append(buffer, static_cast<size_t>(n));
        if (m_reader.overflowed()) {
            // A peer that streams without ever completing a frame is not a terminal client.
            m_reader.clear();
            error = -1;
            return Failed;
        }
    }
}

LinkSocket::Receive LinkSocket::request(const std::string &frame, std::string &reply, int &error,
                                        int timeoutMs) {
    // Taken before sending, so no other receiver can pick up the reply to this frame.
    std::unique_lock lock(m_receiveMutex, std::try_to_lock);
    if (!lock.owns_lock())
        return Busy;
    if (!send(frame))
        return SendFailed;
    return receiveLocked(reply, error, timeoutMs);
}

void LinkSocket::shutdown() {
    // Set before the socket is shut down, so a receiver woken with an error sees the flag and
    // reports Closed instead of Failed.
    m_shutDown = true;
    net::shutdownBoth(m_handle);
}

} // namespace payspi
