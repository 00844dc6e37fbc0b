#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

// A raw-printing sink on 127.0.0.1 and an ephemeral port. It records every connection's bytes
// and whether the kiosk closed it. Refuse leaves the port with nothing listening; Reset accepts
// and drops every connection at once; ResetAtOnce accepts and answers the first bytes with a TCP
// reset at once, discarding them, as a printer that restarts mid-job does.
class FakeNetworkPrinter : public QObject {
public:
    enum class Mode { Accept, Refuse, Reset, ResetAtOnce };

    struct Connection {
        QByteArray bytes;
        bool closed = false; // the kiosk closed it (or it was reset)
    };

    explicit FakeNetworkPrinter(Mode mode = Mode::Accept, QObject *parent = nullptr);
    // Accepts on a given loopback address and port (the demo's printers); port() is 0 when that
    // could not be had.
    FakeNetworkPrinter(const QHostAddress &address, quint16 port, QObject *parent = nullptr);

    // Called with a connection's bytes once the kiosk has closed it.
    std::function<void(const QByteArray &)> onDocument;

    [[nodiscard]] quint16 port() const { return m_port; }
    [[nodiscard]] const QList<Connection> &connections() const { return m_connections; }
    // Every byte received, all connections in order.
    [[nodiscard]] QByteArray allBytes() const;
    // Waits (in the event loop) until n connections exist and all of them are closed.
    bool waitForClosed(int n, int timeoutMs = 5000);

    static constexpr qint64 kCap = 1024 * 1024;

private:
    void onNewConnection();

    Mode m_mode;
    QTcpServer m_server;
    quint16 m_port = 0;
    QList<Connection> m_connections;
};
