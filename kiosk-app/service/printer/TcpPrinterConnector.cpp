#include "service/printer/TcpPrinterConnector.h"

#include "service/printer/PrinterLog.h"
#include "utils/print/PrintError.h"

#include <QCoroAbstractSocket>
#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QTimer>

TcpPrinterConnector::TcpPrinterConnector(PrinterEndpointResolver resolve,
                                         std::chrono::milliseconds flushTimeout)
    : m_resolve(std::move(resolve))
    , m_flushTimeout(flushTimeout) {
    if (!m_resolve)
        m_resolve = [](const TcpPrinterInput &input) {
            return PrinterEndpoint{input.ipAddress, input.port};
        };
}

TcpPrinterConnector::~TcpPrinterConnector() {
    delete m_socket.data();
}

void TcpPrinterConnector::dropSocket() {
    QTcpSocket *old = m_socket.data();
    m_socket.clear();
    if (!old)
        return;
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
    co_return true;
}

QCoro::Task<bool> TcpPrinterConnector::send(QByteArray bytes) {
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState) {
        qCDebug(lcPrinter) << "printer send without a connection";
        co_return false;
    }
    co_return m_socket->write(bytes) == bytes.size();
}

QCoro::Task<bool> TcpPrinterConnector::disconnect() {
    QPointer<QTcpSocket> socket = m_socket;
    if (!socket || socket->state() == QAbstractSocket::UnconnectedState)
        co_return true;
    const QDeadlineTimer deadline(m_flushTimeout);
    while (socket && socket->bytesToWrite() > 0 && socket->state() == QAbstractSocket::ConnectedState) {
        const auto written = co_await qCoro(socket.data())
                                 .waitForBytesWritten(std::chrono::milliseconds(
                                     std::max<qint64>(1, deadline.remainingTime())));
        if (!socket)
            throw PrintError(QStringLiteral("printer connection went away while flushing"));
        if (!written || deadline.hasExpired()) {
            const QString why = socket->errorString();
            socket->abort();
            throw PrintError(QStringLiteral("printer flush failed: ") + why);
        }
    }
    if (!socket)
        throw PrintError(QStringLiteral("printer connection went away while flushing"));
    if (socket->bytesToWrite() > 0) {
        const QString why = socket->errorString();
        socket->abort();
        throw PrintError(QStringLiteral("printer flush failed: ") + why);
    }
    socket->disconnectFromHost();
    if (socket && socket->state() != QAbstractSocket::UnconnectedState) {
        const bool closed = co_await qCoro(socket.data())
                                .waitForDisconnected(
                                    std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime())));
        if (socket && !closed)
            socket->abort();
    }
    co_return true;
}
