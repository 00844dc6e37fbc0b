/*
 * Ties the messenger hub to Qt's event loop: when the hub queues work, its wake callback posts a
 * queued call to drain, which runs in the thread this object lives in.
 */
#include "host/EmbedderHost.h"

#include <QMetaObject>

namespace embedder {

EmbedderHost::EmbedderHost(QObject *parent)
    : QObject(parent)
    , m_hub([this] { QMetaObject::invokeMethod(this, &EmbedderHost::drain, Qt::QueuedConnection); }) {}

// Shuts down while this object can still take wake calls from plugins; the hub's own destructor
// then finds nothing to do.
EmbedderHost::~EmbedderHost() {
    m_hub.shutdown();
}

VxMessenger *EmbedderHost::appMessenger() {
    return m_hub.appMessenger();
}

VxMessenger *EmbedderHost::nativeMessenger() {
    return m_hub.nativeMessenger();
}

VxRegistrar *EmbedderHost::registrar(const QString &pluginName) {
    return m_hub.registrar(pluginName.toStdString());
}

void EmbedderHost::registerPlugin(const QString &pluginName, RegisterFunction registerWithRegistrar) {
    if (registerWithRegistrar)
        registerWithRegistrar(registrar(pluginName));
}

void EmbedderHost::shutdown() {
    m_hub.shutdown();
}

void EmbedderHost::drain() {
    m_hub.drain();
}

} // namespace embedder
