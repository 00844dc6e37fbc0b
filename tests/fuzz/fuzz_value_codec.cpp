#include "FuzzCheck.h"

#include "codec/ValueCodec.h"

#include <cstddef>
#include <cstdint>

using embedder::ValueCodec;

// Any input decodes or is refused without a fault; what decodes encodes to a stable form.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const auto value = ValueCodec::decode(data, size);
    if (!value)
        return 0;
    const auto bytes = ValueCodec::encode(*value);
    const auto again = ValueCodec::decode(bytes.data(), bytes.size());
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(ValueCodec::encode(*again) == bytes);
    return 0;
}
