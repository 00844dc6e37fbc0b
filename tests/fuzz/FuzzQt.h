#pragma once

#include <QtGlobal>

// The readers log every refused input; millions of warnings would only slow the run down.
inline void silenceQtMessages() {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}
