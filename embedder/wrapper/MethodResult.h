#pragma once

#include "codec/EncodableValue.h"
#include "wrapper/BinaryMessenger.h"

#include <string>

namespace embedder {

// The answer to one incoming call. The first answer counts; later ones are ignored, and a result
// dropped without an answer replies "not implemented".
class MethodResult {
public:
    explicit MethodResult(BinaryMessenger::Responder responder)
        : m_responder(std::move(responder)) {}
    MethodResult(const MethodResult &) = delete;
    MethodResult &operator=(const MethodResult &) = delete;

    void success(const EncodableValue &result = {});
    void error(const std::string &code, const std::string &message = {}, const EncodableValue &details = {});
    void notImplemented();
    [[nodiscard]] bool answered() const { return m_answered; }

private:
    BinaryMessenger::Responder m_responder;
    bool m_answered = false;
};

} // namespace embedder
