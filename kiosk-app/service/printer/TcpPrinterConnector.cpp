#include "service/printer/TcpPrinterConnector.h"

#include "service/printer/PrinterLog.h"
#include "service/printer/TcpPeerProbe.h"
#include "utils/print/PrintError.h"

#include <QCoroAbstractSocket>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QTimer>

TcpPrinterConnector::TcpPrinterConnector(PrinterEndpointResolver resolve,
                                         std::chrono::milliseconds flushTimeout,
                                         std::chrono::milliseconds settleTime)
    : m_resolve(std::move(resolve))
    , m_flushTimeout(flushTimeout)
    , m_settleTime(settleTime) {
    if (!m_resolve)
        m_resolve = [](const TcpPrinterInput &input) {
            return PrinterEndpoint{input.ipAddress, input.port};
        };
}

TcpPrinterConnector::~TcpPrinterConnector() {
    if (m_socket)
        unwatch(m_socket.data());
    delete m_socket.data();
}

void TcpPrinterConnector::watch(QTcpSocket *socket) {
    m_lost.clear();
    m_pending = false;
    m_closing = false;
    const auto lost = [this, socket](const QString &why) {
        if (m_socket == socket && !m_closing && m_lost.isEmpty())
            m_lost = why;
    };
    QObject::connect(socket, &QAbstractSocket::errorOccurred, socket,
                     [socket, lost] { lost(socket->errorString()); });
    QObject::connect(socket, &QAbstractSocket::disconnected, socket,
                     [lost] { lost(QStringLiteral("the printer closed the connection")); });
}

void TcpPrinterConnector::unwatch(QTcpSocket *socket) {
    QObject::disconnect(socket, &QAbstractSocket::errorOccurred, nullptr, nullptr);
    QObject::disconnect(socket, &QAbstractSocket::disconnected, nullptr, nullptr);
}

void TcpPrinterConnector::fail(QTcpSocket *socket, const QString &why) {
    // Reported once: the connection is over, so a further disconnect has nothing to do.
    m_closing = true;
    m_pending = false;
    m_lost.clear();
    if (socket)
        socket->abort();
    throw PrintError(QStringLiteral("printer did not take the whole document: ") + why);
}

void TcpPrinterConnector::dropSocket() {
    QTcpSocket *old = m_socket.data();
    m_socket.clear();
    if (!old)
        return;
    unwatch(old);
    // Let it finish writing on its own, but never linger past the flush limit.
    QObject::connect(old, &QAbstractSocket::disconnected, old, &QObject::deleteLater);
    QTimer::singleShot(m_flushTimeout, old, [old] {
        old->abort();
        old->deleteLater();
    });
    old->disconnectFromHost();
    if (old->state() == QAbstractSocket::UnconnectedState)
        old->deleteLater();
}

QCoro::Task<bool> TcpPrinterConnector::connect(TcpPrinterInput input) {
    dropSocket();
    const PrinterEndpoint endpoint = m_resolve(input);
    QPointer<QTcpSocket> socket = new QTcpSocket();
    // We never read what a printer says; drop it so its status bytes cannot pile up.
    QObject::connect(socket, &QIODevice::readyRead, socket, [s = socket.data()] { s->readAll(); });
    socket->connectToHost(endpoint.host, endpoint.port);
    // Wait for the outcome, not only for success: a refusal answers at once.
    const QDeadlineTimer deadline(input.timeout);
    while (socket && (socket->state() == QAbstractSocket::HostLookupState ||
                      socket->state() == QAbstractSocket::ConnectingState)) {
        const auto changed =
            co_await qCoro(socket.data(), &QAbstractSocket::stateChanged,
                           std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime())));
        if (!changed || deadline.hasExpired())
            break;
    }
    const bool connected = socket && socket->state() == QAbstractSocket::ConnectedState;
    if (!socket)
        co_return false;
    if (!connected) {
        qCDebug(lcPrinter) << "printer connect to" << endpoint.host << endpoint.port
                           << "failed:" << socket->errorString();
        socket->abort();
        socket->deleteLater();
        co_return false;
    }
    dropSocket(); // another connect may have finished while this one waited
    m_socket = socket;
    watch(socket.data());
    co_return true;
}

QCoro::Task<bool> TcpPrinterConnector::send(QByteArray bytes) {
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState) {
        qCDebug(lcPrinter) << "printer send without a connection" << m_lost;
        // This answer reports the lost connection; the disconnect need not report it again.
        m_pending = false;
        m_lost.clear();
        co_return false;
    }
    m_pending = true;
    co_return m_socket->write(bytes) == bytes.size();
}

// Done only when the printer took every byte: Qt's buffer written out, the printer's end
// acknowledged all of it, and the printer neither reset nor closed before we did.
QCoro::Task<bool> TcpPrinterConnector::disconnect() {
    QPointer<QTcpSocket> socket = m_socket;
    if (!socket)
        co_return true;
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        if (m_pending && !m_lost.isEmpty())
            fail(socket, m_lost);
        co_return true;
    }
    const QDeadlineTimer deadline(m_flushTimeout);
    const auto remaining = [&deadline] {
        return std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime()));
    };
    while (socket && socket->bytesToWrite() > 0 && socket->state() == QAbstractSocket::ConnectedState) {
        const auto written = co_await qCoro(socket.data()).waitForBytesWritten(remaining());
        if (!socket)
            fail(nullptr, QStringLiteral("the connection went away while flushing"));
        if (!written || deadline.hasExpired())
            fail(socket, m_lost.isEmpty() ? socket->errorString() : m_lost);
    }
    if (!socket)
        fail(nullptr, QStringLiteral("the connection went away while flushing"));
    if (m_pending) {
        if (!m_lost.isEmpty() || socket->state() != QAbstractSocket::ConnectedState ||
            socket->bytesToWrite() > 0)
            fail(socket, m_lost.isEmpty() ? socket->errorString() : m_lost);
        // The bytes are with the operating system now; wait until the printer acknowledged them.
        while (socket && socket->state() == QAbstractSocket::ConnectedState &&
               TcpPeerProbe::unacknowledgedBytes(socket->socketDescriptor()) > 0) {
            if (deadline.hasExpired())
                fail(socket, QStringLiteral("not acknowledged in time"));
            co_await QCoro::sleepFor(std::chrono::milliseconds(2));
        }
        // A printer that refuses the job answers its arrival with a reset within a round trip;
        // give it that moment before trusting the connection.
        co_await QCoro::sleepFor(m_settleTime);
        if (!socket)
            fail(nullptr, QStringLiteral("the connection went away while flushing"));
        if (!m_lost.isEmpty() || socket->state() != QAbstractSocket::ConnectedState)
            fail(socket, m_lost.isEmpty() ? socket->errorString() : m_lost);
        switch (TcpPeerProbe::peerEnd(socket->socketDescriptor())) {
        case TcpPeerProbe::PeerEnd::Reset:
            fail(socket, QStringLiteral("the printer reset the connection"));
            break;
        case TcpPeerProbe::PeerEnd::Closed:
            fail(socket, QStringLiteral("the printer closed the connection"));
            break;
        case TcpPeerProbe::PeerEnd::Open:
            break;
        }
    }
    m_closing = true;
    m_pending = false;
    socket->disconnectFromHost();
    if (socket && socket->state() != QAbstractSocket::UnconnectedState) {
        const bool closed = co_await qCoro(socket.data()).waitForDisconnected(remaining());
        if (socket && !closed)
            socket->abort();
    }
    co_return true;
}
