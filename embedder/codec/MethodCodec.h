#pragma once

#include "codec/EncodableValue.h"

#include <optional>
#include <string>
#include <vector>

namespace embedder {

// A decoded reply envelope. An empty message means the receiver does not implement the method.
struct MethodReply {
    enum class Kind { Success, Error, NotImplemented };
    Kind kind = Kind::NotImplemented;
    EncodableValue value;   // Success
    std::string code;       // Error
    std::string message;    // Error
    EncodableValue details; // Error
};

struct DecodedCall {
    std::string method;
    EncodableValue arguments;
};

// Method calls are the method name followed by the arguments; replies are a status byte (0 success,
// 1 error) followed by the result, or code, message and details.
class MethodCodec {
public:
    static std::vector<uint8_t> encodeCall(const std::string &method, const EncodableValue &arguments);
    static std::optional<DecodedCall> decodeCall(const uint8_t *data, size_t size);

    static std::vector<uint8_t> encodeSuccess(const EncodableValue &result);
    static std::vector<uint8_t> encodeError(const std::string &code, const std::string &message,
                                            const EncodableValue &details = {});
    // A malformed reply reads as an error with the code "malformed-reply".
    static MethodReply decodeReply(const uint8_t *data, size_t size);
};

} // namespace embedder
