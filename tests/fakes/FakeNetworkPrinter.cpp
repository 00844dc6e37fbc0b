/*
 * Listens on a TCP port and gathers the bytes of each connection, so a test can inspect what a
 * printer would have received. onNewConnection picks the handling by mode: reset the connection,
 * or collect until the peer disconnects. Each accepted socket adds one entry to m_connections and
 * none is removed here, so the index taken at accept time stays good for the socket's handlers.
 * Those handlers need a running event loop, which waitForClosed provides.
 */
#include "FakeNetworkPrinter.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QTest>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

FakeNetworkPrinter::FakeNetworkPrinter(Mode mode, QObject *parent)
    : QObject(parent)
    , m_mode(mode) {
    // Bound even in Refuse mode, so that the system assigns a real port before it is closed again.
    m_server.listen(QHostAddress::LocalHost, 0);
    m_port = m_server.serverPort();
    if (mode == Mode::Refuse)
        m_server.close(); // the port stays known, nothing answers on it
    connect(&m_server, &QTcpServer::newConnection, this, &FakeNetworkPrinter::onNewConnection);
}

FakeNetworkPrinter::FakeNetworkPrinter(const QHostAddress &address, quint16 port, QObject *parent)
    : QObject(parent)
    , m_mode(Mode::Accept) {
    if (m_server.listen(address, port))
        m_port = m_server.serverPort();
    connect(&m_server, &QTcpServer::newConnection, this, &FakeNetworkPrinter::onNewConnection);
}

void FakeNetworkPrinter::onNewConnection() {
    // One signal may stand for several waiting connections, so the queue is drained.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Handlers keep the index, not a reference, because a later append can move the entries.
        const qsizetype index = m_connections.size();
        m_connections.append(Connection{});
        socket->setParent(this);
        if (m_mode == Mode::ResetAtOnce) {
            // This mode waits for the first data before resetting, while Reset below aborts on
            // accept. Neither stores the bytes.
            connect(socket, &QIODevice::readyRead, this, [this, socket, index] {
                // A zero linger time makes the close a reset instead of an orderly end.
                linger hard{};
                hard.l_onoff = 1;
                hard.l_linger = 0;
                ::setsockopt(socket->socketDescriptor(), SOL_SOCKET, SO_LINGER,
                             reinterpret_cast<const char *>(&hard), sizeof hard);
                m_connections[index].closed = true;
                socket->disconnect(this);
                socket->abort();
                socket->deleteLater();
            });
            continue;
        }
        if (m_mode == Mode::Reset) {
            m_connections[index].closed = true;
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QIODevice::readyRead, this, [this, socket, index] {
            QByteArray &bytes = m_connections[index].bytes;
            // The socket is always drained, but storage stops at kCap: with room for 10 bytes, a
            // chunk of 30 adds 10.
            const QByteArray chunk = socket->readAll();
            bytes.append(chunk.left(std::max<qint64>(0, kCap - bytes.size())));
        });
        connect(socket, &QAbstractSocket::disconnected, this, [this, socket, index] {
            // Collects bytes still buffered at the disconnect before closed is set, so
            // waitForClosed and onDocument see the complete data up to the cap.
            m_connections[index].bytes.append(
                socket->readAll().left(std::max<qint64>(0, kCap - m_connections[index].bytes.size())));
            m_connections[index].closed = true;
            socket->deleteLater();
            if (onDocument)
                onDocument(m_connections[index].bytes);
        });
    }
}

QByteArray FakeNetworkPrinter::allBytes() const {
    QByteArray all;
    for (const Connection &c : m_connections)
        all.append(c.bytes);
    return all;
}

bool FakeNetworkPrinter::waitForClosed(int n, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    // Needs at least n connections and no open one, so an extra open connection also keeps the
    // wait going.
    auto done = [&] {
        if (m_connections.size() < n)
            return false;
        for (const Connection &c : m_connections) {
            if (!c.closed)
                return false;
        }
        return true;
    };
    while (!done() && !deadline.hasExpired())
        QTest::qWait(5);
    // Checked once more because the last connection may have closed during the final wait.
    return done();
}
