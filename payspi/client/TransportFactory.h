#pragma once

#include "Payspi.h"
#include "ThumbzUpWebSocket.h"

namespace payspi {

// The transports that Payspi::init makes by provider type, one branch each; any other type gets
// null, which the facade answers with a SpiMethodChannel. The channel transports use `messenger`;
// the Thumbzup terminal is reached as `thumbzup` says.
Payspi::TransportFactory transportFactory(VxMessenger *messenger, ThumbzUpSettings thumbzup = {});

} // namespace payspi
