/*
 * Asks the operating system about a connected socket without changing its state or consuming its
 * data. The disconnect of the TCP connector uses both answers to decide whether a job arrived.
 */
#include "service/printer/TcpPeerProbe.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <cerrno>
#include <sys/ioctl.h>
#include <sys/socket.h>
#ifdef __linux__
#include <linux/sockios.h>
#endif
#endif

namespace TcpPeerProbe {

qint64 unacknowledgedBytes(qintptr descriptor) {
#if defined(__linux__)
    int pending = 0;
    // A failed query gives -1, which a caller looping while the count is above 0 takes as nothing
    // to wait for.
    if (::ioctl(int(descriptor), SIOCOUTQ, &pending) != 0)
        return -1;
    return pending;
#else
    Q_UNUSED(descriptor);
    return -1;
#endif
}

PeerEnd peerEnd(qintptr descriptor) {
    char byte = 0;
#ifdef _WIN32
    // Qt keeps its sockets non-blocking, so the peek never waits.
    const int got = ::recv(SOCKET(descriptor), &byte, 1, MSG_PEEK);
    if (got == 0)
        return PeerEnd::Closed;
    if (got < 0) {
        const int error = ::WSAGetLastError();
        return error == WSAEWOULDBLOCK ? PeerEnd::Open : PeerEnd::Reset;
    }
    return PeerEnd::Open;
#else
    // Unread bytes hide a close: the peek then returns 1 and the answer is Open until they are
    // read.
    const ssize_t got = ::recv(int(descriptor), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (got == 0)
        return PeerEnd::Closed;
    // No data yet, or an interrupting signal, says nothing about the peer, so both count as Open.
    if (got < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? PeerEnd::Open : PeerEnd::Reset;
    return PeerEnd::Open;
#endif
}

} // namespace TcpPeerProbe
