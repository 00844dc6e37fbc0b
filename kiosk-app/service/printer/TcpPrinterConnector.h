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
    explicit TcpPrinterConnector(PrinterEndpointResolver resolve = {},
                                 std::chrono::milliseconds flushTimeout = std::chrono::seconds(10));
    ~TcpPrinterConnector();
    TcpPrinterConnector(const TcpPrinterConnector &) = delete;
    TcpPrinterConnector &operator=(const TcpPrinterConnector &) = delete;

    // False when the printer cannot be reached within the input's time-out. A socket held from
    // an earlier connect is closed first.
    QCoro::Task<bool> connect(TcpPrinterInput input);
    // Queues the bytes as one block; false without an open connection.
    QCoro::Task<bool> send(QByteArray bytes);
    // Waits until every queued byte is written, then closes. Throws PrintError when the bytes
    // cannot be written in time. Without an open connection it has nothing to do.
    QCoro::Task<bool> disconnect();

private:
    void dropSocket();

    PrinterEndpointResolver m_resolve;
    std::chrono::milliseconds m_flushTimeout;
    QPointer<QTcpSocket> m_socket;
};
