/*
 * Writes a value as a tag byte followed by its payload, and reads it back by switching on that
 * tag; lists and maps recurse into the same two functions. Reading shares one position among the
 * helpers, which check the bytes left before they use them and keep the position at or below the
 * size. A count is compared with the remaining input before anything is allocated for it, so a
 * short message cannot ask for a huge buffer.
 */
#include "codec/ValueCodec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

namespace embedder {
namespace {

// Most list elements to reserve room for before the first one has been read.
constexpr uint64_t kReserveAhead = 16;

// Seven bits per byte, lowest group first, with the high bit set while more follow: 300 becomes AC
// 02. The loop tests at the end so that zero still writes one byte.
void writeSize(std::vector<uint8_t> &out, uint64_t n) {
    do {
        uint8_t b = n & 0x7f;
        n >>= 7;
        if (n)
            b |= 0x80;
        out.push_back(b);
    } while (n);
}

template<typename T>
void writeFixed(std::vector<uint8_t> &out, T v) {
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &v, sizeof(T));
    // Little-endian on the wire whatever the host order.
    for (size_t i = 0; i < sizeof(T); ++i)
        out.push_back(raw[std::endian::native == std::endian::little ? i : sizeof(T) - 1 - i]);
}

bool readSize(const uint8_t *data, size_t size, size_t &pos, uint64_t &n) {
    n = 0;
    // Five groups carry up to 35 bits, so the result is also checked against 32. FF FF FF FF 0F
    // reads as 0xffffffff, while 1F as the last byte is refused, as is a fifth byte that announces
    // a sixth.
    for (int shift = 0; shift < 35; shift += 7) {
        if (pos >= size)
            return false;
        const uint8_t b = data[pos++];
        n |= uint64_t(b & 0x7f) << shift;
        if (!(b & 0x80))
            return n <= 0xffffffffu;
    }
    return false;
}

template<typename T>
bool readFixed(const uint8_t *data, size_t size, size_t &pos, T &v) {
    // Relies on pos <= size; otherwise the unsigned subtraction would wrap and let the read run
    // past the input.
    if (size - pos < sizeof(T))
        return false;
    uint8_t raw[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i)
        raw[std::endian::native == std::endian::little ? i : sizeof(T) - 1 - i] = data[pos + i];
    std::memcpy(&v, raw, sizeof(T));
    pos += sizeof(T);
    return true;
}

template<typename T>
bool readTypedList(const uint8_t *data, size_t size, size_t &pos, EncodableValue &out) {
    uint64_t n;
    // Dividing the rest avoids the overflow that n * sizeof(T) could cause. With 20 bytes left, an
    // int64 list may claim at most 2 items.
    if (!readSize(data, size, pos, n) || n > (size - pos) / sizeof(T))
        return false;
    std::vector<T> list(n);
    for (auto &item : list) {
        if (!readFixed(data, size, pos, item))
            return false;
    }
    out = std::move(list);
    return true;
}

} // namespace

std::vector<uint8_t> ValueCodec::encode(const EncodableValue &value) {
    std::vector<uint8_t> out;
    write(out, value);
    return out;
}

void ValueCodec::write(std::vector<uint8_t> &out, const EncodableValue &value) {
    // The branch is picked at compile time from the type held. A variant type with no branch here
    // would write nothing, not even a tag, and the reader would take the next value in its place.
    std::visit(
        [&out](const auto &v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                out.push_back(Null);
            } else if constexpr (std::is_same_v<T, bool>) {
                out.push_back(v ? True : False);
            } else if constexpr (std::is_same_v<T, int32_t>) {
                out.push_back(Int32);
                writeFixed(out, v);
            } else if constexpr (std::is_same_v<T, int64_t>) {
                out.push_back(Int64);
                writeFixed(out, v);
            } else if constexpr (std::is_same_v<T, double>) {
                out.push_back(Double);
                writeFixed(out, v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                out.push_back(String);
                writeSize(out, v.size());
                out.insert(out.end(), v.begin(), v.end());
            } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
                out.push_back(Bytes);
                writeSize(out, v.size());
                out.insert(out.end(), v.begin(), v.end());
            } else if constexpr (std::is_same_v<T, std::vector<int32_t>>) {
                out.push_back(Int32List);
                writeSize(out, v.size());
                for (auto x : v)
                    writeFixed(out, x);
            } else if constexpr (std::is_same_v<T, std::vector<int64_t>>) {
                out.push_back(Int64List);
                writeSize(out, v.size());
                for (auto x : v)
                    writeFixed(out, x);
            } else if constexpr (std::is_same_v<T, std::vector<double>>) {
                out.push_back(DoubleList);
                writeSize(out, v.size());
                for (auto x : v)
                    writeFixed(out, x);
            } else if constexpr (std::is_same_v<T, EncodableList>) {
                out.push_back(List);
                writeSize(out, v.size());
                for (const auto &x : v)
                    write(out, x);
            } else if constexpr (std::is_same_v<T, EncodableMap>) {
                out.push_back(Map);
                writeSize(out, v.size());
                // Entries go out in insertion order, so the same pairs inserted in another order
                // give different bytes.
                for (const auto &[k, x] : v) {
                    write(out, k);
                    write(out, x);
                }
            }
        },
        static_cast<const EncodableVariant &>(value));
}

