/*
 * Maps the exact type "THUMBZUP" to a web socket transport with its configured settings, and other
 * types to null.
 */
#include "CardTransportFactory.h"

#include "ThumbzUpSettingsFromConfig.h"
#include "payspi/client/ThumbzUpWebSocket.h"

std::unique_ptr<payspi::PayspiPlatform> makeCardTransport(const QString &type) {
    if (type == QLatin1String("THUMBZUP"))
        return std::make_unique<payspi::ThumbzUpWebSocket>(thumbzUpSettingsFromConfig());
    return nullptr;
}
