#pragma once

#include "wrapper/MethodCall.h"
#include "wrapper/MethodResult.h"
#include "wrapper/Plugin.h"
#include "wrapper/PluginRegistrar.h"

#include <memory>

namespace payspi {

// The native side of the "payspi" channel. It keeps no state of its own: the link is process-wide.
// When it goes, every worker is woken and joined and the link is released.
class Termbridge : public embedder::Plugin {
public:
    static void RegisterWithRegistrar(embedder::PluginRegistrar *registrar);
    static void HandleMethodCall(const embedder::MethodCall &call,
                                 std::unique_ptr<embedder::MethodResult> result);
    static const embedder::EncodableValue *ValueOrNull(const embedder::EncodableValue &arguments,
                                                       const char *key);

    explicit Termbridge(embedder::BinaryMessenger *messenger)
        : m_messenger(messenger) {}
    ~Termbridge() override;

private:
    embedder::BinaryMessenger *m_messenger;
};

} // namespace payspi
