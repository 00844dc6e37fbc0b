#include "FuzzCheck.h"
#include "FuzzQt.h"

#include "models/Menu.h"
#include "models/Order.h"
#include "models/StoreConfig.h"
#include "models/StoreDetail.h"
#include "utils/json/JsonReader.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

// The store profile survives a save and a read unchanged, as the cache relies on.
void readStoreConfig(const JsonReader &r) {
    const StoreConfig config = StoreConfig::fromJson(r);
    const StoreConfig again = StoreConfig::fromJson(JsonReader(config.toJson().toJsonValue()));
    FUZZ_CHECK(again == config);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    silenceQtMessages();
    return 0;
}

// The first byte picks the reader; the rest is the backend's JSON text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    const QByteArray text(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    try {
        const JsonReader r = JsonReader::parse(text);
        switch (data[0] % 4) {
        case 0:
            readStoreConfig(r);
            break;
        case 1:
            (void)StoreDetail::fromJson(r);
            break;
        case 2:
            (void)Menu::fromJson(r).toJson().toJson();
            break;
        default:
            (void)Order::fromApiJson(r).toJson().toJson();
            break;
        }
    } catch (const JsonReadError &) {
        // Refused with the key path: what malformed input must do.
    }
    return 0;
}
