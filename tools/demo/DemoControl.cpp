/*
 * Reads commands from standard input inside the Qt event loop and answers on standard output. A
 * socket notifier calls onReadable, which gathers bytes in m_pending until a newline completes a
 * line, and run then passes the command to the backend or the station. Both are held by reference,
 * so they must outlive this object.
 */
#include "DemoControl.h"

#include "DemoBackend.h"
#include "DemoStation.h"

#include <cstdio>
#include <unistd.h>

namespace {
constexpr qsizetype kMaxLine = 256;

void say(const char *line) {
    std::printf("%s\n", line);
    // Piped output is block-buffered, so without the flush a program waiting for the answer could
    // wait indefinitely.
    std::fflush(stdout);
}
} // namespace

DemoControl::DemoControl(DemoBackend &backend, DemoStation &station, QObject *parent)
    : QObject(parent)
    , m_backend(backend)
    , m_station(station)
    , m_input(STDIN_FILENO, QSocketNotifier::Read) {
    connect(&m_input, &QSocketNotifier::activated, this, &DemoControl::onReadable);
}

void DemoControl::onReadable() {
    char buffer[512];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) { // end of input: no more commands
        // Standard input stays readable at its end, so a notifier left enabled would keep firing.
        m_input.setEnabled(false);
        return;
    }
    m_pending.append(buffer, qsizetype(got));
    qsizetype newline;
    while ((newline = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(newline).trimmed();
        m_pending.remove(0, newline + 1);
        run(line);
    }
    if (m_pending.size() > kMaxLine)
        m_pending.clear();
}

void DemoControl::run(const QByteArray &command) {
    if (command == "backend down") {
        m_backend.takeDown();
        say("backend down");
    } else if (command == "backend up") {
        say(m_backend.bringUp() ? "backend up" : "backend cannot listen");
    } else if (command == "station drop-next-order") {
        m_station.dropNextOrder();
        say("station drop-next-order");
    } else if (!command.isEmpty()) {
        say("unknown command");
    }
}
