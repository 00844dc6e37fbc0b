#pragma once

#include "codec/EncodableValue.h"

#include <string>

namespace embedder {

// One incoming method call: a name and its arguments.
class MethodCall {
public:
    MethodCall(std::string method, EncodableValue arguments)
        : m_method(std::move(method))
        , m_arguments(std::move(arguments)) {}
    [[nodiscard]] const std::string &method() const { return m_method; }
    [[nodiscard]] const EncodableValue &arguments() const { return m_arguments; }

private:
    std::string m_method;
    EncodableValue m_arguments;
};

} // namespace embedder
