#include "FuzzCheck.h"

#include "codec/MethodCodec.h"
#include "codec/ValueCodec.h"

#include <cstddef>
#include <cstdint>

using embedder::MethodCodec;
using embedder::MethodReply;
using embedder::ValueCodec;

// Calls and replies from a peer: any bytes are read without a fault, and what reads as a call or
// a reply is written back to a form that reads the same.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (const auto call = MethodCodec::decodeCall(data, size)) {
        const auto bytes = MethodCodec::encodeCall(call->method, call->arguments);
        const auto again = MethodCodec::decodeCall(bytes.data(), bytes.size());
        FUZZ_CHECK(again.has_value());
        FUZZ_CHECK(again->method == call->method);
        FUZZ_CHECK(MethodCodec::encodeCall(again->method, again->arguments) == bytes);
    }

    const MethodReply reply = MethodCodec::decodeReply(data, size);
    if (reply.kind == MethodReply::Kind::NotImplemented) {
        FUZZ_CHECK(size == 0);
        return 0;
    }
    const auto bytes = reply.kind == MethodReply::Kind::Success
                           ? MethodCodec::encodeSuccess(reply.value)
                           : MethodCodec::encodeError(reply.code, reply.message, reply.details);
    const MethodReply again = MethodCodec::decodeReply(bytes.data(), bytes.size());
    FUZZ_CHECK(again.kind == reply.kind);
    FUZZ_CHECK(again.code == reply.code);
    FUZZ_CHECK(again.message == reply.message);
    FUZZ_CHECK(ValueCodec::encode(again.value) == ValueCodec::encode(reply.value));
    FUZZ_CHECK(ValueCodec::encode(again.details) == ValueCodec::encode(reply.details));
    return 0;
}
