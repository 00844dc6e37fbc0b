#pragma once

#include <cstddef>
#include <cstdint>

namespace payspi::net {

#ifdef _WIN32
using Handle = uintptr_t; // SOCKET
#else
using Handle = int;
#endif
extern const Handle kInvalid;

struct Address; // an opaque resolved address list

// Start and clean up the socket library (Winsock 2.2 on Windows; nothing elsewhere). 0 on success,
// else the error code. Starts are counted: the last cleanup invalidates every open socket.
int startup();
void cleanup();

// Resolves host and service for IPv4, stream, TCP. 0 on success, else the resolver's code.
int resolve(const char *host, const char *service, Address **out);
void release(Address *list);

// A stream socket with the first entry's family, type and protocol.
Handle openFor(const Address *list);
// A plain IPv4 TCP socket.
Handle openTcp4();
// 0 when connected to the first entry.
int connectTo(Handle s, const Address *list);
// Sends every byte; false on failure.
bool sendAll(Handle s, const char *data, size_t size);
// Like recv(2): bytes read, 0 when the peer closed, negative on failure.
long receive(Handle s, char *buffer, size_t size);
// 1 readable, 0 time-out, negative on failure.
int waitReadable(Handle s, int timeoutMs);
// Wakes every thread blocked on the socket and makes later sends and receives fail at once. The
// handle stays valid (and its number taken) until close, so a woken thread never touches another's.
void shutdownBoth(Handle s);
void close(Handle s);
int lastError();

} // namespace payspi::net
