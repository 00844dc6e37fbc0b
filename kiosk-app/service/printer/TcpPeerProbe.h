#pragma once

#include <QtGlobal>

// Looks at a connected TCP socket below Qt: how much of what was written the peer has not
// acknowledged yet, and whether the peer has already closed or reset its end. Qt reports a
// reset as an orderly close, and only once it reads; a printer that reset must fail its job.
namespace TcpPeerProbe {

enum class PeerEnd { Open, Closed, Reset };

// Bytes written but not yet acknowledged by the peer; -1 where the platform cannot tell.
qint64 unacknowledgedBytes(qintptr descriptor);
// Peeks without consuming anything the peer sent.
PeerEnd peerEnd(qintptr descriptor);

} // namespace TcpPeerProbe