std::optional<EncodableValue> ValueCodec::decode(const uint8_t *data, size_t size) {
    size_t pos = 0;
    EncodableValue value;
    if (!read(data, size, pos, value) || pos != size)
        return std::nullopt;
    return value;
}

// On failure out keeps its old value, because it is assigned only once a value is complete, but
// pos may already have moved.
bool ValueCodec::read(const uint8_t *data, size_t size, size_t &pos, EncodableValue &out, int depth) {
    // The outermost value has depth 0, so items at depth 64 are still read and those at 65 are
    // refused. This bounds the recursion and with it the stack that nested input can use.
    if (depth > kMaxDepth || pos >= size)
        return false;
    const uint8_t tag = data[pos++];
    switch (tag) {
    case Null:
        out = std::monostate{};
        return true;
    case True:
    case False:
        out = tag == True;
        return true;
    case Int32: {
        int32_t v;
        if (!readFixed(data, size, pos, v))
            return false;
        out = v;
        return true;
    }
    case Int64: {
        int64_t v;
        if (!readFixed(data, size, pos, v))
            return false;
        out = v;
        return true;
    }
    case Double: {
        double v;
        if (!readFixed(data, size, pos, v))
            return false;
        out = v;
        return true;
    }
    case String:
    case Bytes: {
        uint64_t n;
        // Comparing with the rest, not pos + n with size, leaves no sum that could overflow.
        if (!readSize(data, size, pos, n) || n > size - pos)
            return false;
        // Both tags share one layout and differ only in the type built. String bytes are taken as
        // they are, with no check of their encoding.
        if (tag == String)
            out = std::string(reinterpret_cast<const char *>(data + pos), n);
        else
            out = std::vector<uint8_t>(data + pos, data + pos + n);
        pos += n;
        return true;
    }
    case Int32List:
        return readTypedList<int32_t>(data, size, pos, out);
    case Int64List:
        return readTypedList<int64_t>(data, size, pos, out);
    case DoubleList:
        return readTypedList<double>(data, size, pos, out);
    case List: {
        uint64_t n;
        // Every element takes at least one byte, so a count beyond the rest is malformed.
        if (!readSize(data, size, pos, n) || n > size - pos)
            return false;
        // The count only bounds the loop: the list grows as elements arrive, so nested headers that
        // each claim the whole rest of the input cannot multiply into huge reservations.
        EncodableList list;
        // Here n may be as large as the bytes left, and an element in memory is far bigger than
        // its one byte of input.
        list.reserve(static_cast<size_t>(std::min<uint64_t>(n, kReserveAhead)));
        for (uint64_t i = 0; i < n; ++i) {
            EncodableValue item;
            if (!read(data, size, pos, item, depth + 1))
                return false;
            list.push_back(std::move(item));
        }
        out = std::move(list);
        return true;
    }
    case Map: {
        uint64_t n;
        // A key and a value take at least one byte each, so 7 remaining bytes allow at most 3
        // entries.
        if (!readSize(data, size, pos, n) || n > (size - pos) / 2)
            return false;
        EncodableMap map;
        for (uint64_t i = 0; i < n; ++i) {
            EncodableValue key, value;
            if (!read(data, size, pos, key, depth + 1) || !read(data, size, pos, value, depth + 1))
                return false;
            // A repeated key keeps its first position and takes the last value, so the map can end
            // up with fewer than n entries.
            map.set(std::move(key), std::move(value));
        }
        out = std::move(map);
        return true;
    }
    default:
        return false;
    }
}

} // namespace embedder
