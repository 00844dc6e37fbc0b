/*
 * Frames calls and replies as values written back to back with ValueCodec, with no count or length
 * around them. Decoding moves one position through the values in the order they were written and
 * accepts the input only if the last value ends exactly at its end.
 */
#include "codec/MethodCodec.h"

#include "codec/ValueCodec.h"

namespace embedder {

std::vector<uint8_t> MethodCodec::encodeCall(const std::string &method, const EncodableValue &arguments) {
    std::vector<uint8_t> out;
    ValueCodec::write(out, EncodableValue(method));
    ValueCodec::write(out, arguments);
    return out;
}

std::optional<DecodedCall> MethodCodec::decodeCall(const uint8_t *data, size_t size) {
    size_t pos = 0;
    EncodableValue method, arguments;
    if (!ValueCodec::read(data, size, pos, method) || !method.is<std::string>())
        return std::nullopt;
    if (!ValueCodec::read(data, size, pos, arguments) || pos != size)
        return std::nullopt;
    return DecodedCall{*method.as<std::string>(), std::move(arguments)};
}

std::vector<uint8_t> MethodCodec::encodeSuccess(const EncodableValue &result) {
    std::vector<uint8_t> out{0};
    ValueCodec::write(out, result);
    return out;
}

std::vector<uint8_t> MethodCodec::encodeError(const std::string &code, const std::string &message,
                                              const EncodableValue &details) {
    std::vector<uint8_t> out{1};
    ValueCodec::write(out, EncodableValue(code));
    // An empty message travels as null, and decodeReply turns null back into an empty string.
    ValueCodec::write(out, message.empty() ? EncodableValue() : EncodableValue(message));
    ValueCodec::write(out, details);
    return out;
}

MethodReply MethodCodec::decodeReply(const uint8_t *data, size_t size) {
    // Zero bytes leave the default kind, NotImplemented; the hub sends such a reply when a channel
    // has no handler.
    MethodReply reply;
    if (size == 0)
        return reply;
    // Builds a fresh reply, because a failed read may come after details were already filled in.
    auto malformed = [] {
        MethodReply r;
        r.kind = MethodReply::Kind::Error;
        r.code = "malformed-reply";
        return r;
    };
    // Values start after the status byte. Success with int32 5 is 00 03 05 00 00 00, so pos runs
    // from 1 to 6, the size.
    size_t pos = 1;
    if (data[0] == 0) {
        if (!ValueCodec::read(data, size, pos, reply.value) || pos != size)
            return malformed();
        reply.kind = MethodReply::Kind::Success;
        return reply;
    }
    if (data[0] != 1)
        return malformed();
    EncodableValue code, message;
    if (!ValueCodec::read(data, size, pos, code) || !ValueCodec::read(data, size, pos, message) ||
        !ValueCodec::read(data, size, pos, reply.details) || pos != size)
        return malformed();
    if (!code.is<std::string>() || !(message.isNull() || message.is<std::string>()))
        return malformed();
    reply.kind = MethodReply::Kind::Error;
    reply.code = *code.as<std::string>();
    if (const auto *m = message.as<std::string>())
        reply.message = *m;
    return reply;
}

} // namespace embedder
