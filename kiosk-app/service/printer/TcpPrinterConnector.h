#pragma once

#include "service/printer/PrinterInput.h"

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>

class QTcpSocket;

// Where a network printer is actually dialled. Production dials the input's address and port;
// tests map addresses to local fakes.
struct PrinterEndpoint {
    QString host;
    quint16 port;
};
using PrinterEndpointResolver = std::function<PrinterEndpoint(const TcpPrinterInput &)>;

// Raw printing over TCP: one socket at a time, the one of the last successful connect.
class TcpPrinterConnector {
public:
    // settleTime: how long after the last acknowledged byte a reset still fails the job.
    explicit TcpPrinterConnector(PrinterEndpointResolver resolve = {},
                                 std::chrono::milliseconds flushTimeout = std::chrono::seconds(10),
                                 std::chrono::milliseconds settleTime = std::chrono::milliseconds(20));
    ~TcpPrinterConnector();
    TcpPrinterConnector(const TcpPrinterConnector &) = delete;
    TcpPrinterConnector &operator=(const TcpPrinterConnector &) = delete;

    // False when the printer cannot be reached within the input's time-out. A socket held from
    // an earlier connect is closed first.
    QCoro::Task<bool> connect(TcpPrinterInput input);
    // Queues the bytes as one block; false without an open connection.
    QCoro::Task<bool> send(QByteArray bytes);
    // Waits until the printer took every queued byte, then closes. Throws PrintError (once per
    // connection) when it did not: a reset, an error or a close before that, or no progress in
    // time. Without an open connection, or with nothing sent, it has nothing to report.
    QCoro::Task<bool> disconnect();

private:
    void dropSocket();
    void watch(QTcpSocket *socket);
    static void unwatch(QTcpSocket *socket);
    [[noreturn]] void fail(QTcpSocket *socket, const QString &why);

    PrinterEndpointResolver m_resolve;
    std::chrono::milliseconds m_flushTimeout;
    std::chrono::milliseconds m_settleTime;
    QPointer<QTcpSocket> m_socket;
    QString m_lost;         // why the held connection ended before we closed it
    bool m_pending = false; // bytes were sent on it that the printer has not been seen to take
    bool m_closing = false; // we are closing it ourselves
};
