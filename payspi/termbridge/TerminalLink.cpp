/*
 * Manages the connection to the terminal client from start-up to release. InitSocket starts the
 * socket library and resolves the address, RunLogon uses that address to connect, publish its
 * socket and carry out the logon, and other flows then borrow the socket through socket().
 * Teardown takes the shared pieces out under m_mutex, then shuts sockets and gives library starts
 * back without it, sockets first. CloseTerminalLink also drops the address, so InitSocket must run
 * again before another logon.
 */
#include "TerminalLink.h"

#include "ChannelEvents.h"
#include "Diagnostics.h"
#include "TerminalFrames.h"

#include <algorithm>

namespace payspi {
namespace {
const char *const kUnpaired = "UNPAIRED";
} // namespace

TerminalLink &TerminalLink::instance() {
    static TerminalLink link;
    return link;
}

void TerminalLink::setPortForTesting(uint16_t port) {
    std::lock_guard lock(m_mutex);
    m_port = port;
}

void TerminalLink::setLastTransactionTimeoutForTesting(int ms) {
    m_lastTxTimeoutMs = ms;
}

int TerminalLink::InitSocket() {
    // The original probe socket gated the whole set-up; here it is only a probe, so that "init"
    // always ends with the socket library started and the address resolved, or with an error.
    const net::Handle probe = net::openTcp4();
    if (probe != net::kInvalid)
        net::close(probe);

    diag::write("\nInitialising Winsock...\n");
    const int started = net::startup();
    if (started != 0) {
        diag::write("Failed. Error Code : %d", started);
        return 1;
    }
    // Only a successful start is counted, since m_startups is the number of cleanups the link
    // still owes.
    std::lock_guard lock(m_mutex);
    ++m_startups;
    net::Address *list = nullptr;
    const std::string service = std::to_string(m_port);
    const int rc = net::resolve("127.0.0.1", service.c_str(), &list);
    if (rc != 0) {
        diag::write("getaddrinfo failed: %d\n", rc);
        cleanup(takeStartsLocked(1));
        return 1;
    }
    // The deleter frees the list when its last holder lets go, so a logon that copied the pointer
    // can finish even if the address is replaced or released meanwhile.
    m_address = std::shared_ptr<net::Address>(list, &net::release);
    return 0;
}

void TerminalLink::CloseTerminalLink(const std::shared_ptr<LinkSocket> &own) {
    ChannelEvents::NotifyStatus(kUnpaired);
    std::shared_ptr<LinkSocket> closing;
    int starts;
    {
        std::lock_guard lock(m_mutex);
        releaseAddressLocked();
        // A flow passes its own socket here; if a newer logon has already replaced it, m_socket
        // stays for that logon and just the flow's socket is shut. A null own closes whatever the
        // link holds.
        if (m_socket && (!own || m_socket == own))
            closing = std::move(m_socket);
        starts = takeStartsLocked(1);
    }
    // Sockets first: a receive still waiting must see its socket shut, not the library gone.
    if (closing)
        closing->shutdown();
    if (own)
        own->shutdown();
    cleanup(starts);
}

// Unlike CloseTerminalLink, this reports nothing and keeps m_address, so RunLogon can be called
// again without InitSocket. With a null own the link socket stays and one start is still given
// back.
void TerminalLink::dropSocket(const std::shared_ptr<LinkSocket> &own) {
    int starts;
    {
        std::lock_guard lock(m_mutex);
        if (own && m_socket == own)
            m_socket.reset();
        starts = takeStartsLocked(1);
    }
    if (own)
        own->shutdown();
    cleanup(starts);
}

std::shared_ptr<LinkSocket> TerminalLink::socket() {
    std::lock_guard lock(m_mutex);
    return m_socket;
}

std::shared_ptr<net::Address> TerminalLink::address() {
    std::lock_guard lock(m_mutex);
    return m_address;
}

std::string TerminalLink::currentType() {
    std::lock_guard lock(m_mutex);
    return m_type;
}

void TerminalLink::setCurrentType(const std::string &type) {
    std::lock_guard lock(m_mutex);
    m_type = type;
}

std::string TerminalLink::currentPosRefId() {
    std::lock_guard lock(m_mutex);
    return m_posRefId;
}

void TerminalLink::setCurrentPosRefId(const std::string &posRefId) {
    std::lock_guard lock(m_mutex);
    m_posRefId = posRefId;
}

void TerminalLink::releaseAddressLocked() {
    m_address.reset();
}

// The caller must hold m_mutex. Capping at what is left keeps m_startups from going negative and
// the link from cleaning up more often than it started: with one start left, two requests for 1
// return 1 and then 0.
int TerminalLink::takeStartsLocked(int count) {
    const int taken = std::min(count, m_startups);
    m_startups -= taken;
    return taken;
}

void TerminalLink::cleanup(int starts) {
    for (int i = 0; i < starts; ++i)
        net::cleanup();
}

// Remembers the socket weakly, so the list never keeps one open. It covers sockets that m_socket
// does not: one still connecting, or one replaced but still in use by a flow. Expired entries are
// swept out here, whenever a new socket is added.
std::shared_ptr<LinkSocket> TerminalLink::track(net::Handle handle) {
    auto s = std::make_shared<LinkSocket>(handle);
    std::lock_guard lock(m_mutex);
    m_live.erase(std::remove_if(m_live.begin(), m_live.end(), [](const auto &w) { return w.expired(); }),
                 m_live.end());
    m_live.push_back(s);
    return s;
}

void TerminalLink::shutdownSockets() {
    std::vector<std::shared_ptr<LinkSocket>> live;
    {
        std::lock_guard lock(m_mutex);
        for (const auto &w : m_live) {
            if (auto s = w.lock())
                live.push_back(std::move(s));
        }
    }
    // The strong copies keep the sockets alive through this loop, and shutting them after the lock
    // is released lets woken workers take m_mutex for their own teardown.
    for (const auto &s : live)
        s->shutdown();
}

void TerminalLink::releaseAll() {
    std::shared_ptr<LinkSocket> closing;
    int starts;
    {
        std::lock_guard lock(m_mutex);
        releaseAddressLocked();
        closing = std::move(m_socket);
        starts = takeStartsLocked(m_startups);
        m_type.clear();
        m_posRefId.clear();
    }
    cancelKeyOffered = false;
    if (closing)
        closing->shutdown();
    cleanup(starts);
}

void TerminalLink::RunLogon() {
    auto report = [](bool finished, const std::string &message, const char *status) {
        ChannelEvents::NotifyPairingFlowState(finished, message, status);
    };
    const std::shared_ptr<net::Address> addr = address();
    if (!addr) {
        report(true, "ERROR: Socket not initialised", kUnpaired);
        return;
    }
    // The flow's socket holds a start of the library of its own (LinkSocket gives it back after
    // closing), so an unpair elsewhere never invalidates it.
    const int started = net::startup();
    const net::Handle handle = started == 0 ? net::openFor(addr.get()) : net::kInvalid;
    if (handle == net::kInvalid) {
        // Read before the cleanup below, which could change the last error.
        const int code = started != 0 ? started : net::lastError();
        // No LinkSocket exists yet to give this start back, so it is returned by hand. The link's
        // own start is returned separately further down.
        if (started == 0)
            net::cleanup();
        report(true, "ERROR: Error at socket():" + std::to_string(code), kUnpaired);
        diag::write("Error at socket(): %d\n", code);
        int starts;
        {
            std::lock_guard lock(m_mutex);
            // Leaves the address alone if InitSocket has put in a new one since the copy was
            // taken.
            if (m_address == addr)
                releaseAddressLocked();
            starts = takeStartsLocked(1);
        }
        cleanup(starts);
        return;
    }
    const std::shared_ptr<LinkSocket> own = track(handle);
    if (net::connectTo(handle, addr.get()) != 0) {
        report(true, "ERROR: Unable to connect to server", kUnpaired);
        own->shutdown();
        diag::write("Unable to connect to server!\n");
        int starts;
        {
            std::lock_guard lock(m_mutex);
            if (m_address == addr)
                releaseAddressLocked();
            starts = takeStartsLocked(1);
        }
        cleanup(starts);
        return;
    }
    {
        // A socket left from an earlier logon is let go; whoever still uses it keeps it open.
        std::lock_guard lock(m_mutex);
        m_socket = own;
    }
    diag::line("Connected!");
    if (!own->send(TerminalFrames::logon())) {
        lastIoResult = -1;
        diag::write("send failed: %d\n", -1);
        CloseTerminalLink(own);
        report(true, "ERROR: pair initialisation send failed", kUnpaired);
        return;
    }
    // Reads replies until one settles the logon. 'S' and '3' replies are answered where needed and
    // the loop goes on; unknown kinds are ignored.
    for (;;) {
        std::string bytes;
        int error = 0;
        const auto rc = own->receive(bytes, error);
        if (rc == LinkSocket::Closed) {
            lastIoResult = 0;
            diag::line("0");
            report(true, "ERROR: Connection closed", kUnpaired);
            diag::write("Connection closed\n");
            CloseTerminalLink(own);
            return;
        }
        if (rc != LinkSocket::Reply) {
            lastIoResult = -1;
            report(true, "ERROR: recv failed" + std::to_string(error), kUnpaired);
            diag::write("recv failed: %d\n", error);
            CloseTerminalLink(own);
            return;
        }
        lastIoResult = static_cast<int>(bytes.size());
        diag::line(std::to_string(bytes.size()));
        diag::payload(bytes);
        const TerminalReply reply(bytes);
        if (!reply.hasStartFlag()) {
            diag::line("STRAT_FLAG does not match!");
            report(true, "ERROR: STRAT_FLAG does not match!", kUnpaired);
            return;
        }
        switch (reply.kind()) {
        case 'G':
            // Byte 7 equal to '1' means success; otherwise bytes 10 to 29, stripped of white
            // space, become the error text. Either way the socket stays published.
            if (reply.succeeded()) {
                diag::line("Log on successful!");
                report(true, "Connected!", "PAIRED_CONNECTED");
            } else {
                diag::line("Log on failed!");
                report(true, "ERROR: " + reply.logonText(), kUnpaired);
            }
            return;
        case 'S':
            diag::line("Connecting");
            report(false, "Connecting...", "PAIRED_CONNECTING");
            // The key is sent only if byte 56 is '1'; without that flag the short-circuit skips
            // the send and the loop reads on.
            if (reply.asksConfirmation() && !own->send(TerminalFrames::okKey())) {
                report(true, "ERROR: Confirm message send failed", kUnpaired);
                diag::write("send failed: %d\n", -1);
                dropSocket(own);
                return;
            }
            break;
        case '3':
            if (!own->send(TerminalFrames::receiptAck())) {
                report(true, "ERROR: Receipt response failed", kUnpaired);
                diag::write("send failed: %d\n", -1);
                dropSocket(own);
                return;
            }
            break;
        default:
            break;
        }
    }
}

} // namespace payspi
