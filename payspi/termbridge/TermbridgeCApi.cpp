/*
 * Registers the plugin through the host's C handle, unless forHandle yields no registrar.
 */
#include "TermbridgeCApi.h"

#include "Termbridge.h"

extern "C" void TermbridgeCApiRegisterWithRegistrar(VxRegistrar *registrar) {
    if (auto *r = embedder::PluginRegistrar::forHandle(registrar))
        payspi::Termbridge::RegisterWithRegistrar(r);
}
