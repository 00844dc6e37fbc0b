/*
 * Collects Qt warnings for tests through a process-wide message handler and hands out temporary
 * folders. Collectors share one list and are counted: the first clears it and installs the
 * handler, and the last puts the previous handler back.
 */
#include "TestSupport.h"

#include <QDir>
#include <QMutex>
#include <QTemporaryDir>
#include <QtGlobal>

#include <memory>
#include <vector>

namespace testsupport {
namespace {
QMutex g_mutex;
QStringList g_warnings;
QtMessageHandler g_previous = nullptr;
int g_collectors = 0;
// Owning the folders here keeps them on disk until the process exits, when QTemporaryDir removes
// them.
std::vector<std::unique_ptr<QTemporaryDir>> g_dirs;

void handler(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) {
        // Messages can come from any thread. The lock ends before the previous handler is called,
        // so that handler may itself log.
        QMutexLocker lock(&g_mutex);
        g_warnings << message;
    }
    if (g_previous)
        g_previous(type, context, message);
}
} // namespace

WarningCollector::WarningCollector() {
    QMutexLocker lock(&g_mutex);
    if (g_collectors++ == 0) {
        g_warnings.clear();
        g_previous = qInstallMessageHandler(handler);
    }
}

WarningCollector::~WarningCollector() {
    QMutexLocker lock(&g_mutex);
    if (--g_collectors == 0)
        qInstallMessageHandler(g_previous);
}

QStringList WarningCollector::warnings() const {
    QMutexLocker lock(&g_mutex);
    return g_warnings;
}

void WarningCollector::clear() {
    QMutexLocker lock(&g_mutex);
    g_warnings.clear();
}

QString makeTempDir() {
    auto dir = std::make_unique<QTemporaryDir>();
    const QString path = dir->path();
    g_dirs.push_back(std::move(dir));
    return path;
}

} // namespace testsupport
