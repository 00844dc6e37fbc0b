#pragma once

#include "capi/EmbedderApi.h"
#include "wrapper/BinaryMessenger.h"
#include "wrapper/Plugin.h"

#include <memory>
#include <vector>

namespace embedder {

// C++ face of one VxRegistrar: gives the messenger and owns the plugins registered through it.
// There is one per handle; it is destroyed, plugins last-first, when the host destroys the handle.
class PluginRegistrar {
public:
    static PluginRegistrar *forHandle(VxRegistrar *handle);

    PluginRegistrar(const PluginRegistrar &) = delete;
    PluginRegistrar &operator=(const PluginRegistrar &) = delete;
    ~PluginRegistrar();

    [[nodiscard]] BinaryMessenger *messenger() { return &m_messenger; }
    void addPlugin(std::unique_ptr<Plugin> plugin);

private:
    explicit PluginRegistrar(VxRegistrar *handle);
    static void onDestroyed(VxRegistrar *handle, void *userData);

    BinaryMessenger m_messenger;
    std::vector<std::unique_ptr<Plugin>> m_plugins;
};

} // namespace embedder
