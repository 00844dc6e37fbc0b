#pragma once

#include "capi/EmbedderApi.h"
#include "hub/MessengerHub.h"

#include <QObject>
#include <QString>

namespace embedder {

// The messenger host on the Qt main thread: plugins get registrars on its native side, app-side
// channel clients use its app messenger. Calls, replies, events and posted tasks are delivered
// queued, through the event loop, in one FIFO order. Destroying it destroys the plugins first.
// App-side channel clients must be gone before it is.
class EmbedderHost : public QObject {
    Q_OBJECT
public:
    using RegisterFunction = void (*)(VxRegistrar *registrar);

    explicit EmbedderHost(QObject *parent = nullptr);
    ~EmbedderHost() override;

    [[nodiscard]] VxMessenger *appMessenger();
    [[nodiscard]] VxMessenger *nativeMessenger();
    [[nodiscard]] VxRegistrar *registrar(const QString &pluginName);
    // Calls a plugin's registration export with its own registrar.
    void registerPlugin(const QString &pluginName, RegisterFunction registerWithRegistrar);
    // Destroys the plugins and cancels undelivered work; later sends are refused.
    void shutdown();

private:
    void drain();

    MessengerHub m_hub;
};

} // namespace embedder
