#pragma once

#include "codec/EncodableValue.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace embedder {

// The tagged binary form of an EncodableValue. Integers and doubles are little-endian, sizes are
// unsigned LEB128. Decoding never reads past the input and refuses absurd sizes and deep nesting.
class ValueCodec {
public:
    enum Tag : uint8_t {
        Null = 0,
        True = 1,
        False = 2,
        Int32 = 3,
        Int64 = 4,
        Double = 5,
        String = 6,
        Bytes = 7,
        Int32List = 8,
        Int64List = 9,
        DoubleList = 10,
        List = 11,
        Map = 12,
    };
    static constexpr int kMaxDepth = 64;

    static std::vector<uint8_t> encode(const EncodableValue &value);
    static void write(std::vector<uint8_t> &out, const EncodableValue &value);

    // The whole input must be one value.
    static std::optional<EncodableValue> decode(const uint8_t *data, size_t size);

    // Reads one value at `pos`, advancing it; false on malformed input.
    static bool read(const uint8_t *data, size_t size, size_t &pos, EncodableValue &out, int depth = 0);
};

} // namespace embedder
