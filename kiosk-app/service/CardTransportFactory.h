#pragma once

#include "payspi/client/PayspiPlatform.h"

#include <QString>

#include <memory>

// The card-terminal transports that Payspi.init makes by provider type, with their installation
// settings. One branch per type; null for the types that go to Termbridge.
std::unique_ptr<payspi::PayspiPlatform> makeCardTransport(const QString &type);
