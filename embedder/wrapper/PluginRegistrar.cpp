/*
 * Keeps one registrar object per host handle in a process-wide map guarded by a mutex. The first
 * lookup creates it and hooks the host's destroyed callback, which takes it out of the map and
 * destroys it.
 */
#include "wrapper/PluginRegistrar.h"

#include <map>
#include <mutex>

namespace embedder {
namespace {

std::mutex &registryMutex() {
    static std::mutex m;
    return m;
}

std::map<VxRegistrar *, std::unique_ptr<PluginRegistrar>> &registry() {
    static std::map<VxRegistrar *, std::unique_ptr<PluginRegistrar>> r;
    return r;
}

} // namespace

PluginRegistrar *PluginRegistrar::forHandle(VxRegistrar *handle) {
    if (!handle)
        return nullptr;
    std::lock_guard lock(registryMutex());
    auto &slot = registry()[handle];
    if (!slot) {
        slot.reset(new PluginRegistrar(handle));
        VxRegistrarSetDestroyedCallback(handle, &PluginRegistrar::onDestroyed, nullptr);
    }
    return slot.get();
}

PluginRegistrar::PluginRegistrar(VxRegistrar *handle)
    : m_messenger(VxRegistrarGetMessenger(handle)) {}

PluginRegistrar::~PluginRegistrar() {
    // A vector does not promise its own order of destruction; popping makes it last-first while
    // the messenger is still alive.
    while (!m_plugins.empty())
        m_plugins.pop_back();
}

void PluginRegistrar::addPlugin(std::unique_ptr<Plugin> plugin) {
    m_plugins.push_back(std::move(plugin));
}

void PluginRegistrar::onDestroyed(VxRegistrar *handle, void *) {
    // Declared outside the locked block, so plugin destructors run after the mutex is released; a
    // lookup from one would otherwise deadlock.
    std::unique_ptr<PluginRegistrar> doomed;
    {
        std::lock_guard lock(registryMutex());
        auto it = registry().find(handle);
        if (it == registry().end())
            return;
        doomed = std::move(it->second);
        registry().erase(it);
    }
}

} // namespace embedder
