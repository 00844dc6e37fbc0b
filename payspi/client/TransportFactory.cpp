/*
 * Chooses the transport by exact provider type; the returned factory keeps the raw messenger
 * pointer, which must stay valid whenever it is called.
 */
#include "TransportFactory.h"

#include "TimApiMethodChannel.h"

namespace payspi {

Payspi::TransportFactory transportFactory(VxMessenger *messenger) {
    return [messenger](const QString &type) -> std::unique_ptr<PayspiPlatform> {
        if (type == QLatin1String("ANZ"))
            return std::make_unique<TimApiMethodChannel>(messenger);
        return nullptr;
    };
}

} // namespace payspi
