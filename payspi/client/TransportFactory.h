#pragma once

#include "Payspi.h"

namespace payspi {

// The transports that Payspi::init makes by provider type, one branch each; any other type gets
// null, which the facade answers with a SpiMethodChannel. The channel transports use `messenger`.
Payspi::TransportFactory transportFactory(VxMessenger *messenger);

} // namespace payspi
