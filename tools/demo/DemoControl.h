#pragma once

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>

class DemoBackend;
class DemoStation;

// Commands typed on the peers program's standard input, one a line, each answered on standard
// output: "backend down" takes the backend off the network, "backend up" brings it back, "station
// drop-next-order" has the station close the link on the next paid order.
class DemoControl : public QObject {
    Q_OBJECT
public:
    DemoControl(DemoBackend &backend, DemoStation &station, QObject *parent = nullptr);

private:
    void onReadable();
    void run(const QByteArray &command);

    DemoBackend &m_backend;
    DemoStation &m_station;
    QSocketNotifier m_input;
    QByteArray m_pending;
};
