#pragma once

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>

class DemoBackend;

// Commands typed on the peers program's standard input, one a line, each answered on standard
// output: "backend down" takes the backend off the network, "backend up" brings it back.
class DemoControl : public QObject {
    Q_OBJECT
public:
    explicit DemoControl(DemoBackend &backend, QObject *parent = nullptr);

private:
    void onReadable();
    void run(const QByteArray &command);

    DemoBackend &m_backend;
    QSocketNotifier m_input;
    QByteArray m_pending;
};
