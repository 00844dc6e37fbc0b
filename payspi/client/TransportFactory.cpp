#include "TransportFactory.h"

#include "TimApiMethodChannel.h"

namespace payspi {

Payspi::TransportFactory transportFactory(VxMessenger *messenger, ThumbzUpSettings thumbzup) {
    return [messenger, thumbzup](const QString &type) -> std::unique_ptr<PayspiPlatform> {
        if (type == QLatin1String("ANZ"))
            return std::make_unique<TimApiMethodChannel>(messenger);
        if (type == QLatin1String("THUMBZUP"))
            return std::make_unique<ThumbzUpWebSocket>(thumbzup);
        return nullptr;
    };
}

} // namespace payspi
