// The tagged value codec and the method envelopes.
#include "HeapCounter.h"
#include "MiniTest.h"

#include "codec/MethodCodec.h"
#include "codec/ValueCodec.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

using namespace embedder;
using termbridgetest::heapRequested;

namespace {

// A list or map header whose count claims all that follows, nested `levels` deep, then a byte
// that is no value: every level is refused, but only after it has read its header.
std::vector<uint8_t> hugeCounts(size_t total, int levels, bool withMaps) {
    std::vector<uint8_t> bytes;
    bytes.reserve(total);
    for (int i = 0; i < levels; ++i) {
        const bool map = withMaps && i % 2 == 1;
        bytes.push_back(map ? ValueCodec::Map : ValueCodec::List);
        // The tag is already in the buffer, and 5 bytes are set aside for the count itself. A map
        // entry takes at least two bytes, one for its key and one for its value, hence the
        // halving. For one list in 1048576 bytes, n is 1048576 - 1 - 5 = 1048570.
        uint64_t n = (total - bytes.size() - 5) / (map ? 2 : 1);
        // Writes seven bits at a time, lowest first, with the high bit set while more follow:
        // 1048570 becomes 0xfa 0xff 0x3f. The do-while still writes one byte for a zero count.
        do {
            bytes.push_back(static_cast<uint8_t>((n & 0x7f) | (n > 0x7f ? 0x80 : 0)));
            n >>= 7;
        } while (n);
        if (map) // the key; the list that follows is its value
            bytes.push_back(ValueCodec::Null);
    }
    // The filler brings the buffer up to the size the counts were computed from, so that comparing
    // a count with the bytes left is not enough to refuse it.
    bytes.resize(total, 0xee);
    return bytes;
}

// NaN never equals itself; compare doubles by their bits.
bool sameValue(const EncodableValue &a, const EncodableValue &b) {
    // With equal indexes both values hold the same type, so the as<> calls on b below cannot
    // return null.
    if (a.index() != b.index())
        return false;
    if (const auto *x = a.as<double>()) {
        const double y = *b.as<double>();
        return std::memcmp(x, &y, sizeof y) == 0;
    }
    if (const auto *x = a.as<std::vector<double>>()) {
        const auto &y = *b.as<std::vector<double>>();
        // An empty vector may have a null data(), which memcmp must not be given, so emptiness is
        // tested first.
        return x->size() == y.size() && (x->empty() || std::memcmp(x->data(), y.data(), 8 * y.size()) == 0);
    }
    // Elements go through sameValue again rather than ==, since a NaN may sit at any depth.
    if (const auto *x = a.as<EncodableList>()) {
        const auto &y = *b.as<EncodableList>();
        if (x->size() != y.size())
            return false;
        for (size_t i = 0; i < y.size(); ++i) {
            if (!sameValue((*x)[i], y[i]))
                return false;
        }
        return true;
    }
    if (const auto *x = a.as<EncodableMap>()) {
        const auto &y = *b.as<EncodableMap>();
        if (x->size() != y.size())
            return false;
        // Entries are compared by position, so a map that comes back with the same keys in another
        // order counts as different.
        for (size_t i = 0; i < y.size(); ++i) {
            if (!sameValue(x->entries()[i].first, y.entries()[i].first) ||
                !sameValue(x->entries()[i].second, y.entries()[i].second))
                return false;
        }
        return true;
    }
    // The types left hold no doubles, so plain equality is enough.
    return a == b;
}

} // namespace

