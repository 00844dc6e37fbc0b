/*
 * Hides the differences between Winsock and POSIX sockets behind one small set of calls. A client
 * connection goes through startup, resolve, openFor and connectTo, then sendAll, waitReadable and
 * receive; shutdownBoth wakes blocked threads and close follows once nobody uses the handle. On
 * POSIX, calls interrupted by a signal are repeated here, so callers do not see EINTR from reads,
 * sends or waits.
 */
#include "SocketShim.h"

#ifdef _WIN32
#include <mswsock.h>
#include <windows.h>
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace payspi::net {

// Owns the resolver's list; release frees both the list and this wrapper.
struct Address {
    addrinfo *info = nullptr;
};

#ifdef _WIN32
const Handle kInvalid = INVALID_SOCKET;

int startup() {
    WSADATA data;
    // Winsock returns the error code directly here; WSAGetLastError is not the way to read it.
    return WSAStartup(MAKEWORD(2, 2), &data);
}

void cleanup() {
    WSACleanup();
}

int lastError() {
    return WSAGetLastError();
}

void close(Handle s) {
    closesocket(static_cast<SOCKET>(s));
}

void shutdownBoth(Handle s) {
    const auto socket = static_cast<SOCKET>(s);
    ::shutdown(socket, SD_BOTH);
    // Winsock's shutdown leaves a recv or poll that is already waiting blocked until the peer closes;
    // cancelling the socket's pending I/O wakes it. Closing would too, but would free the handle's
    // number for reuse under a thread that is about to call recv with it.
    SOCKET base = socket;
    DWORD size = 0;
    // A layered provider may wrap the real socket, and the pending I/O belongs to the base handle.
    // If the query fails, the socket itself is used.
    if (WSAIoctl(socket, SIO_BASE_HANDLE, nullptr, 0, &base, sizeof base, &size, nullptr, nullptr) != 0)
        base = socket;
    CancelIoEx(reinterpret_cast<HANDLE>(base), nullptr);
}

int waitReadable(Handle s, int timeoutMs) {
    WSAPOLLFD p{};
    p.fd = static_cast<SOCKET>(s);
    p.events = POLLRDNORM;
    return WSAPoll(&p, 1, timeoutMs);
}
#else
const Handle kInvalid = -1;

int startup() {
    return 0;
}

void cleanup() {}

int lastError() {
    return errno;
}

void close(Handle s) {
    ::close(s);
}

void shutdownBoth(Handle s) {
    ::shutdown(s, SHUT_RDWR);
}

int waitReadable(Handle s, int timeoutMs) {
    pollfd p{};
    p.fd = s;
    p.events = POLLIN;
    int rc;
    do {
        // A signal restarts the wait with the full timeout, so the total can exceed timeoutMs.
        rc = ::poll(&p, 1, timeoutMs);
    } while (rc < 0 && errno == EINTR);
    return rc;
}
#endif

int resolve(const char *host, const char *service, Address **out) {
    addrinfo hints{};
    // Restricted to IPv4, so a host with only IPv6 addresses fails to resolve.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo *info = nullptr;
    const int rc = ::getaddrinfo(host, service, &hints, &info);
    // On failure *out is left untouched, so the caller must not release it unless it was set to
    // null beforehand.
    if (rc != 0)
        return rc;
    *out = new Address{info};
    return 0;
}

void release(Address *list) {
    if (!list)
        return;
    if (list->info)
        ::freeaddrinfo(list->info);
    delete list;
}

Handle openFor(const Address *list) {
    if (!list || !list->info)
        return kInvalid;
    // Uses the same first entry as connectTo, so the socket's family fits the address it will
    // connect to.
    const addrinfo *a = list->info;
    return static_cast<Handle>(::socket(a->ai_family, a->ai_socktype, a->ai_protocol));
}

Handle openTcp4() {
    return static_cast<Handle>(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
}

int connectTo(Handle s, const Address *list) {
    if (!list || !list->info)
        return -1;
    const addrinfo *a = list->info;
#ifdef _WIN32
    return ::connect(static_cast<SOCKET>(s), a->ai_addr, static_cast<int>(a->ai_addrlen));
#else
    int rc;
    do {
        rc = ::connect(s, a->ai_addr, a->ai_addrlen);
    } while (rc < 0 && errno == EINTR);
    return rc;
#endif
}

bool sendAll(Handle s, const char *data, size_t size) {
    while (size > 0) {
#ifdef _WIN32
        const int n = ::send(static_cast<SOCKET>(s), data, static_cast<int>(size), 0);
#else
        // Without MSG_NOSIGNAL, sending to a peer that has closed would raise SIGPIPE, which by
        // default ends the process.
        const ssize_t n = ::send(s, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
#endif
        if (n <= 0)
            return false;
        // A send may take only part of the data: of 1000 bytes, if 600 are accepted, the pointer
        // moves by 600 and the loop sends the other 400.
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

long receive(Handle s, char *buffer, size_t size) {
#ifdef _WIN32
    return ::recv(static_cast<SOCKET>(s), buffer, static_cast<int>(size), 0);
#else
    ssize_t n;
    do {
        n = ::recv(s, buffer, size, 0);
    } while (n < 0 && errno == EINTR);
    return static_cast<long>(n);
#endif
}

} // namespace payspi::net
