#include "StationTestHarness.h"

#include <QMutexLocker>
#include <QtGlobal>

namespace stationtest {
namespace {
QMutex g_mutex;
QStringList g_lines;
QtMessageHandler g_previous = nullptr;

void handler(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (context.category && qstrcmp(context.category, "vornex.station") == 0) {
        QMutexLocker lock(&g_mutex);
        g_lines << message;
    }
    if (g_previous && type != QtDebugMsg)
        g_previous(type, context, message);
}
} // namespace

StationLog::StationLog() {
    QMutexLocker lock(&g_mutex);
    g_lines.clear();
    g_previous = qInstallMessageHandler(handler);
}

StationLog::~StationLog() {
    QMutexLocker lock(&g_mutex);
    qInstallMessageHandler(g_previous);
}

QStringList StationLog::lines() const {
    QMutexLocker lock(&g_mutex);
    return g_lines;
}

int StationLog::count(const QString &fragment) const {
    QMutexLocker lock(&g_mutex);
    int n = 0;
    for (const QString &line : g_lines)
        n += line.contains(fragment) ? 1 : 0;
    return n;
}

} // namespace stationtest