TEST_CASE("round trip keeps every tag, value and map order") {
    struct Row {
        const char *name;
        EncodableValue value;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Several rows guard a distinction that == or a shorter encoding could lose. An int64 of 5
    // must not come back as an int32, which sameValue sees by the index. Negative zero equals zero
    // under == but differs in its bits. The string with a NUL is given its length, 3, because the
    // literal would otherwise end at "a". The 300-character string has a size above 127, the most
    // that seven bits hold.
    const std::vector<Row> rows = {
        {"null", EncodableValue()},
        {"true", true},
        {"false", false},
        {"int32 zero", int32_t(0)},
        {"int32 min", std::numeric_limits<int32_t>::min()},
        {"int32 max", std::numeric_limits<int32_t>::max()},
        {"int64 past int32", int64_t(std::numeric_limits<int32_t>::max()) + 1},
        {"int64 small stays int64", int64_t(5)},
        {"int64 min", std::numeric_limits<int64_t>::min()},
        {"int64 max", std::numeric_limits<int64_t>::max()},
        {"double", 12.5},
        {"negative zero", -0.0},
        {"infinity", std::numeric_limits<double>::infinity()},
        {"NaN", nan},
        {"empty string", std::string()},
        {"utf-8 string", std::string("h\xc3\xa9llo \xe4\xb8\xad")},
        {"string with NUL", std::string("a\0b", 3)},
        {"long string", std::string(300, 'x')},
        {"bytes", std::vector<uint8_t>{0, 255, 7}},
        {"empty bytes", std::vector<uint8_t>{}},
        {"int32 list", std::vector<int32_t>{-1, 0, std::numeric_limits<int32_t>::max()}},
        {"int64 list", std::vector<int64_t>{std::numeric_limits<int64_t>::min(), 1}},
        {"double list", std::vector<double>{1.5, nan}},
        {"empty list", EncodableList{}},
        {"empty map", EncodableMap{}},
        {"list of mixed", EncodableList{EncodableValue(), true, int32_t(3), std::string("s")}},
        {"map keeps insertion order", EncodableMap{{"z", int32_t(1)}, {"a", int32_t(2)}, {"m", int32_t(3)}}},
        {"map with non-string keys", EncodableMap{{int32_t(1), "one"}, {EncodableValue(), "null"}}},
        {"nested", EncodableMap{{"list", EncodableList{EncodableMap{{"k", EncodableList{}}}, 2.5}},
                                {"map", EncodableMap{{"inner", EncodableMap{{"x", int64_t(-9)}}}}}}},
    };
    for (const auto &row : rows) {
        const auto bytes = ValueCodec::encode(row.value);
        const auto back = ValueCodec::decode(bytes.data(), bytes.size());
        CHECK_ROW(row.name, back.has_value());
        // A failed check does not leave the case, so the value is compared only when there is one.
        if (back)
            CHECK_ROW(row.name, sameValue(*back, row.value));
    }
}

TEST_CASE("malformed input is refused without reading past the end") {
    std::vector<uint8_t> deep;
    // A hundred lists of one element each, closed by a null. Every count is honest and nothing is
    // missing, so depth is the only ground for refusing it.
    for (int i = 0; i < 100; ++i) {
        deep.push_back(ValueCodec::List);
        deep.push_back(1);
    }
    deep.push_back(ValueCodec::Null);
    struct Row {
        const char *name;
        std::vector<uint8_t> bytes;
    };
    // Each row is wrong in one way. The size beyond 32 bits is five groups of seven set bits,
    // which makes 2^35 - 1. The list count 0xff 0xff 0x03 is 127 + 127 * 128 + 3 * 16384 = 65535,
    // with a single byte behind it. The int32 list announces 3 elements, 12 bytes, and brings 4.
    // In the trailing bytes row the first null is already a whole value.
    const std::vector<Row> rows = {
        {"empty", {}},
        {"unknown tag", {99}},
        {"truncated int32", {ValueCodec::Int32, 1, 2}},
        {"truncated int64", {ValueCodec::Int64, 1, 2, 3, 4, 5, 6, 7}},
        {"truncated double", {ValueCodec::Double, 0}},
        {"string longer than input", {ValueCodec::String, 10, 'a'}},
        {"size varint never ends", {ValueCodec::String, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}},
        {"size beyond 32 bits", {ValueCodec::Bytes, 0xff, 0xff, 0xff, 0xff, 0x7f}},
        {"list count beyond input", {ValueCodec::List, 0xff, 0xff, 0x03, ValueCodec::Null}},
        {"int32 list count beyond input", {ValueCodec::Int32List, 3, 1, 0, 0, 0}},
        {"map missing its value", {ValueCodec::Map, 1, ValueCodec::String, 1, 'k'}},
        {"trailing bytes", {ValueCodec::Null, ValueCodec::Null}},
        {"nesting too deep", deep},
    };
    for (const auto &row : rows)
        CHECK_ROW(row.name, !ValueCodec::decode(row.bytes.data(), row.bytes.size()).has_value());
}

TEST_CASE("announced counts reserve nothing the input cannot hold, at any depth") {
    struct Row {
        const char *name;
        std::vector<uint8_t> bytes;
    };
    const size_t mib = size_t(1) << 20;
    // The nested rows go down exactly kMaxDepth levels, where a reservation made at each level
    // would add up to many times the input.
    const std::vector<Row> rows = {
        {"one list", hugeCounts(mib, 1, false)},
        {"nested lists", hugeCounts(mib, ValueCodec::kMaxDepth, false)},
        {"lists inside maps", hugeCounts(mib, ValueCodec::kMaxDepth, true)},
    };
    for (const auto &row : rows) {
        const auto started = std::chrono::steady_clock::now();
        // The counter only grows and freeing takes nothing off it, so memory that was reserved and
        // released again during the decode is counted too.
        const size_t before = heapRequested();
        const bool refused = !ValueCodec::decode(row.bytes.data(), row.bytes.size()).has_value();
        // Taken straight after the decode, before the message of a failed check can allocate and
        // add to the count.
        const size_t requested = heapRequested() - before;
        CHECK_ROW(row.name, refused);
        // Far below the input itself: nothing is reserved for elements that never came.
        CHECK_ROW(row.name, requested < mib / 4);
        // A time limit besides the memory limit catches input that is refused only after far too
        // much work.
        CHECK_ROW(row.name, std::chrono::steady_clock::now() - started < std::chrono::seconds(1));
        // CHECK_ROW prints the condition but not the number, so the number is printed here.
        if (requested >= mib / 4)
            std::fprintf(stderr, "  [%s] %zu bytes requested\n", row.name, requested);
    }
}

TEST_CASE("map set replaces a key in place") {
    EncodableMap m{{"a", int32_t(1)}, {"b", int32_t(2)}};
    // The size staying at 2 rules out a second entry for "a", and "a" still being first rules out
    // removing it and adding it at the end.
    m.set("a", int32_t(3));
    CHECK_EQ(m.size(), size_t(2));
    CHECK(m.entries()[0].first == EncodableValue("a"));
    CHECK(*m.find("a") == EncodableValue(int32_t(3)));
    CHECK(m.find("missing") == nullptr);
}

TEST_CASE("method call and reply envelopes") {
    const EncodableValue args = EncodableMap{{"posRefId", "abc"}, {"purchaseAmount", int32_t(1250)}};
    const auto call = MethodCodec::encodeCall("initiatePurchaseTx", args);
    const auto decoded = MethodCodec::decodeCall(call.data(), call.size());
    CHECK(decoded.has_value());
    if (decoded) {
        CHECK_EQ(decoded->method, std::string("initiatePurchaseTx"));
        CHECK(decoded->arguments == args);
    }
    // The int32 is complete and a null follows as the arguments, so only the type of the method
    // name is wrong.
    const std::vector<uint8_t> notACall{ValueCodec::Int32, 0, 0, 0, 0, ValueCodec::Null};
    CHECK(!MethodCodec::decodeCall(notACall.data(), notACall.size()).has_value());

    struct Row {
        const char *name;
        std::vector<uint8_t> bytes;
        MethodReply::Kind kind;
        EncodableValue value;
        std::string code, message;
    };
    // The last three rows are raw bytes rather than encoder output. An empty reply means not
    // implemented, while a status byte of 7, or a status byte with no value after it, must decode
    // to an error with the code "malformed-reply" rather than to no reply at all.
    const std::vector<Row> rows = {
        {"success string", MethodCodec::encodeSuccess("Socket connected."), MethodReply::Kind::Success,
         "Socket connected.", "", ""},
        {"success int", MethodCodec::encodeSuccess(int32_t(0)), MethodReply::Kind::Success, int32_t(0), "",
         ""},
        {"error with message",
         MethodCodec::encodeError("INIT_ERROR", "Socket initialisation failed."),
         MethodReply::Kind::Error,
         {},
         "INIT_ERROR",
         "Socket initialisation failed."},
        {"error without message",
         MethodCodec::encodeError("Get last transaction failed.", ""),
         MethodReply::Kind::Error,
         {},
         "Get last transaction failed.",
         ""},
        {"not implemented", {}, MethodReply::Kind::NotImplemented, {}, "", ""},
        {"unknown status byte", {7, ValueCodec::Null}, MethodReply::Kind::Error, {}, "malformed-reply", ""},
        {"truncated success", {0}, MethodReply::Kind::Error, {}, "malformed-reply", ""},
    };
    // All four fields are compared for every kind, so a field that the kind does not use must keep
    // its empty default: a success carries no code or message, and an error no value.
    for (const auto &row : rows) {
        const auto reply = MethodCodec::decodeReply(row.bytes.data(), row.bytes.size());
        CHECK_ROW(row.name, reply.kind == row.kind);
        CHECK_ROW(row.name, reply.value == row.value);
        CHECK_ROW(row.name, reply.code == row.code);
        CHECK_ROW(row.name, reply.message == row.message);
    }
    // Details are checked apart from the table, whose rows have no field for them.
    const auto withDetails = MethodCodec::encodeError("E", "m", EncodableList{int32_t(1)});
    CHECK(MethodCodec::decodeReply(withDetails.data(), withDetails.size()).details ==
          EncodableValue(EncodableList{int32_t(1)}));
}

int main() {
    return minitest::runAll();
}
