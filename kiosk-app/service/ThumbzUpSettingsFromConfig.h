#pragma once

#include "payspi/client/ThumbzUpWebSocket.h"

// The Thumbzup terminal's installation settings: "THUMBZUP_DOMAIN" (the terminals' domain) and,
// optional, for a local terminal such as the demo's: "THUMBZUP_PORT" (else 8080) and
// "THUMBZUP_CA_FILE" (a PEM file of extra trust anchors). An unreadable CA file is logged and
// trusts nothing extra.
payspi::ThumbzUpSettings thumbzUpSettingsFromConfig();
